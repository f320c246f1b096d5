#include "port/port_address.h"

#include "network_name.h"
#include "port/error_codes.h"
#include "port_address_system.h"

namespace rq {

namespace {

PortAddress& Refuse(PortAddress& address, NameRefusal refusal, int code)
{
    address.refusal = refusal;
    address.refusalCode = code;
    return address;
}

// "printer:" in any letter case, then the queue's name as the system names
// it, spaces and all.
constexpr std::string_view queuePrefix = "printer:";

bool NamesPrintQueue(std::string_view typed)
{
    if (typed.size() < queuePrefix.size())
        return false;
    for (std::size_t i = 0; i < queuePrefix.size(); ++i) {
        const char c = typed[i] >= 'A' && typed[i] <= 'Z' ? static_cast<char>(typed[i] - 'A' + 'a') : typed[i];
        if (c != queuePrefix[i])
            return false;
    }
    return true;
}

QueueNameFault QueueFault(std::string_view queue)
{
    if (queue.empty())
        return QueueNameFault::Empty;
    for (const char c : queue) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return QueueNameFault::ControlCharacter;
    }
    return QueueNameFault::None;
}

}  // namespace

std::string NetworkPeer::Text() const
{
    const bool brackets = host.find(':') != std::string::npos;
    return (brackets ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

PortAddress ReadPortName(std::string_view typed)
{
    PortAddress address;
    address.typed = std::string(typed);
    if (typed.empty()) {
        address.kind = PortAddress::Kind::StandardOutput;
        return address;
    }
    // The system would cut the name at a zero byte and open something nobody
    // typed.
    if (typed.find('\0') != std::string_view::npos)
        return Refuse(address, NameRefusal::ZeroByte, code::PathNotFound);
    // Where a name too long, or of bytes of no character, would lead is
    // still read, for whoever says why it was refused.
    std::size_t length = 0;
    const bool text = os::NameLength(typed, length);
    if (!text || length > LongestPortName) {
        os::Locate(address);
        return text ? Refuse(address, NameRefusal::TooLong, code::PathNotFound)
                    : Refuse(address, NameRefusal::NotText, code::InvalidName);
    }
    if (NamesPrintQueue(typed)) {
        address.kind = PortAddress::Kind::PrintQueue;
        address.system = std::string(typed.substr(queuePrefix.size()));
        address.queueFault = QueueFault(address.system);
        if (address.queueFault != QueueNameFault::None)
            Refuse(address, NameRefusal::MalformedQueueName, code::PathNotFound);
        return address;
    }
    const os::NetworkName network = os::ParseNetworkName(address.typed.c_str());
    if (network.kind == os::NetworkName::None) {
        os::Locate(address);
        return address;
    }
    address.kind = PortAddress::Kind::Network;
    address.peer = {network.host, network.port, network.numeric};
    address.networkFault = network.fault;
    if (network.kind == os::NetworkName::Malformed)
        Refuse(address, NameRefusal::MalformedNetworkName, code::PathNotFound);
    return address;
}

}  // namespace rq

#include "printer/port_action.h"

namespace rq {

namespace {
std::string currentPortName;
PortAddress lastActionAddress;
std::size_t lastActionByteCount = 0;

void CloseAndCheck(PortChannel& channel)
{
    channel.Close();
    lastActionByteCount = channel.BytesWritten();
    Check();
}
}  // namespace

const std::string& CurrentPortName() noexcept { return currentPortName; }

const PortAddress& LastActionAddress() noexcept { return lastActionAddress; }

std::size_t LastActionByteCount() noexcept { return lastActionByteCount; }

void RunPortAction(const std::string& portName, const std::function<void(PortChannel&)>& body)
{
    currentPortName = portName;
    lastActionByteCount = 0;
    PortChannel channel;
    channel.Open(currentPortName);
    lastActionAddress = channel.Address();
    Check();
    try {
        body(channel);
    } catch (...) {
        CloseAndCheck(channel);
        throw;
    }
    CloseAndCheck(channel);
}

}  // namespace rq

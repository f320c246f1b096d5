// A TCP connection to a printer on the network, written once over each
// system's sockets (socket.h): the lookup within the deadline, each address
// with its share of the time, sending with the stall limit, and the close
// handshake.

#include <atomic>
#include <new>

#include "network_name.h"
#include "network_time_limit.h"
#include "os.h"
#include "port/error_codes.h"
#include "socket.h"
#include "time_limit.h"

namespace rq::os {

namespace {

constexpr std::chrono::milliseconds programLimit{5000};
std::atomic<long long> limitInMilliseconds{programLimit.count()};

// What the printer did, as the code of a step's failure says.
PeerEvent EventOf(int error, PortStep step)
{
    switch (error) {
    case code::HostNotFound:
    case code::NoAddressForName: return PeerEvent::NameUnknown;
    case code::NameServerNoAnswer: return PeerEvent::NameServerSilent;
    case code::NameServerFailure: return PeerEvent::NameServerFailed;
    case code::NetworkDown:
    case code::NetworkUnreachable:
    case code::HostDown:
    case code::HostUnreachable: return PeerEvent::Unreachable;
    case code::ConnectionRefused: return PeerEvent::Refused;
    case code::ConnectionReset: return PeerEvent::Reset;
    case code::TimedOut:
        return step == PortStep::Open ? PeerEvent::NoAnswer
               : step == PortStep::Write ? PeerEvent::StoppedTaking
                                         : PeerEvent::DidNotClose;
    default: return PeerEvent::Other;
    }
}

// A failure's code, with what the printer did and the address it was at.
int Told(int error, PortStep step, const std::string& address, SystemSaid& said, PeerEvent event = PeerEvent::None)
{
    if (error == 0)
        return 0;
    said.peer = event != PeerEvent::None ? event : EventOf(error, step);
    try {
        said.peerAddress = address;
    } catch (const std::bad_alloc&) {
        said.peerAddress.clear();  // the code still stands, without it
    }
    return error;
}

// getaddrinfo waits for the name server as long as the system's resolver
// settings say, which can be far longer than the limit; a name lookup runs
// on a thread of its own, and is given up on at the deadline. An address
// needs no lookup and is converted here and now.
int LookUp(const NetworkPeer& peer, Clock::time_point deadline, std::vector<sockets::Address>& addresses)
{
    if (NeverResolves(peer.host))
        return code::HostNotFound;
    const auto lookUp = [host = peer.host, port = peer.port, numeric = peer.numeric] {
        return sockets::LookUp(host, port, numeric);
    };
    sockets::LookUpResult result;
    if (peer.numeric) {
        result = lookUp();
    } else {
        const auto discard = [](sockets::LookUpResult&) {};
        switch (CallBefore(deadline, lookUp, discard, result)) {
        case CallOutcome::Done: break;
        case CallOutcome::TimedOut: return code::NameServerNoAnswer;
        case CallOutcome::NoThread: return code::NotEnoughMemory;
        }
    }
    if (result.error != 0)
        return result.error;
    addresses = std::move(result.addresses);
    return addresses.empty() ? code::HostNotFound : 0;
}

// One address, until the deadline. The socket stays non-blocking: no send
// or close may hold the window past its limit either.
int ConnectTo(const sockets::Address& address, Clock::time_point deadline, sockets::Handle& socket)
{
    int error = sockets::Connect(address, socket);
    if (error == sockets::WouldBlock) {
        error = sockets::WaitFor(socket, sockets::Readiness::Connected, deadline);
        if (error == 0)
            error = sockets::ConnectResult(socket);
        if (error != 0)
            sockets::Close(socket);
    }
    if (error != 0)
        socket = sockets::NoSocket;
    return error;
}

class NetworkConnection : public Target {
public:
    ~NetworkConnection() override
    {
        if (socket_ != sockets::NoSocket)
            sockets::Close(socket_);
    }

    int Connect(const NetworkPeer& peer, SystemSaid& said) noexcept
    {
        try {
            const Clock::time_point deadline = Clock::now() + NetworkTimeLimit();
            if (const int error = sockets::Start())
                return error;
            std::vector<sockets::Address> addresses;
            if (const int error = LookUp(peer, deadline, addresses))
                return Told(error, PortStep::Open, {}, said);
            const auto connectTo = [this](const sockets::Address& address, Clock::time_point until) {
                address_ = address.text;
                return ConnectTo(address, until, socket_);
            };
            return Told(ConnectInTurn(addresses, deadline, code::HostNotFound, connectTo), PortStep::Open, address_,
                        said);
        } catch (const std::bad_alloc&) {
            return code::NotEnoughMemory;
        }
    }

    TargetKind Kind() const noexcept override { return TargetKind::CharacterDevice; }
    bool CanRead() const noexcept override { return true; }

    int Write(const unsigned char* bytes, std::size_t count, SystemSaid& said) noexcept override
    {
        Clock::time_point stalledUntil{};
        while (count > 0) {
            std::size_t sent = 0;
            int error = sockets::Send(socket_, bytes, count, sent);
            if (error == 0) {
                bytes += sent;
                count -= sent;
                if (sent > 0)
                    stalledUntil = {};
            } else if (error == sockets::WouldBlock) {
                // The printer takes no more for now: it gets the limit to take some.
                if (stalledUntil == Clock::time_point{})
                    stalledUntil = Clock::now() + NetworkTimeLimit();
                error = sockets::WaitFor(socket_, sockets::Readiness::Writable, stalledUntil);
            }
            if (error != 0) {
                broken_ = true;
                return Told(error, PortStep::Write, address_, said);
            }
        }
        return 0;
    }

    // A printer that has closed its side says nothing more.
    int Read(unsigned char* bytes, std::size_t size, Clock::time_point deadline, std::size_t& received,
             SystemSaid& said) noexcept override
    {
        received = 0;
        for (;;) {
            int error = sockets::Receive(socket_, bytes, size, received);
            if (error == sockets::WouldBlock) {
                error = sockets::WaitFor(socket_, sockets::Readiness::Readable, deadline);
                if (error == code::TimedOut)
                    return 0;
                if (error == 0)
                    continue;
            }
            return Told(error, PortStep::Read, address_, said);
        }
    }

    // What came before, as far as a few kilobytes: a printer that never
    // stops talking is not waited out.
    int DiscardInput(SystemSaid& said) noexcept override
    {
        for (int round = 0; round < 16; ++round) {
            unsigned char dropped[512];
            std::size_t received = 0;
            const int error = sockets::Receive(socket_, dropped, sizeof dropped, received);
            if (error == sockets::WouldBlock || (error == 0 && received == 0))
                return 0;
            if (error != 0)
                return Told(error, PortStep::Read, address_, said);
        }
        return 0;
    }

    int Release(SystemSaid& said) noexcept override
    {
        if (socket_ == sockets::NoSocket)
            return 0;  // never connected
        const int error = broken_ ? 0 : CloseHandshake(said);  // a send's error was given where it happened
        sockets::Close(socket_);
        socket_ = sockets::NoSocket;
        return error;
    }

private:
    // Sends the end of the data, then reads (and drops) whatever the printer
    // says until it closes its side: a printer closes once it has read all
    // there is, so its close, unlike an acknowledgement that its system may
    // give for bytes the printer never reads, shows that it took everything.
    // Where the system counts the bytes still unacknowledged, that count
    // then tells a printer that read all from one that closed before the
    // last bytes came.
    int CloseHandshake(SystemSaid& said) noexcept
    {
        if (const int error = sockets::StopSending(socket_))
            return Told(error, PortStep::Close, address_, said);
        const Clock::time_point deadline = Clock::now() + NetworkTimeLimit();
        for (;;) {
            unsigned char reply[512];
            std::size_t received = 0;
            int error = sockets::Receive(socket_, reply, sizeof reply, received);
            if (error == 0 && received == 0)
                break;
            if (error == sockets::WouldBlock)
                error = sockets::WaitFor(socket_, sockets::Readiness::Readable, deadline);
            if (error != 0)
                return Told(error, PortStep::Close, address_, said);
        }
        long unacknowledged = 0;
        if (sockets::Unacknowledged(socket_, unacknowledged) && unacknowledged > 0)
            return Told(code::ConnectionReset, PortStep::Close, address_, said, PeerEvent::ClosedEarly);
        return 0;
    }

    sockets::Handle socket_ = sockets::NoSocket;
    std::string address_;  // the numeric address last tried, the one connected to once connected
    bool broken_ = false;  // a send on it failed, and said so
};

}  // namespace

std::chrono::milliseconds NetworkTimeLimit() noexcept { return std::chrono::milliseconds(limitInMilliseconds.load()); }

void SetNetworkTimeLimit(std::chrono::milliseconds limit) noexcept
{
    limitInMilliseconds = (limit.count() > 0 ? limit : programLimit).count();
}

int OpenConnection(const NetworkPeer& peer, TargetPtr& target, SystemSaid& said) noexcept
{
    auto* connection = new (std::nothrow) NetworkConnection;
    if (!connection)
        return code::NotEnoughMemory;
    TargetPtr opened(connection);
    if (const int error = connection->Connect(peer, said))
        return error;
    target = std::move(opened);
    return 0;
}

}  // namespace rq::os

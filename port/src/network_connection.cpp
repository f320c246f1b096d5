// A TCP connection to a printer on the network, written once over each
// system's sockets (socket.h): the lookup within the deadline, each address
// with its share of the time, sending with the stall limit, and the close's
// verdict.

#include <algorithm>
#include <atomic>
#include <new>

#include "network_name.h"
#include "network_time_limit.h"
#include "os.h"
#include "port/error_codes.h"
#include "port/interruption.h"
#include "socket.h"
#include "time_limit.h"

namespace rq::os {

namespace {

constexpr std::chrono::milliseconds programLimit{5000};
constexpr std::chrono::milliseconds programCloseWait{1000};
std::atomic<long long> limitInMilliseconds{programLimit.count()};
std::atomic<long long> closeWaitInMilliseconds{programCloseWait.count()};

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
// on a thread of its own, and is given up on at the deadline. It goes on
// meanwhile, and a later open of the same name waits for it rather than
// start another: clicks on a name whose server does not answer leave one
// lookup running, not one per click. An address needs no lookup and is
// converted here and now.
int LookUp(const NetworkPeer& peer, Clock::time_point deadline, std::vector<sockets::Address>& addresses)
{
    if (NeverResolves(peer.host))
        return code::HostNotFound;
    const auto lookUp = [host = peer.host, port = peer.port, numeric = peer.numeric]() noexcept {
        try {
            return sockets::LookUp(host, port, numeric);
        } catch (const std::bad_alloc&) {
            sockets::LookUpResult failed;
            failed.error = code::NotEnoughMemory;
            return failed;
        }
    };
    sockets::LookUpResult result;
    if (peer.numeric) {
        result = lookUp();
    } else {
        const auto discard = [](sockets::LookUpResult&) {};
        switch (CallBefore(peer.Text(), deadline, lookUp, discard, InterruptionRequested, result)) {
        case CallOutcome::Done: break;
        case CallOutcome::TimedOut: return code::NameServerNoAnswer;
        case CallOutcome::GaveUp: return code::OperationAborted;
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
            error = sockets::HeldFailure(socket);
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
    // What the printer has sent meanwhile, taken without waiting and
    // dropped (a status byte); its end of the data is noted. 0, or how the
    // connection failed: a reset, also one that followed the printer's end,
    // as a printer that closed before the bytes came answers them.
    int TakeWhatCameIn() noexcept
    {
        while (!peerEnded_) {
            unsigned char reply[512];
            std::size_t received = 0;
            const int error = sockets::Receive(socket_, reply, sizeof reply, received);
            if (error == sockets::WouldBlock)
                return 0;
            if (error != 0)
                return error;
            peerEnded_ = received == 0;
        }
        return sockets::HeldFailure(socket_);
    }

    // The verdict: every byte reached the printer when its system has
    // acknowledged them all, and the printer did not reset the connection,
    // whether or not it closes its side; many printers keep a connection
    // open until their own idle time-out, and that must cost no wait. A
    // printer that has ended its side already, before the end of the data
    // that follows the last bytes at once, did not take them: a printer
    // waits for that end, or for its time-out.
    int CloseHandshake(SystemSaid& said) noexcept
    {
        if (const int error = TakeWhatCameIn())
            return Told(error, PortStep::Close, address_, said);
        if (peerEnded_)
            return Told(code::ConnectionReset, PortStep::Close, address_, said, PeerEvent::ClosedEarly);
        if (const int error = sockets::StopSending(socket_))
            return Told(error, PortStep::Close, address_, said);
        if (const int error = WaitForTheAcknowledgement())
            return Told(error, PortStep::Close, address_, said);
        // Then a moment for its close, or the reset of a printer that did
        // not want the data after all.
        const Clock::time_point deadline = Clock::now() + NetworkCloseWait();
        while (!peerEnded_ && !InterruptionRequested()) {
            int error = sockets::WaitFor(socket_, sockets::Readiness::Readable, deadline);
            if (error == code::TimedOut)
                break;
            if (error == 0)
                error = TakeWhatCameIn();
            if (error != 0)
                return Told(error, PortStep::Close, address_, said);
        }
        return 0;
    }

    // At most the limit for the printer's system to acknowledge every byte
    // and the end of the data: TimedOut when it does not, the printer is
    // not taking the data. No system says when the count changes, so it is
    // looked at again after a pause that grows from a millisecond (the
    // loopback's time) to 50, or at once when the printer sends something.
    // Where the system does not tell, what it took is taken as acknowledged.
    int WaitForTheAcknowledgement() noexcept
    {
        const Clock::time_point deadline = Clock::now() + NetworkTimeLimit();
        for (auto pause = std::chrono::milliseconds(1);; pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
            if (InterruptionRequested())
                return code::OperationAborted;
            if (const int error = TakeWhatCameIn())
                return error;
            if (sockets::Acknowledged(socket_) != sockets::Acknowledgement::NotAll)
                return 0;
            const Clock::time_point now = Clock::now();
            if (now >= deadline)
                return code::TimedOut;
            const int error = sockets::WaitFor(socket_, sockets::Readiness::Readable, std::min(deadline, now + pause));
            if (error != 0 && error != code::TimedOut)
                return error;
        }
    }

    sockets::Handle socket_ = sockets::NoSocket;
    std::string address_;  // the numeric address last tried, the one connected to once connected
    bool broken_ = false;  // a send on it failed, and said so
    bool peerEnded_ = false;  // the printer has ended its side
};

}  // namespace

std::chrono::milliseconds NetworkTimeLimit() noexcept { return std::chrono::milliseconds(limitInMilliseconds.load()); }

void SetNetworkTimeLimit(std::chrono::milliseconds limit) noexcept
{
    limitInMilliseconds = (limit.count() > 0 ? limit : programLimit).count();
}

std::chrono::milliseconds NetworkCloseWait() noexcept
{
    return std::chrono::milliseconds(closeWaitInMilliseconds.load());
}

void SetNetworkCloseWait(std::chrono::milliseconds wait) noexcept
{
    closeWaitInMilliseconds = (wait.count() > 0 ? wait : programCloseWait).count();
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

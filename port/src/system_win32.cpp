#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "network_name.h"
#include "os.h"
#include "port/error_codes.h"
#include "port/utf16.h"
#include "time_limit.h"

namespace rq::os {

namespace {

// A failed call that left no last error must still fail: 0 would read as
// success to the channel.
int CodeOf(DWORD error) noexcept { return error == ERROR_SUCCESS ? code::GeneralFailure : static_cast<int>(error); }

int LastErrorCode() noexcept { return CodeOf(GetLastError()); }

TargetKind KindOfHandle(HANDLE handle) noexcept
{
    switch (GetFileType(handle)) {
    case FILE_TYPE_CHAR: return TargetKind::CharacterDevice;
    case FILE_TYPE_DISK: return TargetKind::DiskFile;
    case FILE_TYPE_PIPE: return TargetKind::Pipe;
    case FILE_TYPE_REMOTE: return TargetKind::RemoteFile;
    default: return TargetKind::Unknown;
    }
}

// One call normally takes everything; a port with write time-outs set may
// take less, and the rest must not be lost.
int WriteHandle(HANDLE handle, const unsigned char* bytes, std::size_t count) noexcept
{
    while (count > 0) {
        const DWORD chunk = count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
        DWORD written = 0;
        if (!WriteFile(handle, bytes, chunk, &written, nullptr))
            return LastErrorCode();
        if (written == 0)
            return ERROR_COUNTER_TIMEOUT;  // the port's write time-out ran out
        bytes += written;
        count -= written;
    }
    return 0;
}

// A driver may drop what it still queues when its handle closes: a
// character device first takes every byte written, the cut too. A console,
// the NUL device (access denied, under Wine) or a driver without the call
// has nothing to wait for.
int Drain(HANDLE device) noexcept
{
    if (FlushFileBuffers(device))
        return 0;
    const DWORD error = GetLastError();
    const bool nothingToWaitFor = error == ERROR_INVALID_FUNCTION || error == ERROR_ACCESS_DENIED ||
                                  error == ERROR_INVALID_HANDLE || error == ERROR_NOT_SUPPORTED ||
                                  error == ERROR_INVALID_PARAMETER;
    return nothingToWaitFor ? 0 : CodeOf(error);
}

// A file, pipe or device opened by name, closed at Release; a device is
// drained first.
class HandleTarget : public Target {
public:
    explicit HandleTarget(HANDLE handle) noexcept : handle_(handle), kind_(KindOfHandle(handle)) {}
    ~HandleTarget() override
    {
        if (handle_ != INVALID_HANDLE_VALUE)
            CloseHandle(handle_);
    }

    TargetKind Kind() const noexcept override { return kind_; }
    int Write(const unsigned char* bytes, std::size_t count) noexcept override
    {
        return WriteHandle(handle_, bytes, count);
    }
    int Release() noexcept override
    {
        int error = kind_ == TargetKind::CharacterDevice ? Drain(handle_) : 0;
        if (!CloseHandle(handle_) && error == 0)
            error = LastErrorCode();
        handle_ = INVALID_HANDLE_VALUE;
        return error;
    }

private:
    HANDLE handle_;
    TargetKind kind_;
};

// The process's standard output, the user's to share: never closed.
class StandardOutput : public Target {
public:
    explicit StandardOutput(HANDLE handle) noexcept : handle_(handle), kind_(KindOfHandle(handle)) {}

    TargetKind Kind() const noexcept override { return kind_; }
    int Write(const unsigned char* bytes, std::size_t count) noexcept override
    {
        return WriteHandle(handle_, bytes, count);
    }
    int Release() noexcept override { return 0; }

private:
    HANDLE handle_;
    TargetKind kind_;
};

// The network: a TCP connection to a printer, through Winsock.

// Started with the first connection, cleaned up when the program ends.
int StartWinsock() noexcept
{
    static const struct Session {
        int error;
        Session() noexcept
        {
            WSADATA data;
            error = WSAStartup(MAKEWORD(2, 2), &data);
        }
        ~Session()
        {
            if (error == 0)
                WSACleanup();
        }
    } session;
    return session.error;
}

// A connection that is gone reads the same everywhere: reset.
int SocketCode(int error) noexcept
{
    if (error == 0)
        return code::GeneralFailure;
    return error == WSAENOTCONN || error == WSAESHUTDOWN ? code::ConnectionReset : error;
}

int LastSocketCode() noexcept { return SocketCode(WSAGetLastError()); }

struct AddressListRelease {
    void operator()(addrinfo* list) const noexcept { freeaddrinfo(list); }
};
using AddressList = std::unique_ptr<addrinfo, AddressListRelease>;

struct LookUpResult {
    int error = 0;
    addrinfo* list = nullptr;
};

// getaddrinfo waits for the name server as long as the system's resolver
// settings say, which can be far longer than the limit; a name lookup runs
// on a thread of its own, and is given up on at the deadline. An address
// needs no lookup and is converted here and now. Its codes are Winsock's.
int LookUp(const NetworkPeer& name, Clock::time_point deadline, AddressList& addresses)
{
    if (NeverResolves(name.host))
        return code::HostNotFound;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICSERV | (name.numeric ? AI_NUMERICHOST : 0);
    const std::string service = std::to_string(name.port);
    const auto lookUp = [host = name.host, service, hints] {
        LookUpResult result;
        result.error = getaddrinfo(host.c_str(), service.c_str(), &hints, &result.list);
        return result;
    };
    LookUpResult result;
    if (name.numeric) {
        result = lookUp();
    } else {
        const auto discard = [](LookUpResult& late) { AddressList(late.list); };
        switch (CallBefore(deadline, lookUp, discard, result)) {
        case CallOutcome::Done: break;
        case CallOutcome::TimedOut: return code::NameServerNoAnswer;
        case CallOutcome::NoThread: return code::NotEnoughMemory;
        }
    }
    addresses.reset(result.list);
    if (result.error != 0)
        return result.error;
    return addresses ? 0 : code::HostNotFound;
}

enum class Readiness { Connected, Writable, Readable };

// Waits until the socket is as asked, or the deadline passes: 0 when it
// is, TimedOut when not. A connection that failed is ready too; its error
// is the socket's to say.
int WaitFor(SOCKET connection, Readiness readiness, Clock::time_point deadline)
{
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(connection, &ready);
    FD_SET(connection, &failed);
    const int milliseconds = MillisecondsLeft(deadline);
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    // A connect that fails is reported as an exception only; anywhere else
    // the exception set is left out, as asking it can take away the error
    // that the next call would report.
    const int count = select(0, readiness == Readiness::Readable ? &ready : nullptr,
                             readiness == Readiness::Readable ? nullptr : &ready,
                             readiness == Readiness::Connected ? &failed : nullptr, &limit);
    if (count > 0)
        return 0;
    return count == 0 ? code::TimedOut : LastSocketCode();
}

// One address, until the deadline. The socket stays non-blocking: no send
// or close may hold the window past its limit either.
int ConnectTo(const addrinfo& address, Clock::time_point deadline, SOCKET& connection)
{
    connection = WSASocketW(address.ai_family, address.ai_socktype, address.ai_protocol, nullptr, 0,
                            WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (connection == INVALID_SOCKET)
        return LastSocketCode();
    // The printer gets each statement as it ends, as a serial printer does,
    // not when the system has gathered a larger packet.
    u_long nonBlocking = 1;
    const BOOL noDelay = TRUE;
    int error = 0;
    if (ioctlsocket(connection, FIONBIO, &nonBlocking) != 0 ||
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay) != 0) {
        error = LastSocketCode();
    } else if (connect(connection, address.ai_addr, static_cast<int>(address.ai_addrlen)) != 0) {
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            error = LastSocketCode();
        else if ((error = WaitFor(connection, Readiness::Connected, deadline)) == 0) {
            int failure = 0;
            int length = sizeof failure;
            if (getsockopt(connection, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length) != 0)
                failure = WSAGetLastError();
            error = failure == 0 ? 0 : SocketCode(failure);
        }
    }
    if (error != 0) {
        closesocket(connection);
        connection = INVALID_SOCKET;
    }
    return error;
}

class Connection : public Target {
public:
    ~Connection() override
    {
        if (connection != INVALID_SOCKET)
            closesocket(connection);
    }
    TargetKind Kind() const noexcept override { return TargetKind::CharacterDevice; }
    int Write(const unsigned char* bytes, std::size_t count) noexcept override;
    int Release() noexcept override;

    SOCKET connection = INVALID_SOCKET;
    bool broken = false;  // a send on it failed, and said so
};

int Send(Connection& target, const unsigned char* bytes, std::size_t count)
{
    Clock::time_point stalledUntil{};
    while (count > 0) {
        const int chunk = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
        const int sent = send(target.connection, reinterpret_cast<const char*>(bytes), chunk, 0);
        int error = 0;
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
            stalledUntil = {};
        } else if (sent == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
            // The printer takes no more for now: it gets the limit to take some.
            if (stalledUntil == Clock::time_point{})
                stalledUntil = Clock::now() + NetworkTimeLimit;
            error = WaitFor(target.connection, Readiness::Writable, stalledUntil);
        } else {
            error = LastSocketCode();
        }
        if (error != 0) {
            target.broken = true;
            return error;
        }
    }
    return 0;
}

// Sends the end of the data, then reads (and drops) whatever the printer
// says until it closes its side: a printer closes once it has read all
// there is, so its close, unlike an acknowledgement that its system may
// give for bytes the printer never reads, shows that it took everything.
int CloseConnection(const Connection& target)
{
    if (target.broken)
        return 0;  // its error was given where it happened
    if (shutdown(target.connection, SD_SEND) != 0)
        return LastSocketCode();
    const Clock::time_point deadline = Clock::now() + NetworkTimeLimit;
    for (;;) {
        char reply[512];
        const int got = recv(target.connection, reply, sizeof reply, 0);
        if (got == 0)
            return 0;
        if (got > 0)
            continue;
        if (WSAGetLastError() != WSAEWOULDBLOCK)
            return LastSocketCode();
        if (const int error = WaitFor(target.connection, Readiness::Readable, deadline))
            return error;
    }
}

int Connection::Write(const unsigned char* bytes, std::size_t count) noexcept { return Send(*this, bytes, count); }

int Connection::Release() noexcept
{
    if (connection == INVALID_SOCKET)
        return 0;  // never connected
    const int error = CloseConnection(*this);
    closesocket(connection);
    connection = INVALID_SOCKET;
    return error;
}

}  // namespace

// A communications resource is opened as its documented contract asks: it
// must exist, and nobody shares it. A file goes to the system as typed.
int OpenForOutput(const PortAddress& address, TargetPtr& target) noexcept
{
    std::wstring path;
    try {
        if (!StrictWideFromUtf8(address.system, path))
            return code::InvalidName;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
    const bool device = address.kind == PortAddress::Kind::Device;
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_WRITE, device ? 0 : FILE_SHARE_READ, nullptr,
                                      device ? OPEN_EXISTING : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return LastErrorCode();
    auto* opened = new (std::nothrow) HandleTarget(handle);
    if (!opened) {
        CloseHandle(handle);
        return code::NotEnoughMemory;
    }
    target.reset(opened);
    return 0;
}

int OpenConnection(const NetworkPeer& name, TargetPtr& target) noexcept
{
    try {
        const Clock::time_point deadline = Clock::now() + NetworkTimeLimit;
        if (const int error = StartWinsock())
            return error;
        auto* connection = new Connection;
        TargetPtr opened(connection);
        AddressList addresses;
        if (const int error = LookUp(name, deadline, addresses))
            return error;
        const auto connectTo = [&](const addrinfo& address, Clock::time_point until) {
            return ConnectTo(address, until, connection->connection);
        };
        if (const int error = ConnectInTurn(addresses.get(), deadline, code::HostNotFound, connectTo))
            return error;
        target = std::move(opened);
        return 0;
    } catch (const std::bad_alloc&) {
        return code::NotEnoughMemory;
    }
}

int OpenStandardOutput(TargetPtr& target) noexcept
{
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return code::NotOpenForOutput;  // a windowed program has none
    auto* opened = new (std::nothrow) StandardOutput(handle);
    if (!opened)
        return code::NotEnoughMemory;
    target.reset(opened);
    return 0;
}

}  // namespace rq::os

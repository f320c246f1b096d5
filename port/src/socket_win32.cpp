// Windows' sockets, through Winsock, for the network connection. Its codes
// are the program's own.

#include <string>

#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include "port/error_codes.h"
#include "address_lookup.h"

namespace rq::os::sockets {

namespace {

SOCKET Of(Handle socket) { return static_cast<SOCKET>(socket); }

// A connection that is gone reads the same everywhere: reset. A failed call
// that left no error must still fail.
int SocketCode(int error) noexcept
{
    if (error == 0)
        return code::GeneralFailure;
    return error == WSAENOTCONN || error == WSAESHUTDOWN ? code::ConnectionReset : error;
}

int CodeOfLastError() noexcept
{
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? code::GeneralFailure : static_cast<int>(error);
}

int LastSocketCode() noexcept
{
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK ? WouldBlock : SocketCode(error);
}

}  // namespace

// Started with the first connection, cleaned up when the program ends.
int Start() noexcept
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

LookUpResult LookUp(const std::string& host, unsigned port, bool numeric)
{
    return LookUpAddresses(host, port, numeric, [](int error) { return error; });
}

// Not inherited: a program the user starts meanwhile must not keep the
// printer's connection open. Windows 7 before its first service pack
// refuses the flag that says so (WSAEINVAL): there the socket is made
// without it, and made not inheritable at once after.
SOCKET NotInheritedSocket(const Address& address, int& error) noexcept
{
    error = 0;
    SOCKET made = WSASocketW(address.family, address.type, address.protocol, nullptr, 0,
                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (made == INVALID_SOCKET && WSAGetLastError() == WSAEINVAL) {
        made = WSASocketW(address.family, address.type, address.protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
        if (made != INVALID_SOCKET &&
            !SetHandleInformation(reinterpret_cast<HANDLE>(made), HANDLE_FLAG_INHERIT, 0)) {
            error = CodeOfLastError();
            closesocket(made);
            return INVALID_SOCKET;
        }
    }
    if (made == INVALID_SOCKET)
        error = SocketCode(WSAGetLastError());
    return made;
}

int Connect(const Address& address, Handle& socket) noexcept
{
    int made = 0;
    const SOCKET connection = NotInheritedSocket(address, made);
    if (connection == INVALID_SOCKET)
        return made;
    u_long nonBlocking = 1;
    const BOOL noDelay = TRUE;
    int error = 0;
    if (ioctlsocket(connection, FIONBIO, &nonBlocking) != 0 ||
        setsockopt(connection, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay) != 0)
        error = SocketCode(WSAGetLastError());
    else if (connect(connection, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                     static_cast<int>(address.bytes.size())) != 0)
        error = LastSocketCode();
    if (error != 0 && error != WouldBlock) {
        closesocket(connection);
        return error;
    }
    socket = static_cast<Handle>(connection);
    return error;
}

int WaitFor(Handle socket, Readiness readiness, Clock::time_point deadline) noexcept
{
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(Of(socket), &ready);
    FD_SET(Of(socket), &failed);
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
    return count == 0 ? code::TimedOut : SocketCode(WSAGetLastError());
}

int HeldFailure(Handle socket) noexcept
{
    int failure = 0;
    int length = sizeof failure;
    if (getsockopt(Of(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&failure), &length) != 0)
        failure = WSAGetLastError();
    return failure == 0 ? 0 : SocketCode(failure);
}

int Send(Handle socket, const unsigned char* bytes, std::size_t count, std::size_t& sent) noexcept
{
    const int chunk = count > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(count);
    const int result = send(Of(socket), reinterpret_cast<const char*>(bytes), chunk, 0);
    sent = result > 0 ? static_cast<std::size_t>(result) : 0;
    return result > 0 ? 0 : LastSocketCode();
}

int StopSending(Handle socket) noexcept
{
    return shutdown(Of(socket), SD_SEND) == 0 ? 0 : SocketCode(WSAGetLastError());
}

int Receive(Handle socket, unsigned char* bytes, std::size_t size, std::size_t& received) noexcept
{
    const int chunk = size > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(size);
    const int result = recv(Of(socket), reinterpret_cast<char*>(bytes), chunk, 0);
    received = result > 0 ? static_cast<std::size_t>(result) : 0;
    return result >= 0 ? 0 : LastSocketCode();
}

// Windows 10 version 1703 and later tell the state of a connection
// (SIO_TCP_INFO, asked at run time; the Windows 7 headers the program is
// built with leave it out): once the end of the data is sent, a state past
// FIN_WAIT_1, CLOSING and LAST_ACK means that the other side acknowledged
// it, and every byte before it. Earlier versions, and Wine, refuse the call.
Acknowledgement Acknowledged(Handle socket) noexcept
{
    constexpr DWORD tcpInfo = _WSAIORW(IOC_VENDOR, 39);
    enum State : int { Closed, Listen, SynSent, SynReceived, Established, FinWait1, FinWait2, CloseWait, Closing,
                       LastAck, TimeWait };
    struct TcpInfoVersion0 {
        State state;
        ULONG mss;
        ULONG64 connectionTimeMs;
        BOOLEAN timestampsEnabled;
        ULONG rttUs;
        ULONG minRttUs;
        ULONG bytesInFlight;
        ULONG cwnd;
        ULONG sndWnd;
        ULONG rcvWnd;
        ULONG rcvBuf;
        ULONG64 bytesOut;
        ULONG64 bytesIn;
        ULONG bytesReordered;
        ULONG bytesRetrans;
        ULONG fastRetrans;
        ULONG dupAcksIn;
        ULONG timeoutEpisodes;
        UCHAR synRetrans;
    } info{};
    DWORD version = 0;
    DWORD returned = 0;
    if (WSAIoctl(Of(socket), tcpInfo, &version, sizeof version, &info, sizeof info, &returned, nullptr, nullptr) !=
            0 ||
        returned < sizeof info.state)
        return Acknowledgement::Unknown;
    switch (info.state) {
    case FinWait2:
    case TimeWait:
    case Closed:
        return Acknowledgement::All;
    case FinWait1:
    case Closing:
    case LastAck:
    case Established:
    case CloseWait:
        return Acknowledgement::NotAll;
    default:
        return Acknowledgement::Unknown;
    }
}

void Close(Handle socket) noexcept { closesocket(Of(socket)); }

}  // namespace rq::os::sockets

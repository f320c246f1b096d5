#include "loopback_peer.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>
#endif
#ifdef __linux__
#include <linux/tcp.h>
#endif

namespace rq::test {

namespace {

#ifdef _WIN32
using Handle = SOCKET;
constexpr Handle noHandle = INVALID_SOCKET;
int LastError() { return WSAGetLastError(); }
void CloseHandleOf(Handle handle) { closesocket(handle); }
bool InProgress(int error) { return error == WSAEWOULDBLOCK; }

void StartSockets()
{
    static const struct Winsock {
        Winsock()
        {
            WSADATA data;
            if (WSAStartup(MAKEWORD(2, 2), &data) != 0)
                throw std::runtime_error("WSAStartup failed");
        }
        ~Winsock() { WSACleanup(); }
    } winsock;
}

void SetNonBlocking(Handle handle)
{
    u_long on = 1;
    ioctlsocket(handle, FIONBIO, &on);
}
#else
using Handle = int;
constexpr Handle noHandle = -1;
int LastError() { return errno; }
void CloseHandleOf(Handle handle) { close(handle); }
bool InProgress(int error) { return error == EINPROGRESS; }
void StartSockets() {}
void SetNonBlocking(Handle handle) { fcntl(handle, F_SETFL, fcntl(handle, F_GETFL) | O_NONBLOCK); }
#endif

Handle HandleOf(const Socket& socket) { return static_cast<Handle>(socket.Handle()); }
std::intptr_t Wrap(Handle handle) { return handle == noHandle ? -1 : static_cast<std::intptr_t>(handle); }

[[noreturn]] void Fail(const std::string& what)
{
    throw std::runtime_error(what + " failed: error " + std::to_string(LastError()));
}

// True when the socket is ready to read (or to write) within milliseconds.
bool Ready(const Socket& socket, bool forWriting, int milliseconds)
{
    fd_set set;
    FD_ZERO(&set);
    FD_SET(HandleOf(socket), &set);
    timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
    const int count = select(static_cast<int>(HandleOf(socket)) + 1, forWriting ? nullptr : &set,
                             forWriting ? &set : nullptr, nullptr, &limit);
    return count > 0;
}

constexpr int patience = 30000;  // milliseconds

sockaddr_in Loopback(unsigned port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<unsigned short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Socket NewSocket()
{
    StartSockets();
    const Handle handle = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (handle == noHandle)
        Fail("socket");
    return Socket(Wrap(handle));
}

}  // namespace

Socket::~Socket() { Close(); }

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        Close();
        handle_ = other.handle_;
        other.handle_ = -1;
    }
    return *this;
}

void Socket::Close()
{
    if (handle_ != -1)
        CloseHandleOf(HandleOf(*this));
    handle_ = -1;
}

LoopbackPort::LoopbackPort(int backlog) : socket_(NewSocket())
{
    sockaddr_in address = Loopback(0);
    if (bind(HandleOf(socket_), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
        Fail("bind");
    socklen_t length = sizeof address;
    if (getsockname(HandleOf(socket_), reinterpret_cast<sockaddr*>(&address), &length) != 0)
        Fail("getsockname");
    port_ = ntohs(address.sin_port);
    if (backlog != NotListening && listen(HandleOf(socket_), backlog) != 0)
        Fail("listen");
}

std::string LoopbackPort::Name() const { return "tcp://127.0.0.1:" + std::to_string(port_); }

bool LoopbackPort::HasConnectionWaiting() const { return Ready(socket_, false, 0); }

void LoopbackPort::FillQueue()
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        Socket client = NewSocket();
        SetNonBlocking(HandleOf(client));
        const sockaddr_in address = Loopback(port_);
        if (connect(HandleOf(client), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
            !InProgress(LastError()))
            Fail("connect");
        const bool completed = Ready(client, true, 300);
        queued_.push_back(std::move(client));
        if (!completed)
            return;
    }
    throw std::runtime_error("the listener's queue never filled");
}

bool PeerConnection::ReadSome()
{
    if (!Ready(socket_, false, patience))
        return false;
    char chunk[4096];
    const int got = static_cast<int>(recv(HandleOf(socket_), chunk, sizeof chunk, 0));
    if (got <= 0)
        return false;
    received_.append(chunk, static_cast<std::size_t>(got));
    return true;
}

void PeerConnection::ReadToEnd()
{
    while (ReadSome()) {
    }
}

void PeerConnection::ReadAtLeast(std::size_t count)
{
    while (received_.size() < count && ReadSome()) {
    }
}

void PeerConnection::Send(const std::string& bytes)
{
    if (send(HandleOf(socket_), bytes.data(), static_cast<int>(bytes.size()), 0) != static_cast<int>(bytes.size()))
        Fail("send");
}

void PeerConnection::Reset()
{
    // A close that lingers for no time sends a reset instead of the end.
    linger now{1, 0};
    setsockopt(HandleOf(socket_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
    socket_.Close();
}

void PeerConnection::Close() { socket_.Close(); }

void PeerConnection::EndItsSide()
{
#ifdef _WIN32
    if (shutdown(HandleOf(socket_), SD_SEND) != 0)
        Fail("shutdown");
#else
    if (shutdown(HandleOf(socket_), SHUT_WR) != 0)
        Fail("shutdown");
#endif
#ifdef __linux__
    // Past FIN_WAIT_1 (4 in Linux's numbering, which its headers for
    // programs leave out), the other side's system has acknowledged the end.
    constexpr int finWait1 = 4;
    for (int tries = 0; tries < patience; ++tries) {
        tcp_info info{};
        socklen_t length = sizeof info;
        if (getsockopt(HandleOf(socket_), IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
            info.tcpi_state != finWait1)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
#endif
}

void PeerConnection::Hold()
{
    if (letGo_.valid())
        letGo_.wait_for(std::chrono::milliseconds(patience));
}

int PeerConnection::DataSegmentsIn() const
{
#ifdef __linux__
    tcp_info info{};
    socklen_t length = sizeof info;
    if (socket_.IsOpen() && getsockopt(HandleOf(socket_), IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
        length >= offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in)
        return static_cast<int>(info.tcpi_data_segs_in);
#endif
    return -1;
}

LoopbackPeer::LoopbackPeer(std::function<void(PeerConnection&)> behaviour, int receiveBuffer) : port_(8)
{
    if (receiveBuffer > 0 && setsockopt(HandleOf(port_.Listener()), SOL_SOCKET, SO_RCVBUF,
                                        reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer) != 0)
        Fail("setsockopt SO_RCVBUF");
    std::shared_future<void> letGo = letGo_.get_future().share();
    thread_ = std::thread([this, behaviour = std::move(behaviour), letGo] {
        if (!Ready(port_.Listener(), false, patience))
            return;
        const Handle accepted = accept(HandleOf(port_.Listener()), nullptr, nullptr);
        if (accepted == noHandle)
            return;
        accepted_ = true;
        PeerConnection connection{Socket(Wrap(accepted)), letGo};
        behaviour(connection);
        received_ = connection.Received();
        dataSegmentsIn_ = connection.DataSegmentsIn();
    });
}

LoopbackPeer::~LoopbackPeer() { Join(); }

void LoopbackPeer::LetGo()
{
    if (!letGone_)
        letGo_.set_value();
    letGone_ = true;
}

void LoopbackPeer::Join()
{
    LetGo();
    if (thread_.joinable())
        thread_.join();
}

void ReadToEnd(PeerConnection& connection) { connection.ReadToEnd(); }

}  // namespace rq::test

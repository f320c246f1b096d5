// Linux's sockets, for the network connection.

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/sockios.h>
#endif

#include "errno_codes.h"
#include "port/error_codes.h"
#include "port/interruption.h"
#include "address_lookup.h"

namespace rq::os::sockets {

namespace {

int Fd(Handle socket) { return static_cast<int>(socket); }

// A send or receive, made again when a signal cut it short: done is its
// count.
template <typename Call>
int Transfer(Call call, std::size_t& done) noexcept
{
    for (;;) {
        const ssize_t result = call();
        done = result > 0 ? static_cast<std::size_t>(result) : 0;
        if (result >= 0)
            return 0;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            return WouldBlock;
        if (errno != EINTR)
            return CodeForSocketErrno(errno);
    }
}

}  // namespace

int Start() noexcept { return 0; }

// The signals that end a program are kept from the lookup's own thread: each
// must reach the thread that waits for it, and cut that wait short.
LookUpResult LookUp(const std::string& host, unsigned port, bool numeric)
{
    struct EndingSignalsHeld {
        sigset_t previous;
        EndingSignalsHeld() noexcept
        {
            sigset_t ending;
            sigemptyset(&ending);
            for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGALRM})
                sigaddset(&ending, signal);
            pthread_sigmask(SIG_BLOCK, &ending, &previous);
        }
        ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    } held;
    return LookUpAddresses(host, port, numeric, [](int error) { return CodeForResolverError(error, errno); });
}

int Connect(const Address& address, Handle& socket) noexcept
{
    const int fd = ::socket(address.family, address.type | SOCK_NONBLOCK | SOCK_CLOEXEC, address.protocol);
    if (fd < 0)
        return CodeForSocketErrno(errno);
    const int on = 1;
    int error = 0;
    if (setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0)
        error = CodeForSocketErrno(errno);
    else if (connect(fd, reinterpret_cast<const sockaddr*>(address.bytes.data()),
                     static_cast<socklen_t>(address.bytes.size())) != 0)
        error = errno == EINPROGRESS || errno == EINTR ? WouldBlock : CodeForSocketErrno(errno);
    if (error != 0 && error != WouldBlock) {
        close(fd);
        return error;
    }
    socket = fd;
    return error;
}

int WaitFor(Handle socket, Readiness readiness, Clock::time_point deadline) noexcept
{
    const short events = readiness == Readiness::Readable ? POLLIN : POLLOUT;
    for (;;) {
        pollfd ready{Fd(socket), events, 0};
        const int count = poll(&ready, 1, MillisecondsLeft(deadline));
        if (count > 0)
            return 0;
        if (count == 0)
            return code::TimedOut;
        if (errno != EINTR)
            return CodeForSocketErrno(errno);
        if (InterruptionRequested())
            return code::OperationAborted;
    }
}

int HeldFailure(Handle socket) noexcept
{
    int failure = 0;
    socklen_t length = sizeof failure;
    if (getsockopt(Fd(socket), SOL_SOCKET, SO_ERROR, &failure, &length) != 0)
        failure = errno;
    return failure == 0 ? 0 : CodeForSocketErrno(failure);
}

int Send(Handle socket, const unsigned char* bytes, std::size_t count, std::size_t& sent) noexcept
{
    return Transfer([&] { return send(Fd(socket), bytes, count, MSG_NOSIGNAL); }, sent);
}

int StopSending(Handle socket) noexcept
{
    return shutdown(Fd(socket), SHUT_WR) == 0 ? 0 : CodeForSocketErrno(errno);
}

int Receive(Handle socket, unsigned char* bytes, std::size_t size, std::size_t& received) noexcept
{
    return Transfer([&] { return recv(Fd(socket), bytes, size, 0); }, received);
}

// The bytes sent and not yet acknowledged, the end of the data counted as
// one.
Acknowledgement Acknowledged(Handle socket) noexcept
{
#ifdef SIOCOUTQ
    int unacknowledged = 0;
    if (ioctl(Fd(socket), SIOCOUTQ, &unacknowledged) != 0)
        return Acknowledgement::Unknown;
    return unacknowledged == 0 ? Acknowledgement::All : Acknowledgement::NotAll;
#else
    (void)socket;
    return Acknowledgement::Unknown;
#endif
}

void Close(Handle socket) noexcept { close(Fd(socket)); }

}  // namespace rq::os::sockets

// What the channel costs above the system on a network port: each action
// against a sink on the loopback, beside a floor that makes the very same
// system calls directly. The sink counts the data segments it receives:
// with one send per statement and no delay for small packets, as many as
// the action has statements.

#include <atomic>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <linux/sockios.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bench_actions.h"

namespace {

using rq::bench::Action;

// Takes one connection after another, reads each to its end and closes it,
// as a printer does.
class Sink {
public:
    Sink()
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address_;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address_), &length) != 0 || listen(listener_, 64) != 0)
            std::abort();
        name_ = "tcp://127.0.0.1:" + std::to_string(ntohs(address_.sin_port));
        std::thread([this] { Serve(); }).detach();
    }
    const std::string& Name() const { return name_; }
    const sockaddr_in& Address() const { return address_; }
    long Segments() const { return segments_.load(); }

private:
    void Serve()
    {
        for (;;) {
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            char chunk[4096];
            while (recv(connection, chunk, sizeof chunk, 0) > 0) {
            }
            tcp_info info{};
            socklen_t length = sizeof info;
            if (getsockopt(connection, IPPROTO_TCP, TCP_INFO, &info, &length) == 0)
                segments_ += info.tcpi_data_segs_in;
            close(connection);
        }
    }

    int listener_ = -1;
    sockaddr_in address_{};
    std::string name_;
    std::atomic<long> segments_{0};
};

const Sink& TheSink()
{
    static const Sink sink;
    return sink;
}

void CountSends(benchmark::State& state, long before)
{
    state.counters["sends"] = benchmark::Counter(static_cast<double>(TheSink().Segments() - before),
                                                 benchmark::Counter::kAvgIterations);
}

void ViaChannel(benchmark::State& state, const Action& action)
{
    const std::string& name = TheSink().Name();
    const long before = TheSink().Segments();
    for (auto _ : state)
        action.send(name);
    CountSends(state, before);
}

// The channel's calls, made directly: a non-blocking socket with no delay
// for small packets, connect and wait for it, one send per statement, the
// end of the data, reads until the sink's end, the count of bytes still
// unacknowledged, close.
void Floor(benchmark::State& state, const Action& action)
{
    const sockaddr_in& address = TheSink().Address();
    const long before = TheSink().Segments();
    for (auto _ : state) {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP);
        const int on = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        pollfd ready{fd, POLLOUT, 0};
        poll(&ready, 1, 5000);
        int failure = 0;
        socklen_t length = sizeof failure;
        getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &length);
        for (const std::string& statement : action.statements)
            benchmark::DoNotOptimize(send(fd, statement.data(), statement.size(), MSG_NOSIGNAL));
        shutdown(fd, SHUT_WR);
        char reply[512];
        while (recv(fd, reply, sizeof reply, 0) != 0) {
            pollfd readable{fd, POLLIN, 0};
            poll(&readable, 1, 5000);
        }
        int unacknowledged = 0;
        ioctl(fd, SIOCOUTQ, &unacknowledged);
        close(fd);
    }
    CountSends(state, before);
}

const int registered = [] {
    for (const Action& action : rq::bench::Actions()) {
        const std::string suffix = std::string(action.name) + "/Tcp";
        benchmark::RegisterBenchmark(("Channel/" + suffix).c_str(), ViaChannel, action);
        benchmark::RegisterBenchmark(("Floor/" + suffix).c_str(), Floor, action);
    }
    return 0;
}();

}  // namespace

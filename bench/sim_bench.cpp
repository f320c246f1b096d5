// What the virtual printer costs: the decoder alone on random bytes, and the
// rq4700-sim program fed through its pseudo-terminal with 30,000 lines of
// text and with 10 MB of random bytes (peak resident memory, how fast it
// takes the bytes), and how long Ctrl+C takes while it draws a long sheet.
// The goals: at most 64 MiB resident for both inputs, random bytes taken at
// 5 MB/s at least; a run beyond them is reported as an error.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sim/decoder.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr double MiB = 1024.0 * 1024.0;

std::string RandomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(generator() & 0xFF);
    return bytes;
}

std::string Lines(int count)
{
    std::string text;
    for (int line = 1; line <= count; ++line)
        text += "Linha " + std::to_string(line) + " do recibo de teste longo\n";
    return text;
}

// The program, started with its log on a pipe, in a folder of its own.
class Simulator {
public:
    Simulator()
    {
        char folder[] = "/tmp/rq4700-bench.XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        folder_ = folder;
        int out[2];
        if (pipe2(out, O_CLOEXEC) != 0)
            std::abort();
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_RDONLY);
            dup2(null, STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            execl(RQ4700_SIM, RQ4700_SIM, "--out", folder_.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        log_ = out[0];
        for (std::string line; (line = Line()) != "Ctrl+C desliga.";) {
            const std::string prefix = "Digite no campo da porta: ";
            if (line.rfind(prefix, 0) == 0)
                device_ = line.substr(prefix.size());
        }
    }
    ~Simulator()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        close(log_);
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    const std::string& Device() const { return device_; }

    // The next line of the log; empty at its end.
    std::string Line()
    {
        std::size_t end;
        while ((end = pending_.find('\n')) == std::string::npos) {
            char chunk[65536];
            const ssize_t got = read(log_, chunk, sizeof chunk);
            if (got <= 0)
                return {};
            pending_.append(chunk, static_cast<std::size_t>(got));
        }
        std::string line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return line;
    }

    // Its peak resident memory so far, in MiB.
    double PeakMiB() const
    {
        std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("VmHWM:", 0) == 0)
                return std::stod(line.substr(6)) / 1024.0;
        }
        return 0;
    }

    // Signals it and waits for its end, its log read by another thread.
    void Stop(int signal)
    {
        kill(pid_, signal);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    // Signals it, and waits for its end: the time it took.
    double StopMs(int signal)
    {
        const auto start = Clock::now();
        kill(pid_, signal);
        // Its log is read meanwhile, so that it never waits on a full pipe.
        while (!Line().empty()) {
        }
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
        return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }

private:
    std::string folder_;
    std::string device_;
    pid_t pid_ = -1;
    int log_ = -1;
    std::string pending_;
};

// Writes bytes to the terminal from a thread of its own, as a sender does.
class Sender {
public:
    Sender(const std::string& device, std::string bytes)
        : fd_(open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC)), bytes_(std::move(bytes)), thread_([this] { Run(); })
    {
    }
    ~Sender()
    {
        thread_.join();
        close(fd_);
    }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    // Once all is written, until the simulator has taken it all off the line.
    void WaitUntilTaken()
    {
        thread_.join();
        thread_ = std::thread([] {});
        for (int left = 1; ioctl(fd_, TIOCOUTQ, &left) == 0 && left > 0;)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    void Run()
    {
        for (std::size_t at = 0; at < bytes_.size();) {
            const ssize_t written = write(fd_, bytes_.data() + at, std::min<std::size_t>(bytes_.size() - at, 65536));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return;
            at += static_cast<std::size_t>(written);
        }
    }

    int fd_;
    std::string bytes_;
    std::thread thread_;
};

void Goal(benchmark::State& state, bool met, const char* what)
{
    if (!met)
        state.SkipWithError(what);
}

// The decoder alone, its log lines made as the program makes them.
void DecoderOnRandomBytes(benchmark::State& state)
{
    const std::string bytes = RandomBytes(10 << 20, static_cast<unsigned>(state.range(0)));
    for (auto _ : state) {
        rq::sim::Decoder decoder;
        std::size_t logged = 0;
        for (std::size_t at = 0; at < bytes.size(); at += 4096) {
            for (const rq::sim::Event& event : decoder.Feed(std::string_view(bytes).substr(at, 4096)))
                logged += rq::sim::LogLine(event).size();
        }
        benchmark::DoNotOptimize(logged);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(DecoderOnRandomBytes)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

// 10 MB of random bytes through the pseudo-terminal, drawn as they come.
void SimulatorOnRandomBytes(benchmark::State& state)
{
    const std::string bytes = RandomBytes(10 << 20, static_cast<unsigned>(state.range(0)));
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        Simulator simulator;
        std::thread log([&simulator] {
            while (!simulator.Line().empty()) {
            }
        });
        const auto start = Clock::now();
        {
            Sender sender(simulator.Device(), bytes);
            sender.WaitUntilTaken();
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        peak = simulator.PeakMiB();
        simulator.Stop(SIGINT);
        log.join();
    }
    state.counters["MB/s"] = bytes.size() / 1e6 / seconds;
    state.counters["peak_MiB"] = peak;
    Goal(state, peak <= 64 && bytes.size() / 1e6 / seconds >= 5, "beyond the goal: 64 MiB, 5 MB/s");
}
BENCHMARK(SimulatorOnRandomBytes)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// 30,000 lines and a cut, until the last part of the sheet is saved.
void SimulatorOnLongText(benchmark::State& state)
{
    const std::string bytes = Lines(30000) + "\x1DV" + std::string(1, '\0') + "\x02";
    double seconds = 0;
    double peak = 0;
    for (auto _ : state) {
        Simulator simulator;
        const auto start = Clock::now();
        Sender sender(simulator.Device(), bytes);
        while (simulator.Line() != "[02] desconhecido") {
        }
        seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        peak = simulator.PeakMiB();
    }
    state.counters["lines/s"] = 30000 / seconds;
    state.counters["peak_MiB"] = peak;
    Goal(state, peak <= 64, "beyond the goal: 64 MiB");
}
BENCHMARK(SimulatorOnLongText)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Ctrl+C once the first part of a long sheet is saved, while the next ones
// are drawn and the text keeps coming.
void StopWhileDrawing(benchmark::State& state)
{
    double ms = 0;
    for (auto _ : state) {
        Simulator simulator;
        Sender sender(simulator.Device(), Lines(30000));
        while (simulator.Line().rfind("→ papel gravado: ", 0) != 0) {
        }
        ms = simulator.StopMs(SIGINT);
        state.SetIterationTime(ms / 1000);
    }
    state.counters["stop_ms"] = ms;
    Goal(state, ms <= 500, "beyond the goal: 500 ms");
}
BENCHMARK(StopWhileDrawing)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

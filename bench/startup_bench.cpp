// The whole rq4700-enviar process beside a minimal C program that makes the
// same open, write and close (floor_send.c): each start timed from spawn to
// exit, the two in turn, round after round, so that whatever else the
// machine does weighs on both alike.
//
//   startup_bench PROGRAM FLOOR [ROUNDS]   (or: cmake --build FOLDER --target startup)
//
// The cases: --version alone (the start-up with no port), the beep to a file,
// and the test receipt to a listener of its own on the loopback. Each start's
// bytes are checked; a start that fails or sends other bytes makes the exit
// status 1. The times are reported, never judged: the goal is 1.3 times the
// floor at most.

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "first_receipt.h"
#include "printer/test_receipt.h"
#include "tool_commands.h"

extern char** environ;

namespace {

// Takes one connection after another and reads each to its end, as a
// printer does, keeping the count of bytes of the last.
class Listener {
public:
    Listener()
    {
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (socket_ < 0 || bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0 || listen(socket_, 8) != 0) {
            std::perror("startup_bench: listener");
            std::exit(1);
        }
        port_ = std::to_string(ntohs(address.sin_port));
        std::thread([this] { Serve(); }).detach();
    }
    const std::string& Port() const { return port_; }
    // The count of bytes of the last connection, once: -1 when none came
    // since the last call.
    long TakeCount() { return last_.exchange(-1); }

private:
    void Serve()
    {
        for (;;) {
            const int connection = accept4(socket_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0)
                continue;
            long count = 0;
            char chunk[4096];
            ssize_t got;
            while ((got = recv(connection, chunk, sizeof chunk, 0)) > 0)
                count += got;
            // Before the close, which is what the sender waits for.
            last_ = count;
            close(connection);
        }
    }

    int socket_ = -1;
    std::string port_;
    std::atomic<long> last_{-1};
};

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        hex += digits[value >> 4];
        hex += digits[value & 15];
    }
    return hex;
}

std::string Joined(const std::vector<std::string>& statements)
{
    std::string bytes;
    for (const std::string& statement : statements)
        bytes += statement;
    return bytes;
}

std::string FileText(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Seconds from spawn to exit, or a negative number when the start failed or
// exited with another status than 0.
double TimedRun(const std::vector<std::string>& words)
{
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    timespec start{};
    timespec end{};
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t child = 0;
    int status = 0;
    const bool started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ) == 0;
    while (started && waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    clock_gettime(CLOCK_MONOTONIC, &end);
    posix_spawn_file_actions_destroy(&actions);
    if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
}

// One way of doing a case: its command, and whether what it sent is right.
struct Side {
    std::vector<std::string> words;
    std::function<bool()> sentRight;
    std::vector<double> times;
};

struct Case {
    std::string name;
    Side program;
    Side floor;
    std::vector<double> ratios;
};

double Quantile(std::vector<double> values, double at)
{
    std::sort(values.begin(), values.end());
    const double place = at * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(place);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (place - static_cast<double>(below));
}

// "0.512 [0.498 0.530]": the median, then the middle half of the values.
std::string Spread(const std::vector<double>& values, double scale, const char* format)
{
    char text[96];
    std::snprintf(text, sizeof text, format, Quantile(values, 0.5) * scale, Quantile(values, 0.25) * scale,
                  Quantile(values, 0.75) * scale);
    return text;
}

// Runs one side once: its time, or a negative number (and says so) when the
// start failed or sent other bytes.
double RunSide(const Case& what, const Side& side)
{
    const double seconds = TimedRun(side.words);
    if (seconds < 0 || !side.sentRight()) {
        std::fprintf(stderr, "startup_bench: %s: %s %s\n", what.name.c_str(), side.words[0].c_str(),
                     seconds < 0 ? "failed" : "sent other bytes");
        return -1;
    }
    return seconds;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: startup_bench PROGRAM FLOOR [ROUNDS]\n");
        return 2;
    }
    const std::string program = argv[1];
    const std::string floor = argv[2];
    const long rounds = argc == 4 ? std::strtol(argv[3], nullptr, 10) : 400;
    if (rounds < 4) {
        std::fprintf(stderr, "startup_bench: ROUNDS must be 4 or more\n");
        return 2;
    }

    // The receipt's date and time as the program writes them, in the same
    // regional formats.
    std::setlocale(LC_TIME, "");
    const rq::ReceiptClock clock = rq::LocalReceiptClock();
    const std::string time = clock.timeText();
    const std::vector<std::string> receipt = rq::test::FirstReceipt(clock.dateText(), time);
    const std::string beep = rq::test::FromHex(rq::test::ToolCommandNamed("Beep").Hex());

    char folder[] = "/tmp/rq4700-startup.XXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("startup_bench: mkdtemp");
        return 1;
    }
    const std::string programFile = std::string(folder) + "/enviar.bin";
    const std::string floorFile = std::string(folder) + "/floor.bin";
    Listener listener;
    const auto received = [&listener](const std::string& bytes) {
        return [&listener, size = static_cast<long>(bytes.size())] { return listener.TakeCount() == size; };
    };
    const auto written = [](const std::string& path, const std::string& bytes) {
        return [path, bytes] { return FileText(path) == bytes; };
    };

    std::vector<std::string> receiptWords = {floor, "tcp", "127.0.0.1", listener.Port()};
    for (const std::string& statement : receipt)
        receiptWords.push_back(Hex(statement));
    std::vector<Case> cases = {
        {"--version", {{program, "--version"}, [] { return true; }, {}}, {{floor, "version"}, [] { return true; }, {}},
         {}},
        {"bipe, a file",
         {{program, "--porta", programFile, "bipe"}, written(programFile, beep), {}},
         {{floor, "file", floorFile, Hex(beep)}, written(floorFile, beep), {}},
         {}},
        {"recibo, tcp://127.0.0.1",
         {{program, "--porta", "tcp://127.0.0.1:" + listener.Port(), "recibo"}, received(Joined(receipt)), {}},
         {receiptWords, received(Joined(receipt)), {}},
         {}},
    };

    // A few rounds first, untimed, for the caches; then the two of each case
    // in turn, the one that goes first changing every round.
    const long warmUp = 10;
    bool right = true;
    for (long round = 0; round < warmUp + rounds; ++round) {
        const bool keep = round >= warmUp;
        for (Case& what : cases) {
            const bool programFirst = round % 2 == 0;
            const double first = RunSide(what, programFirst ? what.program : what.floor);
            const double second = RunSide(what, programFirst ? what.floor : what.program);
            if (first < 0 || second < 0) {
                right = false;
            } else if (keep) {
                what.program.times.push_back(programFirst ? first : second);
                what.floor.times.push_back(programFirst ? second : first);
                what.ratios.push_back(what.program.times.back() / what.floor.times.back());
            }
        }
    }
    unlink(programFile.c_str());
    unlink(floorFile.c_str());
    rmdir(folder);

    std::printf("%s beside %s, %ld rounds, the two in turn: the median, then the middle half\n", program.c_str(),
                floor.c_str(), rounds);
    std::printf("%-26s %-26s %-26s %s\n", "case", "program (ms)", "floor (ms)", "program / floor");
    for (const Case& what : cases) {
        if (what.ratios.empty())
            continue;
        std::printf("%-26s %-26s %-26s %.2f (per round: %s)\n", what.name.c_str(),
                    Spread(what.program.times, 1e3, "%.3f [%.3f %.3f]").c_str(),
                    Spread(what.floor.times, 1e3, "%.3f [%.3f %.3f]").c_str(),
                    Quantile(what.program.times, 0.5) / Quantile(what.floor.times, 0.5),
                    Spread(what.ratios, 1, "%.2f [%.2f %.2f]").c_str());
    }
    std::printf("goal: 1.30 at most\n");
    return right ? 0 : 1;
}

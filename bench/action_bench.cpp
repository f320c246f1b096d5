// What the channel costs above the system: each action against a target,
// beside a floor that makes the very same system calls directly.

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "bench_actions.h"
#include "first_receipt.h"
#include "printer/test_receipt.h"
#include "tool_commands.h"

namespace {

using rq::bench::Action;
using rq::bench::Actions;

void PrintReceipt(const std::string& portName)
{
    static const rq::ReceiptClock fixed{[] { return std::string("14:05:09"); },
                                        [] { return std::string("22/12/2026"); }};
    rq::PrintTestReceipt(portName, fixed);
}

}  // namespace

const std::vector<Action>& rq::bench::Actions()
{
    static const std::vector<Action> actions = [] {
        std::vector<Action> all;
        for (const rq::test::ToolCommand& command : rq::test::toolCommands) {
            std::vector<std::string> statements;
            for (const std::string& statement : command.statements)
                statements.push_back(rq::test::FromHex(statement));
            all.push_back({command.name, command.send, statements});
        }
        all.push_back({"Receipt", PrintReceipt, rq::test::FirstReceipt("22/12/2026", "14:05:09")});
        return all;
    }();
    return actions;
}

namespace {

enum class Target { DevNull, Terminal, File };

class Targets {
public:
    Targets()
    {
        char folder[] = "/tmp/rq4700-bench.XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        folder_ = folder;
        file_ = folder_ + "/port.bin";
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        grantpt(master_);
        unlockpt(master_);
        terminal_ = ptsname(master_);
        // Raw on both sides, and a reader that never lets the master fill up.
        keeper_ = open(terminal_.c_str(), O_RDWR | O_NOCTTY);
        termios settings{};
        tcgetattr(keeper_, &settings);
        cfmakeraw(&settings);
        settings.c_oflag |= OPOST;  // the default the channel has to deal with
        tcsetattr(keeper_, TCSANOW, &settings);
        fcntl(master_, F_SETFL, O_NONBLOCK);
    }
    ~Targets()
    {
        close(keeper_);
        close(master_);
        unlink(file_.c_str());
        rmdir(folder_.c_str());
    }
    const std::string& Name(Target target) const
    {
        static const std::string devNull = "/dev/null";
        return target == Target::DevNull ? devNull : target == Target::Terminal ? terminal_ : file_;
    }
    void Drain() const
    {
        char sink[4096];
        while (read(master_, sink, sizeof sink) > 0) {
        }
    }

private:
    std::string folder_, file_, terminal_;
    int master_ = -1, keeper_ = -1;
};

const Targets& TheTargets()
{
    static const Targets targets;
    return targets;
}

void ViaChannel(benchmark::State& state, const Action& action, Target target)
{
    const std::string& name = TheTargets().Name(target);
    for (auto _ : state) {
        action.send(name);
        if (target == Target::Terminal)
            TheTargets().Drain();
    }
}

// Holds one signal back around a call, as the channel does.
template <typename Call>
void Holding(int signal, Call call)
{
    sigset_t held;
    sigset_t previous;
    sigemptyset(&held);
    sigaddset(&held, signal);
    pthread_sigmask(SIG_BLOCK, &held, &previous);
    sigset_t pending;
    sigpending(&pending);
    call();
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
}

// The channel's calls, made directly: open without delay, both locks, empty a
// file, clear the no-delay flag; on a terminal look for another program's
// exclusive mode and lock file, take exclusive mode, raw output; one write per
// statement (128-byte pieces for a file, SIGXFSZ held back); on a terminal
// drain, settings and exclusive mode back; close.
void Floor(benchmark::State& state, const Action& action, Target target)
{
    const std::string& name = TheTargets().Name(target);
    std::string whole;
    for (const std::string& statement : action.statements)
        whole += statement;
    for (auto _ : state) {
        const int fd = open(name.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        struct stat info{};
        fstat(fd, &info);
        flock(fd, LOCK_EX | LOCK_NB);
        struct flock allOfIt{};
        allOfIt.l_type = F_WRLCK;
        fcntl(fd, F_OFD_SETLK, &allOfIt);
        if (S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
            close(fd);
            state.SkipWithError("ftruncate failed");
            break;
        }
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
        termios saved{};
        const bool terminal = S_ISCHR(info.st_mode) && tcgetattr(fd, &saved) == 0;
        if (terminal) {
            int exclusive = 0;
            ioctl(fd, TIOCGEXCL, &exclusive);
            const std::string lock = "/var/lock/LCK.." + name.substr(name.rfind('/') + 1);
            const int lockFile = open(lock.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
            if (lockFile >= 0)
                close(lockFile);
            char device[PATH_MAX];
            benchmark::DoNotOptimize(realpath(name.c_str(), device));
            ioctl(fd, TIOCEXCL);
            termios raw = saved;
            raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
            Holding(SIGTTOU, [&] { tcsetattr(fd, TCSANOW, &raw); });
        }
        if (S_ISCHR(info.st_mode)) {
            for (const std::string& statement : action.statements)
                benchmark::DoNotOptimize(write(fd, statement.data(), statement.size()));
        } else {
            for (std::size_t at = 0; at < whole.size(); at += 128)
                Holding(SIGXFSZ, [&] {
                    benchmark::DoNotOptimize(write(fd, whole.data() + at, std::min<std::size_t>(128, whole.size() - at)));
                });
        }
        if (terminal) {
            Holding(SIGTTOU, [&] { tcdrain(fd); });
            Holding(SIGTTOU, [&] { tcsetattr(fd, TCSANOW, &saved); });
            ioctl(fd, TIOCNXCL);
        }
        close(fd);
        if (target == Target::Terminal)
            TheTargets().Drain();
    }
}

const int registered = [] {
    const struct {
        const char* name;
        Target target;
    } targets[] = {{"DevNull", Target::DevNull}, {"Terminal", Target::Terminal}, {"File", Target::File}};
    for (const Action& action : Actions()) {
        for (const auto& target : targets) {
            const std::string suffix = std::string(action.name) + "/" + target.name;
            benchmark::RegisterBenchmark(("Channel/" + suffix).c_str(), ViaChannel, action, target.target);
            benchmark::RegisterBenchmark(("Floor/" + suffix).c_str(), Floor, action, target.target);
        }
    }
    return 0;
}();

}  // namespace

BENCHMARK_MAIN();

// Signals the system raises for a port's sake must not end or stop the
// program: each becomes an error code, or nothing at all, and is neither left
// pending nor left held back.

#include <csignal>
#include <functional>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "channel_test.h"
#include "one_statement.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::Hex;

using SignalTest = rq::test::ChannelTest;

constexpr int jobStopped = 252;

// 0 when the signal is neither pending nor held back on this thread.
int SignalLeftBehind(int signal)
{
    sigset_t set;
    sigemptyset(&set);
    if (sigpending(&set) != 0 || sigismember(&set, signal))
        return 250;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &set) != 0 || sigismember(&set, signal))
        return 251;
    return 0;
}

// Runs job in a background process group of a new session whose controlling
// terminal is the pseudo-terminal, as `rq4700-teste &` runs from a shell.
// Returns the job's exit status, or jobStopped when the terminal stopped it.
int RunAsBackgroundJob(const rq::test::PseudoTerminal& terminal, const std::function<int()>& job)
{
    return rq::test::RunInChild([&] {
        if (setsid() < 0 || ioctl(terminal.TerminalSide(), TIOCSCTTY, 0) != 0)
            return 240;
        const pid_t child = fork();
        if (child < 0)
            return 241;
        if (child == 0) {
            setpgid(0, 0);
            _exit(job());
        }
        setpgid(child, child);
        int status = 0;
        while (waitpid(child, &status, WUNTRACED) < 0) {
            if (errno != EINTR)
                return 242;
        }
        if (WIFSTOPPED(status)) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return jobStopped;
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 243;
    });
}

void ExpectOpostOn(const rq::test::PseudoTerminal& terminal)
{
    termios settings{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &settings), 0);
    EXPECT_NE(settings.c_oflag & OPOST, 0u) << "the line's settings were not put back";
}

TEST_F(SignalTest, BackgroundJobWritesToItsTerminalAsStandardOutput)
{
    rq::test::PseudoTerminal terminal;
    const int status = RunAsBackgroundJob(terminal, [&] {
        if (dup2(terminal.TerminalSide(), 1) < 0)
            return 244;
        PortChannel channel;
        channel.Open("");
        channel.WriteText("\x1B\x07\n");
        channel.EndStatement();
        channel.Close();
        if (PendingError() != 0)
            return PendingError();
        return SignalLeftBehind(SIGTTOU);
    });
    EXPECT_EQ(status, 0) << (status == jobStopped ? "the terminal stopped the job" : "");
    EXPECT_EQ(Hex(terminal.Take()), "1B 07 0A");
    ExpectOpostOn(terminal);
}

TEST_F(SignalTest, BackgroundJobWritesToItsTerminalByName)
{
    rq::test::PseudoTerminal terminal;
    const int status = RunAsBackgroundJob(terminal, [&] {
        if (const int code = rq::test::SendOneStatement(terminal.DeviceName(), std::string("\x1D\x56\x00\n", 4)))
            return code;
        return SignalLeftBehind(SIGTTOU);
    });
    EXPECT_EQ(status, 0) << (status == jobStopped ? "the terminal stopped the job" : "");
    EXPECT_EQ(Hex(terminal.Take()), "1D 56 00 0A");
    ExpectOpostOn(terminal);
}

TEST_F(SignalTest, FileSizeLimitIsAnErrorNotADeath)
{
    // As under `ulimit -f`: the file may grow to 100 bytes, and the signal
    // for going past that keeps its default action, which ends a process.
    const std::string path = dir / "limited.bin";
    const std::string bytes(300, 'x');
    const int status = rq::test::RunInChild([&] {
        const rlimit limit{100, RLIM_INFINITY};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0 || signal(SIGXFSZ, SIG_DFL) == SIG_ERR)
            return 244;
        const int code = rq::test::SendOneStatement(path, bytes);
        if (const int left = SignalLeftBehind(SIGXFSZ))
            return left;
        return code;
    });
    EXPECT_EQ(status, 223) << (status == -1 ? "the limit's signal ended the process" : "");
    EXPECT_EQ(rq::test::ReadFile(path), bytes.substr(0, 100));
}

}  // namespace

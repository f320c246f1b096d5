// rq4700-enviar interrupted, as Ctrl+C, a kill or a closed SSH session do,
// with a pseudo-terminal as its port: the run ends at the next safe point,
// the line is let go as it was found (settings, exclusive mode, locks), the
// summary says how far it came and the status is 128 and the signal's
// number. Also when a stalled line holds the write.

#include <csignal>
#include <algorithm>
#include <iterator>
#include <string>

#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include "cli_cases.h"
#include "loopback_peer.h"
#include "name_server.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

struct SignalCase {
    const char* name;
    int number;
};

void PrintTo(const SignalCase& signal, std::ostream* out) { *out << signal.name; }

const SignalCase endingSignals[] = {{"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};

std::string SignalName(const ::testing::TestParamInfo<SignalCase>& info) { return info.param.name; }

class InterruptedRunTest : public CliTestWithParam<SignalCase> {};

// Run in the test's folder, as CliTest::Run does.
ProgramStreams InFolder(const TempDir& dir)
{
    ProgramStreams streams;
    streams.folder = dir.Path();
    return streams;
}

// Until the program has the line (exclusive mode) and sleeps in a call: on
// a line stalled from the start, its write of the first statement.
void WaitUntilHeld(const PseudoTerminal& terminal, const StartedProgram& program)
{
    for (int exclusive = 0; exclusive == 0 || program.State() != 'S';) {
        ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCGEXCL, &exclusive), 0);
        ASSERT_NE(program.State(), '?') << "the program ended";
        usleep(1000);
    }
}

bool SameSettings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::equal(std::begin(a.c_cc), std::end(a.c_cc), std::begin(b.c_cc));
}

// What the line is like once the program has gone: its settings as found,
// no exclusive mode, and free for another program.
void ExpectTheLineAsFound(const PseudoTerminal& terminal, const termios& found)
{
    termios now{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &now), 0);
    EXPECT_TRUE(SameSettings(now, found)) << "the line's settings were not put back";
    EXPECT_NE(now.c_oflag & OPOST, 0u);
    int exclusive = 0;
    ASSERT_EQ(ioctl(terminal.TerminalSide(), TIOCGEXCL, &exclusive), 0);
    EXPECT_EQ(exclusive, 0) << "the line was left in exclusive mode";
}

std::string Beeps(std::size_t count)
{
    std::string beeps;
    for (std::size_t beep = 0; beep < count; ++beep)
        beeps += "\x1B\x07";
    return beeps;
}

// A soak of a hundred thousand beeps, signalled once three have gone out.
TEST_P(InterruptedRunTest, SoakEndsAtTheNextSafePointWithTheLineAsFound)
{
    PseudoTerminal terminal;
    termios found{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &found), 0);
    StartedProgram program({"--porta", terminal.DeviceName(), "--repetir", "100000", "--quieto", "bipe"},
                           InFolder(dir));
    std::string received = terminal.ReadAtLeast(6);
    program.Signal(GetParam().number);
    const ProgramResult result = program.Wait();
    received += terminal.Take();
    EXPECT_EQ(result.status, 128 + GetParam().number) << result.errors;

    const long sent = SentBeforeTheInterruption(result.errors);
    ASSERT_GE(sent, 3) << result.errors;
    EXPECT_EQ(Hex(received), Hex(Beeps(static_cast<std::size_t>(sent)))) << "only whole actions, each counted";
    ExpectTheLineAsFound(terminal, found);
    EXPECT_EQ(Run({"--porta", terminal.DeviceName(), "--quieto", "bipe"}).status, 0) << "the line is still claimed";
    EXPECT_EQ(Hex(terminal.Take()), "1B 07");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRunTest, ::testing::ValuesIn(endingSignals), SignalName);

// A line stalled by flow control (XOFF on a terminal with IXON) holds the
// write of the receipt's first statement: the signal cuts it short, and the
// line is let go as it was found, still stopped, with nothing of the
// statement written.
TEST_F(CliTest, StalledLineIsLetGoAsFound)
{
    PseudoTerminal terminal;
    termios found{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &found), 0);
    ASSERT_NE(found.c_iflag & IXON, 0u);
    terminal.SendFromTheOtherEnd("\x13");
    StartedProgram program({"--porta", terminal.DeviceName(), "recibo"}, InFolder(dir));
    WaitUntilHeld(terminal, program);
    program.Signal(SIGTERM);
    const ProgramResult result = program.Wait();
    EXPECT_EQ(result.status, 128 + SIGTERM) << (result.status == -1 ? "killed, or still held" : result.errors);
    EXPECT_EQ(result.errors, "rq4700-enviar: interrompido; 0 ações enviadas\n");
    ExpectTheLineAsFound(terminal, found);
    terminal.SendFromTheOtherEnd("\x11");
    EXPECT_EQ(Hex(terminal.Take()), "") << "the statement was not abandoned";
}

// The waits for a printer on the network end as well: for its connection
// (a listener whose queue is full answers none), and for a name server that
// never answers (one of the test's own, in namespaces of its own). Left
// alone, each would end at the limit with status 1.
TEST_F(CliTest, NetworkWaitsEndOnTheSignal)
{
    LoopbackPort full(0);
    full.FillQueue();
    StartedProgram connecting({"--porta", full.Name(), "bipe"}, InFolder(dir));
    while (connecting.State() != 'S')
        usleep(1000);
    connecting.Signal(SIGINT);
    const ProgramResult connected = connecting.Wait();
    EXPECT_EQ(connected.status, 130) << connected.errors;
    EXPECT_EQ(connected.errors, "rq4700-enviar: interrompido; 0 ações enviadas\n");

    const std::string lookedUp = AnswerWithSilentNameServer("", 30, [this] {
        StartedProgram program({"--porta", "tcp://impressora-muda.exemplo", "bipe"}, InFolder(dir));
        while (program.State() != 'S')
            usleep(1000);
        program.Signal(SIGTERM);
        const ProgramResult result = program.Wait();
        return std::to_string(result.status) + " " + result.errors;
    });
    if (lookedUp.rfind(noNamespace, 0) == 0)
        GTEST_SKIP() << lookedUp;
    EXPECT_EQ(lookedUp, "143 rq4700-enviar: interrompido; 0 ações enviadas\n");
}

// Started with the hang-up ignored, as nohup starts it, it keeps going: the
// signal comes while a stalled line holds the first beep, and once the line
// goes on again every beep goes out.
TEST_F(CliTest, IgnoredSignalStaysIgnored)
{
    PseudoTerminal terminal;
    terminal.SendFromTheOtherEnd("\x13");
    ProgramStreams streams = InFolder(dir);
    streams.ignoredSignal = SIGHUP;
    StartedProgram program({"--porta", terminal.DeviceName(), "--repetir", "50", "--quieto", "bipe"}, streams);
    WaitUntilHeld(terminal, program);
    program.Signal(SIGHUP);
    terminal.SendFromTheOtherEnd("\x11");
    std::string received = terminal.ReadAtLeast(100);
    const ProgramResult result = program.Wait();
    received += terminal.Take();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(received), Hex(Beeps(50)));
}

}  // namespace
}  // namespace rq::test

// Close on a terminal: the line is released only once it has taken what was
// written, and a pseudo-terminal whose reader has gone or does not read
// never holds the Close.

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "channel_test.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;

using TerminalCloseTest = rq::test::ChannelTest;

// As the virtual printer keeps its line: no output processing, so the open
// changes no setting that Close would have to put back.
void MakeRaw(const rq::test::PseudoTerminal& terminal)
{
    termios settings{};
    if (tcgetattr(terminal.TerminalSide(), &settings) != 0)
        throw std::runtime_error("tcgetattr");
    cfmakeraw(&settings);
    if (tcsetattr(terminal.TerminalSide(), TCSANOW, &settings) != 0)
        throw std::runtime_error("tcsetattr");
}

TEST_F(TerminalCloseTest, ReaderGoneBeforeCloseIsReportedAndDoesNotHold)
{
    // The pair is the child's alone, so that closing its master hangs it up.
    const int status = rq::test::RunInChild([&] {
        alarm(10);  // a Close that hangs ends the child instead of the test run
        rq::test::PseudoTerminal terminal;
        MakeRaw(terminal);
        PortChannel channel;
        channel.Open(terminal.DeviceName());
        if (PendingError() != 0)
            return 200;
        channel.WriteText("\x1D\x56");
        channel.EndStatement();
        if (PendingError() != 0)
            return 201;
        terminal.CloseMaster();
        channel.Close();
        if (channel.IsOpen())
            return 202;
        return PendingError() == 1117 ? 0 : 203;
    });
    EXPECT_EQ(status, 0) << (status == -1 ? "the Close hung" : "203: not the line's failure, 1117");
}

TEST_F(TerminalCloseTest, ReaderThatDoesNotReadDoesNotHoldTheClose)
{
    rq::test::PseudoTerminal terminal;
    const int status = rq::test::RunInChild([&] {
        alarm(10);
        PortChannel channel;
        channel.Open(terminal.DeviceName());
        channel.WriteText(std::string(100, 'x'));
        channel.EndStatement();
        channel.Close();
        return PendingError();
    });
    EXPECT_EQ(status, 0) << (status == -1 ? "the Close hung" : "");
    EXPECT_EQ(terminal.Take(), std::string(100, 'x'));
}

}  // namespace

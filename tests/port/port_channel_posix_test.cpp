// The channel on the targets only POSIX systems have here: pseudo-terminals,
// and a standard output arranged in a forked child.

#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "channel_cases.h"
#include "channel_test.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::Hex;

using PortChannelTest = rq::test::ChannelTest;

TEST_F(PortChannelTest, TerminalGetsEachStatementAtItsEndWithoutAddedCarriageReturns)
{
    rq::test::PseudoTerminal terminal;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &before), 0);
    ASSERT_NE(before.c_oflag & ONLCR, 0u) << "the terminal should start with LF to CR LF on";

    rq::test::ExpectEachStatementAtItsEnd(terminal.DeviceName(), terminal);

    termios after{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &after), 0);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    EXPECT_EQ(after.c_oflag, before.c_oflag);
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
}

TEST_F(PortChannelTest, LongStatementOnTerminalGoesOutInBufferPieces)
{
    rq::test::PseudoTerminal terminal;
    rq::test::ExpectLongStatementInBufferPieces(terminal.DeviceName(), terminal);
}

// The empty name is the standard output; these run in a child whose
// descriptor 1 the test arranges.
TEST_F(PortChannelTest, EmptyNameWritesToStandardOutputAndLeavesItOpen)
{
    const std::string path = dir / "stdout.bin";
    const int status = rq::test::RunInChild([&] {
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0 || dup2(fd, 1) < 0)
            return 10;
        close(fd);
        PortChannel channel;
        channel.Open("");
        channel.WriteText("\x1B\x07");
        channel.EndStatement();
        channel.Close();
        if (PendingError() != 0)
            return 11;
        return fcntl(1, F_GETFD) >= 0 ? 0 : 12;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(Hex(rq::test::ReadFile(path)), "1B 07");
}

TEST_F(PortChannelTest, EmptyNameWithoutStandardOutputFailsWith105)
{
    const int status = rq::test::RunInChild([] {
        close(1);
        PortChannel channel;
        channel.Open("");
        return channel.IsOpen() ? 200 : PendingError();
    });
    EXPECT_EQ(status, 105);
}

TEST_F(PortChannelTest, ChannelReleasesDescriptorOneWhenItOpenedIt)
{
    const std::string path = dir / "took-fd-1.bin";
    const int status = rq::test::RunInChild([&] {
        close(1);
        PortChannel channel;
        channel.Open(path);
        channel.WriteByte('k');
        channel.Close();
        if (PendingError() != 0)
            return 11;
        return fcntl(1, F_GETFD) < 0 ? 0 : 12;
    });
    EXPECT_EQ(status, 0) << "status 12: the descriptor the channel opened stayed open";
    EXPECT_EQ(rq::test::ReadFile(path), "k");
}

}  // namespace

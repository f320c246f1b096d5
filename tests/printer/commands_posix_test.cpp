// The commands on the targets only POSIX systems have here: pseudo-terminals,
// FIFOs and /dev/full.

#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "channel_test.h"
#include "command_cases.h"
#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "printer/port_action.h"
#include "targets.h"

namespace {

using rq::test::Command;
using rq::test::commands;
using rq::test::Hex;
using rq::test::RaisesInOutError;

class CommandPosixTest : public rq::test::ChannelTestWithParam<Command> {};

TEST_P(CommandPosixTest, TerminalGetsTheBytesWithoutAddedCarriageReturns)
{
    rq::test::PseudoTerminal terminal;
    GetParam().action(terminal.DeviceName());
    EXPECT_EQ(Hex(terminal.Take()), GetParam().bytes);
}

TEST_P(CommandPosixTest, EveryClickOpensAndClosesThePortAgain)
{
    // A FIFO reader sees end of file each time the writer closes.
    const std::string path = dir / "fifo";
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (int click = 0; click < 2; ++click) {
        GetParam().action(path);
        std::string received;
        char chunk[64];
        ssize_t count;
        while ((count = read(reader, chunk, sizeof chunk)) > 0)
            received.append(chunk, static_cast<std::size_t>(count));
        EXPECT_EQ(count, 0) << "the writer did not close";
        EXPECT_EQ(Hex(received), GetParam().bytes) << "click " << click;
    }
    close(reader);
}

TEST_P(CommandPosixTest, FailedStatementStillClosesThePort)
{
    EXPECT_TRUE(RaisesInOutError([&] { GetParam().action("/dev/full"); }, 101, "Disk full"));
    // The lock is free again: the channel was closed.
    const int probe = open("/dev/full", O_WRONLY);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    close(probe);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandPosixTest, ::testing::ValuesIn(commands),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(RunPortActionTest, StopsAtTheFirstFailingStatement)
{
    rq::test::PseudoTerminal terminal;
    rq::test::ExpectActionStopsAtTheFirstFailingStatement(terminal.DeviceName(), terminal);
    EXPECT_EQ(rq::LastActionByteCount(), 3u) << "the statement that went out before the failure";
}

}  // namespace

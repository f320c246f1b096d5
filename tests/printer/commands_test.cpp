#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "port/in_out_error.h"
#include "printer/commands.h"
#include "printer/port_action.h"
#include "targets.h"

namespace {

using rq::test::Hex;

struct Command {
    const char* name;
    void (*action)(const std::string&);
    const char* bytes;  // from the command table, by hand
};

void PrintTo(const Command& command, std::ostream* out) { *out << command.name; }

const Command commands[] = {
    {"SendBeep", rq::SendBeep, "1B 07"},
    {"SendFeed", rq::SendFeed, "0A"},
    {"SendCut", rq::SendCut, "0A 0D 0A 0A 0D 0A 0A 0D 0A 1D 56 00"},
    {"SendDrawerPulse", rq::SendDrawerPulse, "1B 70 00 96 FF"},
    {"SendSelfTest", rq::SendSelfTest, "1F 74"},
};

class CommandTest : public ::testing::TestWithParam<Command> {
protected:
    void SetUp() override { descriptorsBefore = rq::test::OpenDescriptorCount(); }
    void TearDown() override
    {
        EXPECT_EQ(rq::PendingError(), 0);
        EXPECT_EQ(rq::test::OpenDescriptorCount(), descriptorsBefore) << "a descriptor was left open";
    }

    rq::test::TempDir dir;
    int descriptorsBefore = 0;
};

TEST_P(CommandTest, FileHoldsExactlyTheByteStream)
{
    const std::string path = dir / "port.bin";
    rq::test::WriteFile(path, "left over from before");
    GetParam().action(path);
    EXPECT_EQ(Hex(rq::test::ReadFile(path)), GetParam().bytes);
    EXPECT_EQ(rq::CurrentPortName(), path);
}

TEST_P(CommandTest, TerminalGetsTheBytesWithoutAddedCarriageReturns)
{
    rq::test::PseudoTerminal terminal;
    GetParam().action(terminal.DeviceName());
    EXPECT_EQ(Hex(terminal.Take()), GetParam().bytes);
}

TEST_P(CommandTest, EveryClickOpensAndClosesThePortAgain)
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

TEST_P(CommandTest, FailedOpenSendsNothingAndKeepsTheName)
{
    const std::string name = dir / "missing-folder/port";
    try {
        GetParam().action(name);
        FAIL() << "no error";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 3);
        EXPECT_EQ(error.Message(), "Invalid filename");
    }
    EXPECT_EQ(rq::CurrentPortName(), name);
}

TEST_P(CommandTest, FailedStatementStillClosesThePort)
{
    try {
        GetParam().action("/dev/full");
        FAIL() << "no error";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 101);
        EXPECT_EQ(error.Message(), "Disk full");
    }
    // The lock is free again: the channel was closed.
    const int probe = open("/dev/full", O_WRONLY);
    ASSERT_GE(probe, 0);
    EXPECT_EQ(flock(probe, LOCK_EX | LOCK_NB), 0);
    close(probe);
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandTest, ::testing::ValuesIn(commands),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST(RunPortActionTest, StopsAtTheFirstFailingStatement)
{
    // What went out before the failure stays out; the rest is never sent.
    rq::test::PseudoTerminal terminal;
    int statements = 0;
    EXPECT_THROW(rq::RunPortAction(terminal.DeviceName(),
                                   [&](rq::PortChannel& channel) {
                                       channel.WriteByte(0x0A);
                                       channel.EndLine();
                                       rq::Check();
                                       ++statements;
                                       rq::PendingError() = 1117;
                                       rq::Check();
                                       ++statements;
                                   }),
                 rq::EInOutError);
    EXPECT_EQ(statements, 1);
    EXPECT_EQ(Hex(terminal.Take()), "0A 0D 0A");
}

}  // namespace

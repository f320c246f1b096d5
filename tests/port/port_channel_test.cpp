#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::Hex;

class PortChannelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PendingError() = 0;
        descriptorsBefore = rq::test::OpenDescriptorCount();
    }
    void TearDown() override
    {
        EXPECT_EQ(PendingError(), 0);
        EXPECT_EQ(rq::test::OpenDescriptorCount(), descriptorsBefore) << "a descriptor was left open";
    }

    rq::test::TempDir dir;
    int descriptorsBefore = 0;
};

TEST_F(PortChannelTest, FileGetsBytesOnlyInFullBuffersAndAtClose)
{
    const std::string path = dir / "receipt.bin";
    rq::test::WriteFile(path, "old contents that must go");

    PortChannel channel;
    channel.Open(path);
    rq::Check();
    EXPECT_FALSE(channel.FlushesAtStatementEnd());
    EXPECT_EQ(rq::test::ReadFile(path), "") << "an existing file is emptied at open";

    channel.WriteText(std::string(100, 'a'));
    channel.EndLine();
    rq::Check();
    EXPECT_EQ(rq::test::ReadFile(path).size(), 0u) << "nothing is written at a statement end";

    channel.WriteText(std::string(26, 'b'));  // 102 + 26 = exactly one buffer
    EXPECT_EQ(rq::test::ReadFile(path).size(), 128u);

    channel.WriteByte('c');
    channel.EndStatement();
    rq::Check();
    EXPECT_EQ(rq::test::ReadFile(path).size(), 128u);

    channel.Close();
    rq::Check();
    EXPECT_EQ(rq::test::ReadFile(path), std::string(100, 'a') + "\r\n" + std::string(26, 'b') + "c");
}

TEST_F(PortChannelTest, BytesPassThroughUnchangedAcrossBufferBoundaries)
{
    const std::string path = dir / "all-bytes.bin";
    std::string expected;
    for (int round = 0; round < 3; ++round) {
        for (int value = 0; value < 256; ++value)
            expected += static_cast<char>(value);
    }

    PortChannel channel;
    channel.Open(path);
    channel.WriteText(expected.substr(0, 300));
    for (std::size_t i = 300; i < expected.size(); ++i)
        channel.WriteByte(static_cast<unsigned char>(expected[i]));
    channel.Close();
    rq::Check();
    EXPECT_EQ(Hex(rq::test::ReadFile(path)), Hex(expected));
}

TEST_F(PortChannelTest, TerminalGetsEachStatementAtItsEndWithoutAddedCarriageReturns)
{
    rq::test::PseudoTerminal terminal;
    termios before{};
    ASSERT_EQ(tcgetattr(terminal.TerminalSide(), &before), 0);
    ASSERT_NE(before.c_oflag & ONLCR, 0u) << "the terminal should start with LF to CR LF on";

    PortChannel channel;
    channel.Open(terminal.DeviceName());
    rq::Check();
    EXPECT_TRUE(channel.FlushesAtStatementEnd());

    channel.WriteByte(0x0A);
    channel.WriteText("x\n");
    EXPECT_EQ(Hex(terminal.Take()), "") << "bytes went out before the statement ended";
    channel.EndLine();
    rq::Check();
    EXPECT_EQ(Hex(terminal.Take()), "0A 78 0A 0D 0A");

    channel.WriteText("\x1D\x56");
    channel.WriteByte(0x00);
    EXPECT_EQ(Hex(terminal.Take()), "");
    channel.EndStatement();
    rq::Check();
    EXPECT_EQ(Hex(terminal.Take()), "1D 56 00");

    channel.Close();
    rq::Check();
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
    PortChannel channel;
    channel.Open(terminal.DeviceName());
    channel.WriteText(std::string(130, 'z'));
    EXPECT_EQ(terminal.Take(), std::string(128, 'z'));
    channel.EndStatement();
    EXPECT_EQ(terminal.Take(), "zz");
    channel.Close();
    rq::Check();
}

TEST_F(PortChannelTest, ClosedChannelRefusesWork)
{
    PortChannel channel;
    channel.WriteByte('a');
    EXPECT_EQ(PendingError(), 105);
    channel.EndStatement();
    EXPECT_EQ(PendingError(), 103) << "a new error replaces the pending one";
    PendingError() = 0;
    channel.Close();
    EXPECT_EQ(PendingError(), 103);
    PendingError() = 0;
}

TEST_F(PortChannelTest, CheckRaisesOnceAndClears)
{
    EXPECT_NO_THROW(rq::Check());
    PendingError() = 2;
    try {
        rq::Check();
        FAIL() << "Check did not raise";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 2);
        EXPECT_STREQ(error.what(), "File not found");
    }
    EXPECT_EQ(PendingError(), 0);
    EXPECT_NO_THROW(rq::Check());
}

TEST(InOutErrorMessage, FollowsTheTable)
{
    const struct {
        int code;
        const char* message;
    } cases[] = {
        {2, "File not found"},       {3, "Invalid filename"},
        {4, "Too many open files"},  {5, "File access denied"},
        {100, "Read beyond end of file"}, {101, "Disk full"},
        {106, "Invalid numeric input"}, {32, "I/O error 32"},
        {105, "I/O error 105"},      {1117, "I/O error 1117"},
        {0, "I/O error 0"},
    };
    for (const auto& c : cases) {
        const rq::EInOutError error(c.code);
        EXPECT_EQ(error.Message(), c.message) << "code " << c.code;
        EXPECT_EQ(error.ErrorCode(), c.code);
        const rq::Exception& base = error;
        EXPECT_EQ(base.Message(), c.message);
    }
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

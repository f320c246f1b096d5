#include <string>

#include <gtest/gtest.h>

#include "channel_test.h"
#include "in_out_error_check.h"
#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "targets.h"

namespace {

using rq::PendingError;
using rq::PortChannel;
using rq::test::Hex;
using rq::test::RaisesInOutError;

using PortChannelTest = rq::test::ChannelTest;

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

TEST_F(PortChannelTest, BytesWrittenCountsWhatReachedTheSystem)
{
    const std::string path = dir / "count.bin";
    PortChannel channel;
    channel.Open(path);
    rq::Check();
    channel.WriteText(std::string(127, 'a'));
    channel.EndStatement();
    EXPECT_EQ(channel.BytesWritten(), 0u) << "bytes still in the buffer are not written";
    channel.WriteText("bc");
    EXPECT_EQ(channel.BytesWritten(), 128u);
    channel.Close();
    rq::Check();
    EXPECT_EQ(channel.BytesWritten(), 129u) << "the count stays readable after the close";
    EXPECT_EQ(rq::test::ReadFile(path).size(), 129u);

    channel.Open(path);
    EXPECT_EQ(channel.BytesWritten(), 0u) << "each open counts afresh";
    channel.Close();
    rq::Check();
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
    EXPECT_TRUE(RaisesInOutError([] { rq::Check(); }, 2, "File not found"));
    EXPECT_EQ(PendingError(), 0);
    EXPECT_NO_THROW(rq::Check());
}

// The error raised for a failure carries what the channel knew: the step,
// what the name was read as and what the system said; a copy shares them.
TEST_F(PortChannelTest, FailureCarriesItsFacts)
{
    const std::string name = dir / "falta/recibo.bin";
#ifdef _WIN32
    const std::string missing = dir.Path() + "\\falta";
#else
    const std::string missing = dir / "falta";
#endif
    PortChannel channel;
    channel.Open(name);
    try {
        rq::Check();
        ADD_FAILURE() << "no error";
    } catch (const rq::EInOutError& error) {
        ASSERT_NE(error.Failure(), nullptr);
        const rq::PortFailure& failure = *error.Failure();
        EXPECT_EQ(failure.code, 3);
        EXPECT_EQ(failure.step, rq::PortStep::Open);
        EXPECT_EQ(failure.address.typed, name);
        EXPECT_EQ(failure.address.kind, rq::PortAddress::Kind::File);
        EXPECT_EQ(failure.said.missingFolder, missing);
        EXPECT_FALSE(failure.said.fileInTheWay);
        const rq::EInOutError copy = error;
        EXPECT_EQ(copy.Failure(), error.Failure());
    }

    rq::test::WriteFile(dir / "recibo.bin", "");
    channel.Open(dir / "recibo.bin/x");
    try {
        rq::Check();
        ADD_FAILURE() << "no error";
    } catch (const rq::EInOutError& error) {
        ASSERT_NE(error.Failure(), nullptr);
        EXPECT_EQ(error.Failure()->code, 3);
        EXPECT_TRUE(error.Failure()->said.fileInTheWay);
    }

    channel.Close();
    try {
        rq::Check();
        ADD_FAILURE() << "no error";
    } catch (const rq::EInOutError& error) {
        ASSERT_NE(error.Failure(), nullptr);
        EXPECT_EQ(error.Failure()->code, 103);
        EXPECT_EQ(error.Failure()->step, rq::PortStep::Close);
    }
}

// A code set by hand, or one that took the place of a failure's, has no facts.
TEST_F(PortChannelTest, BareCodeRaisesWithoutFacts)
{
    PendingError() = 32;
    try {
        rq::Check();
        ADD_FAILURE() << "no error";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 32);
        EXPECT_EQ(error.Failure(), nullptr);
    }
    PortChannel channel;
    channel.Close();
    PendingError() = 5;
    try {
        rq::Check();
        ADD_FAILURE() << "no error";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 5);
        EXPECT_EQ(error.Failure(), nullptr) << "the facts of 103 went with the 5";
    }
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

}  // namespace

// COM1, COM12 and LPT12, each led by Wine to the test's pseudo-terminal.

#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "channel_cases.h"
#include "channel_test.h"
#include "command_cases.h"
#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "receipt_cases.h"
#include "targets.h"
#include "wine_test_port.h"

namespace {

using rq::PortChannel;
using rq::test::Command;
using rq::test::commands;
using rq::test::Hex;

// The port object is the far end of the line: tests write to a port name and compare what Take
// returns.
class SerialPortTest : public rq::test::ChannelTest {
protected:
    void SetUp() override
    {
        if (port.Skipped())
            GTEST_SKIP() << port.Problem();
        ASSERT_EQ(port.Problem(), "");
        port.Take();  // whatever an earlier case left
        ChannelTest::SetUp();
        watched = true;
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown even when SetUp skipped or failed, so the base part runs only
        // if its own SetUp was reached.
        if (watched)
            ChannelTest::TearDown();
    }

    rq::test::WineTestPort port;
    bool watched = false;
};

TEST_F(SerialPortTest, Com1IsACharacterDeviceThatGetsEachStatementAtItsEnd)
{
    rq::test::ExpectEachStatementAtItsEnd("COM1", port);
}

TEST_F(SerialPortTest, LongStatementGoesOutInBufferPieces)
{
    rq::test::ExpectLongStatementInBufferPieces("COM1", port);
}

TEST_F(SerialPortTest, EveryByteValuePassesUnchanged)
{
    std::string all;
    // The counter is an int because an eight-bit one could never reach 256 and the loop would not
    // end.
    for (int value = 0; value < 256; ++value)
        all += static_cast<char>(value);
    PortChannel channel;
    channel.Open("COM1");
    // The halves carry 00 to 7F and 80 to FF, so control bytes, line ends and the high range are
    // all covered.
    channel.WriteText(all.substr(0, 128));
    channel.WriteText(all.substr(128));
    channel.EndStatement();
    channel.Close();
    rq::Check();
    EXPECT_EQ(Hex(port.Take()), Hex(all));
}

TEST_F(SerialPortTest, HighPortNumbersReachTheirDevice)
{
    // Without the device prefix these would be files in the working folder.
    char previous[MAX_PATH];
    ASSERT_NE(GetCurrentDirectoryA(sizeof previous, previous), 0u);
    // A name taken for a plain file would land in this temporary folder, which is where the Exists
    // check looks.
    ASSERT_TRUE(SetCurrentDirectoryA(dir.Path().c_str()));
    for (const char* name : {"COM12", "com12", "LPT12", "lPt12"}) {
        rq::SendBeep(name);
        EXPECT_EQ(Hex(port.Take()), "1B 07") << name;
        EXPECT_FALSE(rq::test::Exists(dir / name)) << name << " became a file";
    }
    // Windows does not remove a folder that is still a process's working folder, so the test steps
    // out of it first.
    SetCurrentDirectoryA(previous);
}

TEST_F(SerialPortTest, PortInUseIsAccessDenied)
{
    if (rq::test::RunningUnderWine())
        GTEST_SKIP() << "Wine lets two programs open one COM port, so a port in use cannot be shown here";
    // Share mode 0 makes this handle exclusive: while it is open, a second open gets error 5.
    const HANDLE holder =
        CreateFileA("COM1", GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);
    try {
        rq::SendBeep("COM1");
        ADD_FAILURE() << "the port in use was opened";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 5);
        EXPECT_EQ(error.Message(), "File access denied");
    }
    CloseHandle(holder);
}

class SerialCommandTest : public SerialPortTest, public ::testing::WithParamInterface<Command> {};

TEST_P(SerialCommandTest, Com1GetsExactlyTheByteStream)
{
    GetParam().action("COM1");
    EXPECT_EQ(Hex(port.Take()), GetParam().bytes);
    // The repeat must give the same bytes and no more, so nothing may be left over from the first
    // run.
    GetParam().action("COM1");
    EXPECT_EQ(Hex(port.Take()), GetParam().bytes) << "the second click";
}

// The command's name becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Commands, SerialCommandTest, ::testing::ValuesIn(commands),
                         [](const auto& instance) { return std::string(instance.param.name); });

TEST_F(SerialPortTest, StatementsBeforeAFailureHaveGoneOut)
{
    rq::test::ExpectActionStopsAtTheFirstFailingStatement("COM1", port);
}

TEST_F(SerialPortTest, ReceiptArrivesStatementByStatement)
{
    // The sequence lives outside the fixture; a fixed start keeps the expected bytes independent
    // of tests that ran earlier.
    rq::ReceiptCooSequence().seed = 0;
    rq::test::ExpectReceiptStatementByStatement("COM1", port);
}

}  // namespace

// The exchange that asks the printer, and the line settings an action asks
// for, on the targets POSIX systems have here: pseudo-terminals whose other
// end answers as the test says, /dev/null, files, a listener on the loopback.

#include <chrono>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "answering_terminal.h"
#include "channel_test.h"
#include "loopback_peer.h"
#include "port/error_codes.h"
#include "port/in_out_error.h"
#include "port/port_exchange.h"
#include "targets.h"

namespace {

using rq::LineRequest;
using rq::LineSetting;
using rq::PendingError;
using rq::PortChannel;
using rq::PortExchange;
using rq::test::AnsweringTerminal;
using rq::test::Hex;
using rq::test::SettingsOf;

using ExchangeTest = rq::test::ChannelTest;
using namespace std::chrono_literals;

const unsigned char requestOne[] = {0x10, 0x04, 0x01};
const unsigned char requestTwo[] = {0x10, 0x04, 0x02};

// The answer to one request, as the exchange takes it.
std::string Asked(PortExchange& exchange, const unsigned char (&request)[3], std::chrono::milliseconds wait = 2s)
{
    exchange.Ask(request, sizeof request);
    unsigned char answer[8];
    const std::size_t count = exchange.Receive(answer, sizeof answer, wait);
    return std::string(reinterpret_cast<const char*>(answer), count);
}

// The line's own processing would turn the answer 0D into 0A, echo it back
// to the printer and hold it for a line end; the exchange hears the bytes as
// they come, and the line is as it was once closed, every byte of it.
TEST_F(ExchangeTest, SerialLineHearsTheAnswersAsSentAndIsPutBackExactly)
{
    AnsweringTerminal printer({"\x0D", "\x12"});
    const termios before = SettingsOf(printer.TerminalSide());
    ASSERT_NE(before.c_lflag & ICANON, 0u) << "the terminal should start with its line editing on";

    PortExchange exchange;
    EXPECT_EQ(exchange.Open(printer.DeviceName()), PortExchange::Refusal::None);
    ASSERT_EQ(PendingError(), 0);
    EXPECT_EQ(Hex(Asked(exchange, requestOne)), "0D");
    EXPECT_EQ(Hex(Asked(exchange, requestTwo)), "12");
    exchange.Close();
    ASSERT_EQ(PendingError(), 0);

    printer.Stop();
    EXPECT_EQ(Hex(printer.Received()), "10 04 01 10 04 02") << "an answer was echoed back, or a request changed";
    EXPECT_TRUE(rq::test::SameBytes(SettingsOf(printer.TerminalSide()), before));
}

// What came before a question is no answer to it.
TEST_F(ExchangeTest, AnswerIsWhatCameAfterTheQuestion)
{
    AnsweringTerminal printer({"\x16"});
    PortExchange exchange;
    exchange.Open(printer.DeviceName());
    ASSERT_EQ(PendingError(), 0);
    printer.Say("\x41\x42");
    EXPECT_EQ(Hex(Asked(exchange, requestOne)), "16");
    exchange.Close();
}

TEST_F(ExchangeTest, NoAnswerInTimeIsNothingAndNoFailure)
{
    AnsweringTerminal printer({});
    PortExchange exchange;
    exchange.Open(printer.DeviceName());
    ASSERT_EQ(PendingError(), 0);
    EXPECT_EQ(Asked(exchange, requestOne, 20ms), "");
    EXPECT_EQ(PendingError(), 0);
    exchange.Close();
}

// A device that is no line is read as it is: /dev/null has nothing to say,
// at once.
TEST_F(ExchangeTest, DeviceWithNothingToSayAnswersNothing)
{
    PortExchange exchange;
    EXPECT_EQ(exchange.Open("/dev/null"), PortExchange::Refusal::None);
    ASSERT_EQ(PendingError(), 0);
    EXPECT_EQ(Asked(exchange, requestOne, 10s), "");
    exchange.Close();
    EXPECT_EQ(PendingError(), 0);
}

// Nothing that could be a file is opened: neither made, nor emptied, nor
// read.
TEST_F(ExchangeTest, FileAndStandardOutputAreRefusedUntouched)
{
    const std::string kept = dir / "kept.bin";
    rq::test::WriteFile(kept, "before");
    struct stat info{};
    ASSERT_EQ(stat(kept.c_str(), &info), 0);
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const struct {
        std::string name;
        PortExchange::Refusal refusal;
    } cases[] = {
        {kept, PortExchange::Refusal::File},
        {dir / "missing.bin", PortExchange::Refusal::File},
        {fifo, PortExchange::Refusal::File},
        {"", PortExchange::Refusal::StandardOutput},
    };
    for (const auto& c : cases) {
        PortExchange exchange;
        EXPECT_EQ(exchange.Open(c.name), c.refusal) << c.name;
        EXPECT_FALSE(exchange.IsOpen()) << c.name;
        EXPECT_EQ(PendingError(), 0) << c.name;
    }
    EXPECT_EQ(rq::test::ReadFile(kept), "before");
    struct stat after{};
    ASSERT_EQ(stat(kept.c_str(), &after), 0);
    EXPECT_EQ(after.st_mtim.tv_nsec, info.st_mtim.tv_nsec);
    EXPECT_FALSE(rq::test::Exists(dir / "missing.bin"));
}

TEST_F(ExchangeTest, MissingDeviceFailsAsTheActionsDo)
{
    PortExchange exchange;
    EXPECT_EQ(exchange.Open("/dev/rq4700-no-such-port"), PortExchange::Refusal::None);
    EXPECT_FALSE(exchange.IsOpen());
    EXPECT_EQ(PendingError(), 2);
    PendingError() = 0;
}

// The printer on the network answers on the same connection.
TEST_F(ExchangeTest, NetworkPrinterAnswersOnTheConnection)
{
    rq::test::LoopbackPeer peer([](rq::test::PeerConnection& connection) {
        connection.ReadAtLeast(3);
        connection.Send("\x12");
        rq::test::ReadToEnd(connection);
    });
    PortExchange exchange;
    EXPECT_EQ(exchange.Open(peer.Name()), PortExchange::Refusal::None);
    ASSERT_EQ(PendingError(), 0);
    EXPECT_EQ(Hex(Asked(exchange, requestOne)), "12");
    exchange.Close();
    EXPECT_EQ(PendingError(), 0);
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), "10 04 01");
}

LineRequest Request(unsigned long speed, LineRequest::Parity parity = LineRequest::Parity::AsItIs)
{
    LineRequest line;
    line.speed = speed;
    line.parity = parity;
    return line;
}

// During the exchange the line has the speed, stop bits and flow control
// asked; afterwards it is as it was, every byte.
TEST_F(ExchangeTest, LineHasWhatWasAskedDuringTheExchangeOnly)
{
    AnsweringTerminal printer({"\x12"});
    const termios before = SettingsOf(printer.TerminalSide());
    LineRequest line = Request(19200);
    line.stopBits = 2;
    line.flow = LineRequest::Flow::RtsCts;
    PortExchange exchange;
    exchange.AskLine(line);
    exchange.Open(printer.DeviceName());
    ASSERT_EQ(PendingError(), 0);
    EXPECT_TRUE(exchange.LineApplied());
    EXPECT_EQ(Hex(Asked(exchange, requestOne)), "12");
    exchange.Close();
    ASSERT_EQ(PendingError(), 0);

    printer.Stop();
    const std::vector<termios> during = printer.SettingsAtRequests();
    ASSERT_EQ(during.size(), 1u);
    EXPECT_EQ(cfgetospeed(&during[0]), B19200);
    EXPECT_NE(during[0].c_cflag & CSTOPB, 0u);
    EXPECT_NE(during[0].c_cflag & CRTSCTS, 0u);
    EXPECT_TRUE(rq::test::SameBytes(SettingsOf(printer.TerminalSide()), before));
}

// A pseudo-terminal keeps eight bits and no parity whatever it is told: the
// setting it refuses is named, and the line is put back.
TEST_F(ExchangeTest, SettingTheLineRefusesFailsWithItsName)
{
    const struct {
        LineRequest line;
        LineSetting refused;
    } cases[] = {
        {Request(0, LineRequest::Parity::Even), LineSetting::Parity},
        {Request(9600, LineRequest::Parity::Odd), LineSetting::Parity},
        {[] {
             LineRequest line;
             line.dataBits = 7;
             return line;
         }(),
         LineSetting::DataBits},
    };
    for (const auto& c : cases) {
        rq::test::PseudoTerminal terminal;
        const termios before = SettingsOf(terminal.TerminalSide());
        PortChannel channel;
        channel.AskLine(c.line);
        channel.Open(terminal.DeviceName());
        EXPECT_FALSE(channel.IsOpen());
        try {
            rq::Check();
            ADD_FAILURE() << "no failure";
        } catch (const rq::EInOutError& error) {
            EXPECT_EQ(error.ErrorCode(), rq::code::InvalidParameter);
            ASSERT_NE(error.Failure(), nullptr);
            EXPECT_EQ(error.Failure()->said.lineRefused, c.refused);
        }
        EXPECT_TRUE(rq::test::SameBytes(SettingsOf(terminal.TerminalSide()), before));
        EXPECT_EQ(Hex(terminal.Take()), "") << "a refused line got bytes";
    }
}

// An action's line is set while it writes and put back at Close; a port
// that is no line takes nothing, and says so.
TEST_F(ExchangeTest, ActionSetsTheLineForItselfAndAFileTakesNothing)
{
    rq::test::PseudoTerminal terminal;
    const termios before = SettingsOf(terminal.TerminalSide());
    PortChannel channel;
    channel.AskLine(Request(115200, LineRequest::Parity::None));
    channel.Open(terminal.DeviceName());
    ASSERT_EQ(PendingError(), 0);
    EXPECT_TRUE(channel.LineApplied());
    const termios during = SettingsOf(terminal.TerminalSide());
    EXPECT_EQ(cfgetospeed(&during), B115200);
    channel.WriteText("\x1B\x07");
    channel.EndStatement();
    channel.Close();
    ASSERT_EQ(PendingError(), 0);
    EXPECT_EQ(Hex(terminal.Take()), "1B 07");
    EXPECT_TRUE(rq::test::SameBytes(SettingsOf(terminal.TerminalSide()), before));

    channel.Open(dir / "port.bin");
    ASSERT_EQ(PendingError(), 0);
    EXPECT_FALSE(channel.LineApplied());
    channel.Close();
    ASSERT_EQ(PendingError(), 0);
}

}  // namespace

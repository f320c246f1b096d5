// The actions on a network port, through real sockets on the loopback: a
// listener of the test's own plays the printer. The same cases on both
// systems.

#include <string>

#include <gtest/gtest.h>

#include "command_cases.h"
#include "loopback_peer.h"
#include "network_fixture.h"
#include "port/in_out_error.h"
#include "printer/port_action.h"
#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "targets.h"

namespace {

using rq::test::Command;
using rq::test::Hex;
using rq::test::LoopbackPeer;
using rq::test::PeerConnection;

#ifdef __linux__
// The cut is three lines and the cut itself; every other command one statement.
int StatementsOf(const Command& command) { return std::string(command.name) == "SendCut" ? 4 : 1; }
#endif

class NetworkCommandTest : public rq::test::NetworkTestWithParam<Command> {};

TEST_P(NetworkCommandTest, PrinterGetsExactlyTheByteStream)
{
    LoopbackPeer peer(rq::test::ReadToEnd);
    GetParam().action(peer.Name());
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), GetParam().bytes);
    EXPECT_EQ(rq::CurrentPortName(), peer.Name());
#ifdef __linux__
    EXPECT_EQ(peer.DataSegmentsIn(), StatementsOf(GetParam())) << "one send per statement";
#endif
}

INSTANTIATE_TEST_SUITE_P(Commands, NetworkCommandTest, ::testing::ValuesIn(rq::test::commands),
                         [](const auto& instance) { return std::string(instance.param.name); });

class NetworkReceiptTest : public rq::test::NetworkTest {
protected:
    void SetUp() override
    {
        rq::ReceiptCooSequence().seed = 0;
        NetworkTest::SetUp();
    }
};

TEST_F(NetworkReceiptTest, PrinterGetsTheWholeReceiptInItsStatements)
{
    LoopbackPeer peer(rq::test::ReadToEnd);
    rq::PrintTestReceipt(peer.Name(), rq::test::FixedClock());
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), Hex(rq::test::wholeReceipt));
#ifdef __linux__
    EXPECT_EQ(peer.DataSegmentsIn(), 23) << "one send per statement";
#endif
}

// The clock is read once statements 1 to 13 are out: the printer takes
// them and resets the connection meanwhile, and statement 14 fails.
TEST_F(NetworkReceiptTest, PrinterThatResetsMidReceiptStopsIt)
{
    const std::string first13 = rq::test::Statements(0, rq::test::statement14);
    LoopbackPeer peer([&first13](PeerConnection& connection) {
        connection.ReadAtLeast(first13.size());
        connection.Reset();
    });
    const rq::ReceiptClock clock{[&peer] { peer.Join(); return std::string("14:05:09"); },
                                 [] { return std::string("22/12/2026"); }};
    try {
        rq::PrintTestReceipt(peer.Name(), clock);
        FAIL() << "no error";
    } catch (const rq::EInOutError& error) {
        EXPECT_EQ(error.ErrorCode(), 10054);
        EXPECT_EQ(error.Message(), "I/O error 10054");
    }
    EXPECT_EQ(Hex(peer.Received()), Hex(first13));
}

}  // namespace

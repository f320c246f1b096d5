// The actions on a print queue of the tests' own print service: the bytes
// the printer behind the raw queue receives, and each job named after its
// action. The same cases on both systems.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "channel_test.h"
#include "command_cases.h"
#include "loopback_peer.h"
#include "port/print_queue.h"
#include "print_service.h"
#include "printer/port_action.h"
#include "printer/test_receipt.h"
#include "receipt_cases.h"
#include "targets.h"

namespace rq::test {
namespace {

// The job titles of a program that names itself so, as a queue's list
// shows them.
const std::map<std::string, std::string> titles = {
    {"SendBeep", "programa: Bipe"},
    {"SendFeed", "programa: Avanço de linha"},
    {"SendCut", "programa: Guilhotina"},
    {"SendDrawerPulse", "programa: Gaveta"},
    {"SendSelfTest", "programa: Autoteste"},
    {"PrintTestReceipt", "programa: Recibo de teste"},
};

class QueueActionTest : public ChannelTestWithParam<Command> {
protected:
    static void SetUpTestSuite() { ListPrintQueues(); }
    void SetUp() override
    {
        ChannelTestWithParam<Command>::SetUp();
        SetActionProgram("programa");
    }
    void TearDown() override
    {
        SetActionProgram("");
        ChannelTestWithParam<Command>::TearDown();
    }
};

TEST_P(QueueActionTest, PrinterGetsExactlyTheBytesInAJobNamedAfterTheAction)
{
    const std::string& title = titles.at(GetParam().name);
    const std::size_t before = RecordedJobs(title).size();
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    GetParam().action("printer:rq4700");
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), GetParam().bytes);
    EXPECT_EQ(LastActionByteCount(), (GetParam().bytes.size() + 1) / 3);
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed);
}

INSTANTIATE_TEST_SUITE_P(Commands, QueueActionTest, ::testing::ValuesIn(commands),
                         [](const auto& instance) { return instance.param.name; });

class QueueReceiptTest : public QueueActionTest {
protected:
    void SetUp() override
    {
        ReceiptCooSequence().seed = 0;
        QueueActionTest::SetUp();
    }
};

TEST_F(QueueReceiptTest, PrinterGetsTheWholeReceipt)
{
    const std::string& title = titles.at("PrintTestReceipt");
    const std::size_t before = RecordedJobs(title).size();
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    PrintTestReceipt("printer:rq4700", FixedClock());
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), Hex(wholeReceipt));
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed);
}

TEST(ActionJobTitleTest, ProgramThenAction)
{
    SetActionProgram("rq4700-teste");
    EXPECT_EQ(ActionJobTitle("Guilhotina"), "rq4700-teste: Guilhotina");
    EXPECT_EQ(ActionJobTitle(""), "rq4700-teste");
    SetActionProgram("");
    EXPECT_EQ(ActionJobTitle("Guilhotina"), "Guilhotina");
}

}  // namespace
}  // namespace rq::test

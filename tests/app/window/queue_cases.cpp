// A print queue of the tests' own print service named in the port field,
// on every window: each button's bytes reach the printer behind the raw
// queue in a job named after the program and the button's action, the
// error box of a queue that is not there lists those that are, the field's
// tooltip says where the queue prints and the port list shows the queues.

#include <map>
#include <string>
#include <vector>

#include "first_receipt.h"
#include "loopback_peer.h"
#include "port/print_queue.h"
#include "print_service.h"
#include "printer/port_action.h"
#include "tool_commands.h"
#include "window_fixture.h"

namespace rq::test {
namespace {

// The window's jobs, as the program names itself at start.
const std::map<std::string, std::string> titles = {
    {"Button1", "rq4700-teste: Recibo de teste"}, {"Button2", "rq4700-teste: Bipe"},
    {"Button3", "rq4700-teste: Avanço de linha"}, {"Button4", "rq4700-teste: Guilhotina"},
    {"Button5", "rq4700-teste: Gaveta"},         {"Button6", "rq4700-teste: Autoteste"},
};

class QueueWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        SetActionProgram("rq4700-teste");
        WindowTest::SetUp();
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SetActionProgram("");
    }

    // What the printer behind the test queue received from a click on
    // button, once the job it made has ended.
    std::string ClickOnTheTestQueue(const std::string& button)
    {
        const std::string& title = titles.at(button);
        const std::size_t before = RecordedJobs(title).size();
        LoopbackPeer peer(ReadToEnd);
        if (!PointTestQueueAt(peer.Port()))
            return "(lpadmin failed)";
        window.SetField("printer:rq4700");
        const auto box = window.WatchForBox();
        window.Click(button);
        peer.Join();
        EXPECT_EQ(box->Seen(), "no box");
        EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed) << title;
        return peer.Received();
    }
};

class QueueButtonTest : public QueueWindowTest, public ::testing::WithParamInterface<CommandButton> {};

TEST_P(QueueButtonTest, PrinterGetsExactlyItsBytesInAJobNamedAfterIt)
{
    EXPECT_EQ(Hex(ClickOnTheTestQueue(GetParam().name)), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Buttons, QueueButtonTest, ::testing::ValuesIn(CommandButtons()));

TEST_F(QueueWindowTest, ReceiptButtonPrintsTheFirstReceiptThere)
{
    const std::string received = ClickOnTheTestQueue("Button1");
    EXPECT_TRUE(IsFirstReceipt(received)) << Hex(received);
}

TEST_F(QueueWindowTest, QueueThatIsNotThereListsThoseThatAre)
{
    window.SetField("printer:rq4700-nenhuma");
    const auto box = window.WatchForBox();
    window.Click(ToolCommandNamed("Feed").button);
    const std::string seen = box->Seen();
    EXPECT_EQ(seen.substr(0, seen.find('|')), "I/O error 1801.");
    const std::string present = "\n" + std::string(testQueuesFound) + "\n" + noSuchQueueCheck;
    EXPECT_NE(seen.find("|Fila de impressão rq4700-nenhuma, do "), std::string::npos) << seen;
    EXPECT_EQ(seen.substr(seen.size() - present.size()), present) << seen;
}

TEST_F(QueueWindowTest, TooltipSaysWhereTheQueuePrints)
{
    window.SetField("printer:rq4700-parada");
    EXPECT_EQ(window.ToolTip(),
              "printer:rq4700-parada\nfila de impressão rq4700-parada, imprime em " +
                  std::string(stoppedQueuePrintsTo));
}

TEST_F(QueueWindowTest, PortListEndsWithTheQueues)
{
    window.SetField("");
    window.ClickField(4);
    window.Press(Key::Down);
    ASSERT_TRUE(window.PortListOpen());
    const std::vector<std::string> lines = window.PortListLines();
    window.Press(Key::Escape);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[lines.size() - 3], "printer:rq4700 - RQ-4700 de teste (pronta, padrão)");
    EXPECT_EQ(lines.back().rfind("printer:rq4700-recusa - RQ-4700 que recusa (", 0), 0u) << lines.back();
}

}  // namespace
}  // namespace rq::test

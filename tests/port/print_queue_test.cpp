// The channel on a print queue of the tests' own print service (a cupsd
// with raw queues; under Wine, Wine's spooler handing jobs to it): the bytes
// as the printer behind the queue receives them, the job the service
// records, and each way a queue refuses. The same cases on both systems,
// with what Wine's spooler cannot show said where it differs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "channel_test.h"
#include "loopback_peer.h"
#include "port/error_codes.h"
#include "port/in_out_error.h"
#include "port/port_channel.h"
#include "port/print_queue.h"
#include "print_service.h"
#include "targets.h"

namespace rq::test {
namespace {

// The queues' first use loads and starts the service's library, which keeps
// what it opened for the rest of the run: that is no descriptor a case
// leaked.
class PrintQueueTest : public ChannelTest {
protected:
    static void SetUpTestSuite() { ListPrintQueues(); }
};

struct Failure {
    int code = 0;
    PortStep step = PortStep::Open;
    QueueSaid said;
};

// Opens name, sends one statement and closes, as an action does; what
// failed, if anything.
Failure Send(const std::string& name, const std::string& title)
{
    PortChannel channel;
    try {
        channel.Open(name, title);
        Check();
        channel.WriteByte(0x1B);
        channel.WriteByte(0x07);
        channel.EndStatement();
        Check();
        channel.Close();
        Check();
    } catch (const EInOutError& error) {
        Failure failure;
        failure.code = error.ErrorCode();
        if (error.Failure()) {
            failure.step = error.Failure()->step;
            failure.said = error.Failure()->said.queue;
        }
        return failure;
    }
    return {};
}

TEST_F(PrintQueueTest, StatementsReachThePrinterExactlyAsOneRawJobNamedAsAsked)
{
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    const std::string title = "port_tests: Guilhotina";
    const std::size_t before = RecordedJobs(title).size();
    PortChannel channel;
    channel.Open("printer:rq4700", title);
    ASSERT_EQ(PendingError(), 0);
    EXPECT_TRUE(channel.FlushesAtStatementEnd()) << "each statement one write into the job";
    const std::vector<std::string> statements = {"\n\r\n", "\n\r\n", "\n\r\n", std::string("\x1D\x56\x00", 3)};
    for (const std::string& statement : statements) {
        channel.WriteText(statement);
        channel.EndStatement();
        ASSERT_EQ(PendingError(), 0);
    }
    channel.Close();
    ASSERT_EQ(PendingError(), 0);
    EXPECT_EQ(channel.BytesWritten(), 12u);
    peer.Join();
    EXPECT_EQ(Hex(peer.Received()), "0A 0D 0A 0A 0D 0A 0A 0D 0A 1D 56 00");

    const RecordedJob job = JobEndedAfter(title, before);
    EXPECT_EQ(job.queue, "rq4700");
    EXPECT_EQ(job.state, RecordedJob::Completed);
#ifndef _WIN32  // Wine hands the spooled file to CUPS with no format: a raw queue takes it as it is
    EXPECT_EQ(job.format, "application/vnd.cups-raw");
#endif
}

TEST_F(PrintQueueTest, PrinterInAnyLetterCaseAndTheQueueAsTheServiceMatchesIt)
{
    for (const char* name : {"PRINTER:rq4700", "Printer:RQ4700"}) {
        SCOPED_TRACE(name);
        LoopbackPeer peer(ReadToEnd);
        ASSERT_TRUE(PointTestQueueAt(peer.Port()));
        EXPECT_EQ(Send(name, "port_tests: Bipe").code, 0);
        peer.Join();
        EXPECT_EQ(Hex(peer.Received()), "1B 07");
    }
}

// A job with nothing written is cancelled rather than handed over (CUPS:
// Cancel-Job; the spooler: AbortPrinter). Wine's spooler may still hand it
// to CUPS, empty: there the case runs on the stopped queue, which Wine does
// not see as stopped and where such a job only waits, and only the channel
// is checked.
TEST_F(PrintQueueTest, NothingWrittenIsNoJobPrinted)
{
    const std::string title = "port_tests: nada";
#ifdef _WIN32
    const std::string queue = "printer:rq4700-parada";
#else
    const std::string queue = "printer:rq4700";
    const std::size_t before = RecordedJobs(title).size();
#endif
    PortChannel channel;
    channel.Open(queue, title);
    ASSERT_EQ(PendingError(), 0);
    channel.Close();
    EXPECT_EQ(PendingError(), 0);
#ifndef _WIN32
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Cancelled);
#endif
}

TEST_F(PrintQueueTest, QueueOfNoSuchNameIs1801AndNoJob)
{
    const Failure failure = Send("printer:rq4700-nenhuma", "port_tests: nenhuma");
    EXPECT_EQ(failure.code, code::InvalidPrinterName);
    EXPECT_EQ(failure.step, PortStep::Open);
    EXPECT_TRUE(RecordedJobs("port_tests: nenhuma").empty());
}

// Wine reports no printer of CUPS as paused: there the job is taken, and
// waits in the stopped queue (the Windows rule is the spooler's state,
// checked in PrinterStateTest).
TEST_F(PrintQueueTest, StoppedQueueIs1906AtTheOpenWithItsStateAndNoJob)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine shows no CUPS queue as paused";
#endif
    const Failure failure = Send("printer:rq4700-parada", "port_tests: parada");
    EXPECT_EQ(failure.code, code::InvalidPrinterState);
    EXPECT_EQ(failure.step, PortStep::Open);
    EXPECT_TRUE(failure.said.stateKnown);
    EXPECT_TRUE(failure.said.state.stopped);
    EXPECT_TRUE(failure.said.state.accepting);
    EXPECT_EQ(failure.said.service, PrintServiceFolder() + "/cups.sock");
    EXPECT_TRUE(RecordedJobs("port_tests: parada").empty());
}

// Windows has no queue that refuses jobs. Wine's spooler takes the job,
// and CUPS refuses it when Wine hands it over: what Wine then reports is its
// own (nothing at all, or 6 at the end), so only the job is checked there.
TEST_F(PrintQueueTest, QueueTakingNoJobsIsRefused)
{
    [[maybe_unused]] const Failure failure = Send("printer:rq4700-recusa", "port_tests: recusa");
#ifndef _WIN32
    EXPECT_EQ(failure.code, code::PrinterDeleted);
    EXPECT_EQ(failure.step, PortStep::Open);
    EXPECT_TRUE(failure.said.stateKnown);
    EXPECT_FALSE(failure.said.state.accepting);
#endif
    EXPECT_TRUE(RecordedJobs("port_tests: recusa").empty());
}

TEST_F(PrintQueueTest, MalformedQueueNameIs3AndReachesNothing)
{
    for (const char* name : {"printer:", "PRINTER:", "printer:rq4700\t", "printer:rq\n4700"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Send(name, "port_tests: malformado").code, code::PathNotFound);
    }
}

TEST_F(PrintQueueTest, ListHasEveryQueueWithItsStateAndTheDefault)
{
    const PrintQueueList list = ListPrintQueues();
    ASSERT_EQ(list.error, 0);
    std::vector<std::string> names;
    for (const PrintQueue& queue : list.queues)
        names.push_back(queue.name + (queue.isDefault ? " (default)" : ""));
    EXPECT_EQ(names, (std::vector<std::string>{"rq4700 (default)", "rq4700-parada", "rq4700-recusa"}));
    ASSERT_EQ(list.queues.size(), 3u);
    const PrintQueue& stopped = list.queues[1];
    EXPECT_EQ(stopped.description, "RQ-4700 parada");
#ifdef _WIN32  // Wine's printers print to its own port for each CUPS queue, and report no state
    EXPECT_EQ(stopped.printsTo, "CUPS:rq4700-parada");
#else
    EXPECT_EQ(stopped.printsTo, "socket://127.0.0.1:9");
    EXPECT_TRUE(stopped.state.stopped);
    EXPECT_TRUE(list.queues[1].state.accepting);
    EXPECT_FALSE(list.queues[2].state.accepting);
    EXPECT_FALSE(list.queues[2].state.stopped);
#endif
}

TEST_F(PrintQueueTest, OneQueueIsFoundByItsNameAsTheServiceMatchesIt)
{
    PrintQueue queue;
    ASSERT_EQ(FindPrintQueue("RQ4700-PARADA", queue), 0);
    EXPECT_EQ(queue.name, "rq4700-parada");
    EXPECT_EQ(queue.description, "RQ-4700 parada");
    EXPECT_FALSE(queue.isDefault);
    EXPECT_EQ(FindPrintQueue("rq4700-nenhuma", queue), code::InvalidPrinterName);
}

// A device's user and password are nobody's to see: the port list and the
// tooltip show where the queue prints without them.
TEST_F(PrintQueueTest, PrintsToIsTheDeviceWithoutItsUserAndPassword)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine's printers print to a port of its own, CUPS:NAME";
#endif
    ASSERT_EQ(RunCupsProgram("lpadmin", {"-p", testQueue, "-v", "ipp://loja:segredo@127.0.0.1:9/printers/caixa"}), 0);
    PrintQueue queue;
    ASSERT_EQ(FindPrintQueue(testQueue, queue), 0);
    EXPECT_EQ(queue.printsTo, "ipp://127.0.0.1:9/printers/caixa");
    bool listed = false;
    for (const PrintQueue& present : ListPrintQueues().queues) {
        if (present.name == testQueue) {
            listed = true;
            EXPECT_EQ(present.printsTo, "ipp://127.0.0.1:9/printers/caixa");
        }
    }
    EXPECT_TRUE(listed);
    EXPECT_TRUE(PointTestQueueAt(9));
}

// With no print service at all: no cupsd (1722, and where it was asked),
// or under Wine no printer from it (1801).
TEST_F(PrintQueueTest, WithoutThePrintServiceAQueueIsNotReached)
{
    if (!WithoutPrintService())
        GTEST_SKIP() << "runs with no print service";
    const Failure failure = Send("printer:rq4700", "port_tests: sem serviço");
#ifdef _WIN32
    EXPECT_EQ(failure.code, code::InvalidPrinterName);
    EXPECT_EQ(ListPrintQueues().queues.size(), 0u);
#else
    EXPECT_EQ(failure.code, code::SpoolerUnavailable);
    EXPECT_EQ(failure.said.service, PrintServiceFolder() + "/cups.sock.absent");
    EXPECT_EQ(ListPrintQueues().error, code::SpoolerUnavailable);
#endif
    EXPECT_EQ(failure.step, PortStep::Open);
}

}  // namespace
}  // namespace rq::test

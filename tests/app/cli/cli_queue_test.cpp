// rq4700-enviar on a print queue of the tests' own print service, as a
// technician runs it: the bytes the printer behind the raw queue receives,
// the job named after the program and the action, and the first line of
// each failure. The same cases on both systems, with what Wine's spooler
// cannot show said where it differs.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "loopback_peer.h"
#include "print_service.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

const std::map<std::string, std::string> titles = {
    {"Beep", "rq4700-enviar: Bipe"},     {"Feed", "rq4700-enviar: Avanço de linha"},
    {"Cut", "rq4700-enviar: Guilhotina"}, {"DrawerPulse", "rq4700-enviar: Gaveta"},
    {"SelfTest", "rq4700-enviar: Autoteste"},
};

std::string FirstLine(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

class QueueWordTest : public CliTestWithParam<WordCase> {};

TEST_P(QueueWordTest, QueueGetsExactlyTheActionsBytesInAJobOfTheProgram)
{
    const std::string& title = titles.at(GetParam().command);
    const std::size_t before = RecordedJobs(title).size();
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    const ProgramResult result = Run({"--porta", "printer:rq4700", GetParam().word});
    peer.Join();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(peer.Received()), HexOf(GetParam().command));
    EXPECT_EQ(result.output, Sent(GetParam().description, CountOf(GetParam().command), "printer:rq4700"));
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed);
}

INSTANTIATE_TEST_SUITE_P(Words, QueueWordTest, ::testing::ValuesIn(singleCommandWords), WordCaseName);

TEST_F(CliTest, QueueGetsTheReceiptInAJobOfTheProgram)
{
    const std::string title = "rq4700-enviar: Recibo de teste";
    const std::size_t before = RecordedJobs(title).size();
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    const ProgramResult result = Run({"--porta", "PRINTER:rq4700", "recibo"});
    peer.Join();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(peer.Received()), Hex(ExpectedReceipt(peer.Received())));
    EXPECT_EQ(result.output, Sent("recibo de teste", peer.Received().size(), "PRINTER:rq4700"));
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed);
}

TEST_F(CliTest, EachQueueThatRefusesSaysItsCodeAndEndsWith1)
{
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"printer:rq4700-nenhuma", "rq4700-enviar: printer:rq4700-nenhuma: I/O error 1801. (1801)\n"},
        {"printer:", "rq4700-enviar: printer:: Invalid filename. (3)\n"},
#ifndef _WIN32  // Wine shows no CUPS queue as paused, nor one that refuses jobs (its spooler fails at the end)
        {"printer:rq4700-parada", "rq4700-enviar: printer:rq4700-parada: I/O error 1906. (1906)\n"},
        {"printer:rq4700-recusa", "rq4700-enviar: printer:rq4700-recusa: I/O error 1905. (1905)\n"},
#endif
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run({"--porta", c.name, "gaveta"});
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_EQ(FirstLine(result.errors), c.line);
    }
}

// No cupsd at all: 1722, as the spooler not running on Windows; under
// Wine, which then lists no printer of CUPS, 1801.
TEST_F(CliTest, WithoutThePrintServiceAQueueIsNotReached)
{
    if (!WithoutPrintService())
        GTEST_SKIP() << "runs with no print service";
    const ProgramResult result = Run({"--porta", "printer:rq4700", "bipe"});
    EXPECT_EQ(result.status, 1);
#ifdef _WIN32
    EXPECT_EQ(FirstLine(result.errors), "rq4700-enviar: printer:rq4700: I/O error 1801. (1801)\n");
#else
    EXPECT_EQ(FirstLine(result.errors), "rq4700-enviar: printer:rq4700: I/O error 1722. (1722)\n");
#endif
}

}  // namespace
}  // namespace rq::test

// rq4700-enviar on a print queue of the tests' own print service, as a
// technician runs it: the bytes the printer behind the raw queue receives,
// the job named after the program and the action, and the first line of
// each failure. The same cases on both systems, with what Wine's spooler
// cannot show said where it differs.

#include <map>
#include <string>
#include <vector>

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

// Each refusal's first line and the box's detail lines beneath it.
TEST_F(CliTest, EachQueueThatRefusesSaysItsCodeAndEndsWith1)
{
    const struct {
        const char* name;
        std::string errors;
    } cases[] = {
        {"printer:rq4700-nenhuma", "rq4700-enviar: printer:rq4700-nenhuma: I/O error 1801. (1801)\n  " +
                                       QueueWhere("rq4700-nenhuma") + "\n  Não há fila com esse nome.\n  " +
                                       testQueuesFound + "\n  " + noSuchQueueCheck + "\n"},
        {"printer:", "rq4700-enviar: printer:: Invalid filename. (3)\n"
                     "  Nome de fila de impressão malformado: printer:.\n"
                     "  Falta o nome da fila depois de \"printer:\": printer:NOME, como o sistema a chama.\n"},
#ifndef _WIN32  // Wine shows no CUPS queue as paused, nor one that refuses jobs (its spooler fails at the end)
        {"printer:rq4700-parada", "rq4700-enviar: printer:rq4700-parada: I/O error 1906. (1906)\n  " +
                                      QueueWhere("rq4700-parada") +
                                      "\n  A fila está parada (cupsdisable): o trabalho só esperaria nela. Para "
                                      "liberá-la: cupsenable rq4700-parada.\n"},
        {"printer:rq4700-recusa", "rq4700-enviar: printer:rq4700-recusa: I/O error 1905. (1905)\n  " +
                                      QueueWhere("rq4700-recusa") +
                                      "\n  A fila não aceita trabalhos (cupsreject). Para que volte a aceitar: "
                                      "cupsaccept rq4700-recusa.\n"},
#endif
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run({"--porta", c.name, "gaveta"});
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_EQ(result.errors, c.errors);
    }
}

// The queues after the ports, as the window's list has them; in fields
// for scripts too. (The ports before them are this machine's.)
TEST_F(CliTest, QueuesAreListedAfterThePorts)
{
    for (const bool raw : {false, true}) {
        const ProgramResult result =
            Run(raw ? std::vector<std::string>{"--listar", "--bruto"} : std::vector<std::string>{"--listar"});
        EXPECT_EQ(result.status, 0) << raw;
        std::vector<std::string> lines;
        for (std::size_t start = 0; start < result.output.size();) {
            const std::size_t end = result.output.find('\n', start);
            lines.push_back(result.output.substr(start, end - start));
            start = end == std::string::npos ? end : end + 1;
        }
        std::vector<std::string> expected;
        for (const std::string& line : testQueueLines) {
            const std::size_t dash = line.find(" - ");
            expected.push_back(raw ? line.substr(0, dash) + "\t" + line.substr(dash + 3) + "\tescrita\t" : line);
        }
        ASSERT_GE(lines.size(), expected.size()) << result.output;
        EXPECT_EQ(std::vector<std::string>(lines.end() - expected.size(), lines.end()), expected) << result.output;
    }
}

// A queue takes jobs and answers nothing: estado is refused before anything
// is sent, and the action after it goes out.
TEST_F(CliTest, QueueStateIsRefusedAndNoJobIsSent)
{
    const std::string title = "rq4700-enviar: Bipe";
    const std::size_t before = RecordedJobs(title).size();
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    const ProgramResult result = Run({"--porta", "printer:rq4700", "--continuar", "estado", "bipe"});
    peer.Join();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, Sent("bipe", 2, "printer:rq4700"));
    EXPECT_EQ(result.errors,
              "rq4700-enviar: printer:rq4700: não é possível ler de uma fila de impressão: ela só recebe trabalhos (o "
              "estado é perguntado a uma porta serial, a uma impressora USB ou a uma impressora na rede) [estado]\n"
              "rq4700-enviar: 1 de 2 ações enviadas, 1 falhou\n");
    EXPECT_EQ(Hex(peer.Received()), HexOf("Beep"));
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed);
    EXPECT_EQ(RecordedJobs(title).size(), before + 1) << "one job, the beep's";
}

// A queue has no line: the line options are said not to apply, once, and
// the bytes go out as they would without them.
TEST_F(CliTest, QueueGetsTheBytesWhateverTheLineOptions)
{
    const std::string title = "rq4700-enviar: Gaveta";
    const std::size_t before = RecordedJobs(title).size();
    LoopbackPeer peer(ReadToEnd);
    ASSERT_TRUE(PointTestQueueAt(peer.Port()));
    const ProgramResult result =
        Run({"--porta", "printer:rq4700", "--velocidade", "9600", "--controle", "rtscts", "gaveta"});
    peer.Join();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, Sent("pulso da gaveta", CountOf("DrawerPulse"), "printer:rq4700"));
    EXPECT_EQ(result.errors, "rq4700-enviar: aviso: printer:rq4700 não é uma porta serial; --velocidade 9600 "
                             "--controle rtscts não se aplicam\n");
    EXPECT_EQ(Hex(peer.Received()), HexOf("DrawerPulse"));
    EXPECT_EQ(JobEndedAfter(title, before).state, RecordedJob::Completed);
}

// No cupsd at all: 1722, as the spooler not running on Windows; under
// Wine, which then lists no printer of CUPS, 1801. The list has no queue,
// and is no failure.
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
    const ProgramResult list = Run({"--listar", "--bruto"});
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.output.find("printer:"), std::string::npos) << list.output;
}

}  // namespace
}  // namespace rq::test

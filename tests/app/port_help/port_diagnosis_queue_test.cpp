// What the error box says beneath its first line when a print queue of the
// tests' own print service refuses, read from the real error with the real
// list of the ports present; the port list's lines for those queues, and
// the field's tooltip. The same on both systems, with what Wine's spooler
// cannot show said where it differs.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "beep_failure.h"
#include "port/print_queue.h"
#include "print_service.h"

namespace rq::test {
namespace {

std::string BeepFailure(const std::string& name) { return rq::test::BeepFailure(name, PresentPorts); }

TEST(PortDiagnosisQueue, QueueOfNoSuchNameListsTheQueuesPresent)
{
    EXPECT_EQ(BeepFailure("printer:rq4700-nenhuma"),
              "1801: " + QueueWhere("rq4700-nenhuma") + "\nNão há fila com esse nome.\n" + testQueuesFound + "\n" +
                  noSuchQueueCheck);
}

TEST(PortDiagnosisQueue, StoppedQueueSaysHowToStartItAgain)
{
#ifdef _WIN32
    GTEST_SKIP() << "Wine shows no CUPS queue as paused";
#endif
    EXPECT_EQ(BeepFailure("printer:rq4700-parada"),
              "1906: " + QueueWhere("rq4700-parada") +
                  "\nA fila está parada (cupsdisable): o trabalho só esperaria nela. Para liberá-la: "
                  "cupsenable rq4700-parada.");
}

TEST(PortDiagnosisQueue, QueueTakingNoJobsSaysHowToLetItTakeThemAgain)
{
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no queue that refuses jobs";
#endif
    EXPECT_EQ(BeepFailure("printer:rq4700-recusa"),
              "1905: " + QueueWhere("rq4700-recusa") +
                  "\nA fila não aceita trabalhos (cupsreject). Para que volte a aceitar: cupsaccept rq4700-recusa.");
}

TEST(PortDiagnosisQueue, WithoutThePrintServiceSaysHowToStartIt)
{
    if (!WithoutPrintService())
        GTEST_SKIP() << "runs with no print service";
#ifdef _WIN32
    EXPECT_EQ(BeepFailure("printer:rq4700"), "1801: " + QueueWhere("rq4700") +
                                                 "\nNão há fila com esse nome."
                                                 "\nNenhuma fila de impressão neste computador.\n" +
                                                 noSuchQueueCheck);
#else
    const std::string socket = PrintServiceFolder() + "/cups.sock.absent";
    EXPECT_EQ(BeepFailure("printer:rq4700"),
              "1722: Fila de impressão rq4700, do CUPS em " + socket + ".\nO CUPS não está em execução (nada atende em " +
                  socket + "): inicie-o com sudo systemctl start cups (sem systemd: sudo service cups start).");
#endif
}

TEST(PresentPortsQueues, TheListEndsWithTheQueuesTheirStateAndTheDefault)
{
    std::vector<std::string> lines;
    for (const PresentPort& port : PresentPorts()) {
        if (port.name.rfind("printer:", 0) == 0)
            lines.push_back(SuggestionLine(port));
    }
    EXPECT_EQ(lines, testQueueLines);
}

TEST(PortNameHintQueue, SaysWhereTheQueuePrints)
{
    EXPECT_EQ(PortNameHint(ReadPortName("printer:RQ4700-PARADA")),
              "printer:RQ4700-PARADA\nfila de impressão rq4700-parada, imprime em " +
                  std::string(stoppedQueuePrintsTo));
    EXPECT_EQ(PortNameHint(ReadPortName("printer:rq4700-nenhuma")),
              "printer:rq4700-nenhuma\nfila de impressão rq4700-nenhuma");
}

}  // namespace
}  // namespace rq::test

// rq4700-enviar on the targets only POSIX systems have here: pseudo-
// terminals, a file that may not grow, a FIFO that fills up.

#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "cli_cases.h"
#include "name_server.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

using namespace std::string_literals;

using CliPosixTest = CliTest;
class WordPosixTest : public CliTestWithParam<WordCase> {};

TEST_P(WordPosixTest, TerminalGetsExactlyTheActionsBytes)
{
    PseudoTerminal terminal;
    const ProgramResult result = Run({"--porta", terminal.DeviceName(), GetParam().word});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(terminal.Take()), HexOf(GetParam().command));
    EXPECT_EQ(result.output, Sent(GetParam().description, CountOf(GetParam().command), terminal.DeviceName()));
}

INSTANTIATE_TEST_SUITE_P(Words, WordPosixTest, ::testing::ValuesIn(singleCommandWords), WordCaseName);

TEST_F(CliPosixTest, TerminalGetsTheListInOrderAndTheReceiptWhole)
{
    PseudoTerminal terminal;
    const ProgramResult result = Run({"--porta", terminal.DeviceName(), "guilhotina", "bipe", "recibo", "gaveta"});
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::string received = terminal.Take();
    const std::string cut = "\x0A\x0D\x0A\x0A\x0D\x0A\x0A\x0D\x0A\x1D\x56"s + '\0';
    const std::string receipt = ExpectedReceipt(received);
    EXPECT_EQ(Hex(received), Hex(cut + "\x1B\x07" + receipt + "\x1B\x70\x00\x96\xFF"s));
    const std::string& port = terminal.DeviceName();
    EXPECT_EQ(result.output, Sent("corte do papel", 12, port) + Sent("bipe", 2, port) +
                                 Sent("recibo de teste", receipt.size(), port) + Sent("pulso da gaveta", 5, port));
}

TEST_F(CliPosixTest, NamesOtherThanTheFirstNinePortsGoAsTyped)
{
    const ProgramResult result = Run({"--porta", "COM10", "bipe"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(ReadFile(dir / "COM10"), "\x1B\x07");
    EXPECT_EQ(result.output, Sent("bipe", 2, "o arquivo ./COM10 (para a porta, use --porta /dev/ttyS9)"));
}

// A name server that never answers, from the copy of the program whose
// network time limit is short.
TEST_F(CliPosixTest, NameServerThatNeverAnswersIsSaid)
{
    const std::string answer = AnswerWithSilentNameServer(
        "", 30, [this] {
            ProgramStreams streams;
            streams.shortNetworkLimit = true;
            const ProgramResult result = Run({"--porta", silentServerName, "bipe"}, streams);
            return std::to_string(result.status) + "\n" + result.output + result.errors;
        });
    if (answer.rfind(noNamespace, 0) == 0)
        GTEST_SKIP() << answer;
    EXPECT_EQ(answer, "1\nrq4700-enviar: " + silentServerName + ": I/O error 11002. (11002)\n" +
                          IndentedLines(SilentServerDetail()));
}

TEST_F(CliPosixTest, StandardOutputThatFailsIsReportedOnStandardError)
{
    const ProgramResult result = Run({"--porta", "", "gaveta"}, OutputTo("/dev/full"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "rq4700-enviar: saída padrão: Disk full. (101)\n"
                             "  Nome vazio: a saída padrão do programa.\n"
                             "  Não há espaço no disco ou no sistema de arquivos, ou a cota do usuário acabou.\n"
                             "  Libere espaço ou escolha outro destino.\n");
}

// Standard output, a file that may grow to 5 bytes, is the port: two beeps
// fit, the third is cut short and fails, and so does every one after it.
ProgramStreams FiveBytes(const TempDir& dir)
{
    ProgramStreams streams = OutputTo(dir / "stdout.bin");
    streams.fileSizeLimit = 5;
    return streams;
}

const std::string twoBeeps = Sent("bipe", 2, "a saída padrão") + Sent("bipe", 2, "a saída padrão");

std::string TooLarge(int round)
{
    return "rq4700-enviar: saída padrão: I/O error 223. (223) [bipe, rodada " + std::to_string(round) + " de 5]\n"
           "  Nome vazio: a saída padrão do programa.\n"
           "  O arquivo passaria do limite de tamanho do processo (ulimit -f) ou do sistema de arquivos; o programa "
           "continua.\n"
           "  Aumente o limite (ulimit -f) ou escolha outro destino.\n";
}

TEST_F(CliPosixTest, RepeatStopsAtTheFirstFailure)
{
    const ProgramResult result = Run({"--porta", "", "--repetir", "5", "bipe"}, FiveBytes(dir));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, twoBeeps + TooLarge(3) +
                                 "rq4700-enviar: 2 de 5 ações enviadas, 1 falhou; parou na rodada 3 de 5\n");
    EXPECT_EQ(Hex(ReadFile(dir / "stdout.bin")), "1B 07 1B 07 1B");
}

TEST_F(CliPosixTest, RepeatGoesOnAfterFailuresWhenAskedAndCountsThem)
{
    const ProgramResult result = Run({"--porta", "", "--repetir", "5", "--continuar", "bipe"}, FiveBytes(dir));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors,
              twoBeeps + TooLarge(3) + TooLarge(4) + TooLarge(5) + "rq4700-enviar: 2 de 5 ações enviadas, 3 falharam\n");
}

// /dev/null is every program's: two soaks to it at once both go through,
// whichever opens it while the other has it open.
TEST_F(CliPosixTest, TwoSoaksToDevNullAtOnceBothSucceed)
{
    const std::vector<std::string> soak = {"--porta", "/dev/null", "--repetir", "300", "--quieto", "bipe"};
    ProgramResult other;
    std::thread alongside([&] { other = Run(soak); });
    const ProgramResult one = Run(soak);
    alongside.join();
    EXPECT_EQ(one.status, 0) << one.errors;
    EXPECT_EQ(other.status, 0) << other.errors;
}

TEST_F(CliPosixTest, ProgressLineOnlyWhenALongRunHasATerminal)
{
    // The first beep waits for room in a full FIFO, which the test makes
    // only after a second and a half; the run takes longer than a second.
    const std::string fifo = dir / "fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const int filler = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_GE(filler, 0);
    const std::string block(4096, 'f');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    while (write(filler, "f", 1) > 0) {
    }
    close(filler);

    PseudoTerminal terminal;
    ProgramStreams toTerminal;
    toTerminal.errorDevice = terminal.DeviceName();
    std::thread drain([reader] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        char chunk[4096];
        while (read(reader, chunk, sizeof chunk) > 0) {
        }
    });
    const ProgramResult slow = Run({"--porta", fifo, "--repetir", "2", "--quieto", "bipe"}, toTerminal);
    drain.join();
    close(reader);
    EXPECT_EQ(slow.status, 0);
    const std::string progress = "rodada 1 de 2: 1 de 2 ações enviadas, nenhuma falhou";
    EXPECT_EQ(terminal.Take(), "\r" + progress + "\r" + std::string(progress.size(), ' ') + "\r")
        << "shown after the slow beep, erased at the end";

    const ProgramResult quick = Run({"--porta", "port.bin", "--repetir", "3", "--quieto", "bipe"}, toTerminal);
    EXPECT_EQ(quick.status, 0);
    EXPECT_EQ(terminal.Take(), "") << "a quick run shows no progress";
}

}  // namespace
}  // namespace rq::test

// rq4700-enviar run as a shell or a script runs it, on every system: the
// bytes it sends, what it says, and how it ends.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cli_cases.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

class WordTest : public CliTestWithParam<WordCase> {};

TEST_P(WordTest, FileHoldsExactlyTheActionsBytes)
{
    WriteFile(dir / "port.bin", "left over from before");
    const ProgramResult result = Run({"--porta", "port.bin", GetParam().word});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(ReadFile(dir / "port.bin")), HexOf(GetParam().command));
    EXPECT_EQ(result.output, Sent(GetParam().description, CountOf(GetParam().command), "port.bin"));
    EXPECT_EQ(result.errors, "");
}

INSTANTIATE_TEST_SUITE_P(Words, WordTest, ::testing::ValuesIn(singleCommandWords), WordCaseName);

TEST_F(CliTest, ReportSaysOneByteAsOne)
{
    const ProgramResult result = Run({"--porta", "port.bin", "avanco"});
    EXPECT_EQ(result.output, "avanço de linha: 1 byte enviado para port.bin\n");
}

TEST_F(CliTest, EveryRunStartsTheCooSeriesAfresh)
{
    for (int run = 0; run < 2; ++run) {
        const ProgramResult result = Run({"--porta", "receipt.bin", "recibo"});
        ASSERT_EQ(result.status, 0) << result.errors;
        const std::string received = ReadFile(dir / "receipt.bin");
        EXPECT_EQ(Hex(received), Hex(ExpectedReceipt(received))) << "run " << run;
        EXPECT_EQ(result.output, Sent("recibo de teste", received.size(), "receipt.bin"));
    }
}

TEST_F(CliTest, ListGoesOutInOrderEachActionOnItsOwn)
{
    // Standard output stays open from one action to the next: it shows
    // every action's bytes, in order.
    const ProgramResult result =
        Run({"--porta", "", "bipe", "gaveta", "avanco", "autoteste", "guilhotina"}, OutputTo(dir / "stdout.bin"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(ReadFile(dir / "stdout.bin")), HexOf("Beep") + " " + HexOf("DrawerPulse") + " " +
                                                     HexOf("Feed") + " " + HexOf("SelfTest") + " " +
                                                     HexOf("Cut"));
    EXPECT_EQ(result.errors, Sent("bipe", 2, "a saída padrão") + Sent("pulso da gaveta", 5, "a saída padrão") +
                                 Sent("avanço de linha", 1, "a saída padrão") +
                                 Sent("autoteste", 2, "a saída padrão") +
                                 Sent("corte do papel", 12, "a saída padrão"));
}

TEST_F(CliTest, EachActionOpensAndEmptiesTheFileAgain)
{
    const ProgramResult result = Run({"--porta", "port.bin", "bipe", "gaveta"});
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(Hex(ReadFile(dir / "port.bin")), HexOf("DrawerPulse"));
    EXPECT_EQ(result.output, Sent("bipe", 2, "port.bin") + Sent("pulso da gaveta", 5, "port.bin"));
}

TEST_F(CliTest, RepeatedListEndsWithASummary)
{
    const ProgramResult result = Run({"--repetir", "3", "--porta", "port.bin", "bipe", "avanco"});
    EXPECT_EQ(result.status, 0) << result.errors;
    std::string expected;
    for (int round = 0; round < 3; ++round)
        expected += Sent("bipe", 2, "port.bin") + Sent("avanço de linha", 1, "port.bin");
    EXPECT_EQ(result.output, expected + "6 de 6 ações enviadas, nenhuma falhou\n");
    EXPECT_EQ(result.errors, "");
}

TEST_F(CliTest, RepeatedReceiptsGoOnWithTheSeries)
{
    const ProgramResult result = Run({"--porta=", "--repetir=2", "--quieto", "recibo"}, OutputTo(dir / "stdout.bin"));
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const std::string received = ReadFile(dir / "stdout.bin");
    const std::string first = ExpectedReceipt(received);
    ASSERT_GT(received.size(), first.size());
    EXPECT_EQ(Hex(received.substr(0, first.size())), Hex(first));
    EXPECT_NE(received.find("COO:425674\r\n", first.size()), std::string::npos) << "the second number of the series";
}

TEST_F(CliTest, QuietSaysNothingWhenAllGoesWell)
{
    ProgramResult result = Run({"--quieto", "--porta", "port.bin", "--repetir", "2", "bipe", "gaveta"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(Hex(ReadFile(dir / "port.bin")), HexOf("DrawerPulse"));

    result = Run({"--quieto", "--porta", "missing/port.bin", "bipe"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "rq4700-enviar: missing/port.bin: Invalid filename. (3)\n") << "failures always show";
}

TEST_F(CliTest, EmptyNameWithoutStandardOutputIs105)
{
    ProgramStreams noOutput;
    noOutput.noOutput = true;
    const ProgramResult result = Run({"--porta", "", "bipe"}, noOutput);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "rq4700-enviar: saída padrão: I/O error 105. (105)\n");
}

TEST_F(CliTest, EachFailureSaysTheBoxTextWithItsCodeAndEndsWith1)
{
    const struct {
        std::string name;
        std::string line;
    } cases[] = {
        {"missing/port.bin", "rq4700-enviar: missing/port.bin: Invalid filename. (3)\n"},
        {dir.Path(), "rq4700-enviar: " + dir.Path() + ": File access denied. (5)\n"},
#ifdef _WIN32
        {"\\\\.\\rq4700-no-such-port", "rq4700-enviar: \\\\.\\rq4700-no-such-port: File not found. (2)\n"},
#else
        {"/dev/rq4700-no-such-port", "rq4700-enviar: /dev/rq4700-no-such-port: File not found. (2)\n"},
        {"/dev/full", "rq4700-enviar: /dev/full: Disk full. (101)\n"},
#endif
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run({"--porta", c.name, "gaveta"});
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_EQ(result.errors, c.line);
    }
    EXPECT_FALSE(Exists(dir / "missing"));
}

TEST_F(CliTest, FailureStopsTheListAndSaysWhere)
{
    const ProgramResult result = Run({"--porta", "missing/port.bin", "bipe", "gaveta"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "rq4700-enviar: missing/port.bin: Invalid filename. (3) [bipe]\n"
              "rq4700-enviar: 0 de 2 ações enviadas, 1 falhou; parou na primeira falha\n");
}

TEST_F(CliTest, BadCommandLineSaysWhatIsWrongShowsTheUsageAndEndsWith2)
{
    const std::string actionList = "recibo, bipe, avanco, guilhotina, gaveta, autoteste, estado";
    const struct {
        std::vector<std::string> arguments;
        std::string problem;
    } cases[] = {
        {{}, "falta a ação (" + actionList + ")"},
        {{"--porta", "port.bin"}, "falta a ação (" + actionList + ")"},
        {{"--porta", "port.bin", "bipe", "apito"}, "ação desconhecida: \"apito\" (as ações são " + actionList + ")"},
        {{"--porta", "port.bin", "BIPE"}, "ação desconhecida: \"BIPE\" (as ações são " + actionList + ")"},
        {{"--porta", "port.bin", "bipe", ""}, "ação desconhecida: \"\" (as ações são " + actionList + ")"},
        {{"bipe", "--porta"}, "falta o valor de --porta"},
        {{"--porta", "port.bin", "bipe", "--repetir"}, "falta o valor de --repetir"},
        {{"--porta", "port.bin", "--repetir", "0", "bipe"}, "--repetir espera um número de 1 a 999999999, não \"0\""},
        {{"--porta", "port.bin", "--repetir", "-2", "bipe"},
         "--repetir espera um número de 1 a 999999999, não \"-2\""},
        {{"--porta", "port.bin", "--repetir=2x", "bipe"}, "--repetir espera um número de 1 a 999999999, não \"2x\""},
        {{"--porta", "port.bin", "--repetir", "1000000000", "bipe"},
         "--repetir espera um número de 1 a 999999999, não \"1000000000\""},
        {{"--porta", "port.bin", "--repetir", "", "bipe"}, "--repetir espera um número de 1 a 999999999, não \"\""},
        {{"--porta", "port.bin", "--porta", "other.bin", "bipe"}, "--porta dada mais de uma vez"},
        {{"--porta", "port.bin", "--quieto", "bipe", "--quieto"}, "--quieto dada mais de uma vez"},
        {{"--porta", "port.bin", "--continuar=sim", "bipe"}, "--continuar não leva valor"},
        {{"--porta", "port.bin", "--devagar", "bipe"}, "opção desconhecida: --devagar"},
        {{"--porta", "port.bin", "-q", "bipe"}, "opção desconhecida: -q"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.problem;
        EXPECT_EQ(result.output, "") << c.problem;
        EXPECT_EQ(result.errors, "rq4700-enviar: " + c.problem + "\n" + usageLines);
    }
    EXPECT_FALSE(Exists(dir / "port.bin")) << "an action went out before the whole line was read";
}

TEST_F(CliTest, HelpShowsTheUsageAndEveryActionAndOption)
{
    const ProgramResult result = Run({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.output.substr(0, usageLines.size() + 1), usageLines + "\n");
    for (const char* text : {"recibo", "bipe", "avanco", "avanço", "guilhotina", "gaveta", "autoteste", "--porta NOME",
                             "COM1", "tcp://HOST", "A.B.C.D:PORTA", "--repetir N", "--continuar", "--quieto", "--help",
                             "--version"})
        EXPECT_NE(result.output.find(text), std::string::npos) << text;

    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"-h"}, {"--porta", "port.bin", "bipe", "--help"}, {"--help", "--devagar"}}) {
        const ProgramResult other = Run(arguments);
        EXPECT_EQ(other.status, 0) << arguments.back();
        EXPECT_EQ(other.output, result.output) << arguments.back();
    }
    EXPECT_FALSE(Exists(dir / "port.bin")) << "help sent an action";
}

TEST_F(CliTest, VersionIsTheProjectsAndSendsNothing)
{
    const ProgramResult result = Run({"--porta", "port.bin", "--version", "bipe"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "rq4700-enviar " RQ_VERSION "\n");
    EXPECT_EQ(result.errors, "");
    EXPECT_FALSE(Exists(dir / "port.bin"));
}

}  // namespace
}  // namespace rq::test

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
    EXPECT_EQ(result.errors, "rq4700-enviar: missing/port.bin: Invalid filename. (3)\n"
                             "  Arquivo " + Shown(dir / "missing/port.bin") + ".\n"
                             "  A pasta " + Shown(dir / "missing") + " não existe.\n")
        << "failures always show, with their detail";
}

TEST_F(CliTest, EmptyNameWithoutStandardOutputIs105)
{
    ProgramStreams noOutput;
    noOutput.noOutput = true;
    const ProgramResult result = Run({"--porta", "", "bipe"}, noOutput);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "rq4700-enviar: saída padrão: I/O error 105. (105)\n"
                             "  Nome vazio: a saída padrão do programa.\n"
                             "  O programa não tem saída padrão: digite o nome da porta.\n");
}

// After its first line, the failure's detail: the box's lines beneath its
// own, each indented.
TEST_F(CliTest, EachFailureSaysTheBoxTextWithItsCodeAndDetailAndEndsWith1)
{
    const struct {
        std::string name;
        std::string lines;
    } cases[] = {
        {"missing/port.bin", "rq4700-enviar: missing/port.bin: Invalid filename. (3)\n"
                             "  Arquivo " + Shown(dir / "missing/port.bin") + ".\n"
                             "  A pasta " + Shown(dir / "missing") + " não existe.\n"},
        {dir.Path(), "rq4700-enviar: " + dir.Path() + ": File access denied. (5)\n"
                     "  Pasta " + Shown(dir.Path()) + ".\n"
                     "  É uma pasta: digite o nome de uma porta ou de um arquivo.\n"},
#ifdef _WIN32
        {"\\\\.\\rq4700-no-such-port", "rq4700-enviar: \\\\.\\rq4700-no-such-port: File not found. (2)\n"
                                        "  Dispositivo \\\\.\\rq4700-no-such-port.\n"
                                        "  Não existe: confira o nome e se o adaptador está conectado.\n"
                                        "  {portas}\n"},
#else
        {"/dev/rq4700-no-such-port", "rq4700-enviar: /dev/rq4700-no-such-port: File not found. (2)\n"
                                     "  Dispositivo /dev/rq4700-no-such-port.\n"
                                     "  Não existe: confira o nome e se o adaptador está conectado.\n"
                                     "  {portas}\n"},
        {"/dev/full", "rq4700-enviar: /dev/full: Disk full. (101)\n"
                      "  Dispositivo /dev/full.\n"
                      "  Não há espaço no disco ou no sistema de arquivos, ou a cota do usuário acabou.\n"
                      "  Libere espaço ou escolha outro destino.\n"},
#endif
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run({"--porta", c.name, "gaveta"});
        EXPECT_EQ(result.status, 1) << c.name;
        EXPECT_EQ(result.output, "") << c.name;
        EXPECT_EQ(WithPortsPresentMarked(result.errors), c.lines);
    }
    EXPECT_FALSE(Exists(dir / "missing"));
}

// A printer on the network: what it did and what to check, for each cause
// made real on the loopback, from a copy of the program whose network time
// limit is a fraction of a second.
class NetworkCauseCliTest : public CliTestWithParam<NetworkCaseName> {};

TEST_P(NetworkCauseCliTest, SaysThePrinterWhatItDidAndWhatToCheck)
{
    const NetworkScene scene(GetParam().cause, false);
    if (!scene.NotHere().empty())
        GTEST_SKIP() << scene.NotHere();
    ProgramStreams streams;
    streams.shortNetworkLimit = true;
    for (const char* quiet : {"--continuar", "--quieto"}) {
        const ProgramResult result = Run({quiet, "--porta", scene.Name(), "guilhotina"}, streams);
        EXPECT_EQ(result.status, 1) << quiet;
        EXPECT_EQ(result.output, "") << quiet;
        EXPECT_EQ(result.errors, "rq4700-enviar: " + scene.Name() + ": " + scene.FirstLine() + " (" +
                                     std::to_string(scene.Code()) + ")\n" + IndentedLines(scene.Detail()))
            << quiet;
        if (GetParam().cause == NetworkCause::Reset || GetParam().cause == NetworkCause::ClosedEarly)
            break;  // the printer takes one connection
    }
}

INSTANTIATE_TEST_SUITE_P(Causes, NetworkCauseCliTest, ::testing::ValuesIn(networkCauses),
                         [](const auto& c) { return std::string(c.param.name); });

// A name that looks like a port's but is a file here: the report says the
// file it wrote and the port it likely meant.
TEST_F(CliTest, FileNamedLikeAPortSaysWhichPortItMeant)
{
#ifdef _WIN32
    GTEST_SKIP() << "on Windows these names are the ports themselves, or files that look like none";
#else
    const struct {
        std::string name;
        std::string file;   // under the test's folder
        std::string where;  // in the report
    } cases[] = {
        {"ttyUSB0", "ttyUSB0", "o arquivo ./ttyUSB0 (para a porta, use --porta /dev/ttyUSB0)"},
        {"COM10", "COM10", "o arquivo ./COM10 (para a porta, use --porta /dev/ttyS9)"},
        {"lpt12", "lpt12", "o arquivo ./lpt12 (para a porta, use --porta /dev/lp11)"},
        {"COM01", "COM01", "o arquivo ./COM01 (para a porta, use --porta COM1)"},
        {"COM1 ", "COM1 ", "o arquivo \"./COM1 \" (para a porta, use --porta COM1)"},
        {"rfcomm0\t", "rfcomm0\t", "o arquivo \"./rfcomm0\\x09\" (para a porta, use --porta /dev/rfcomm0)"},
        {"recibo.bin", "recibo.bin", "recibo.bin"},
        {"COM0", "COM0", "COM0"},
        {"./ttyUSB0", "ttyUSB0", "./ttyUSB0"},
    };
    for (const auto& c : cases) {
        const ProgramResult result = Run({"--porta", c.name, "bipe"});
        EXPECT_EQ(result.status, 0) << result.errors;
        EXPECT_EQ(result.output, "bipe: 2 bytes enviados para " + c.where + "\n");
        EXPECT_EQ(Hex(ReadFile(dir / c.file)), HexOf("Beep")) << c.name;
    }
    // Where the file cannot be made, the detail says which port was meant.
    const ProgramResult failed = Run({"--porta", "dev/ttyACM0", "bipe"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.errors, "rq4700-enviar: dev/ttyACM0: Invalid filename. (3)\n"
                             "  Arquivo " + dir / "dev/ttyACM0" + ".\n"
                             "  A pasta " + dir / "dev" + " não existe.\n"
                             "  Para a porta, digite /dev/ttyACM0.\n");
#endif
}

TEST_F(CliTest, FailureStopsTheListAndSaysWhere)
{
    const ProgramResult result = Run({"--porta", "missing/port.bin", "bipe", "gaveta"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors,
              "rq4700-enviar: missing/port.bin: Invalid filename. (3) [bipe]\n"
              "  Arquivo " + Shown(dir / "missing/port.bin") + ".\n"
              "  A pasta " + Shown(dir / "missing") + " não existe.\n"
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
        {{"--porta", "port.bin", "--velocidade", "9601", "bipe"},
         "--velocidade espera 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800 ou "
         "921600, não \"9601\""},
        {{"--porta", "port.bin", "--velocidade=0", "bipe"},
         "--velocidade espera 300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200, 230400, 460800 ou "
         "921600, não \"0\""},
        {{"--porta", "port.bin", "--paridade", "marca", "bipe"}, "--paridade espera nenhuma, par ou ímpar, não \"marca\""},
        {{"--porta", "port.bin", "--bits", "9", "bipe"}, "--bits espera 7 ou 8, não \"9\""},
        {{"--porta", "port.bin", "--parada", "1.5", "bipe"}, "--parada espera 1 ou 2, não \"1.5\""},
        {{"--porta", "port.bin", "--controle", "RTSCTS", "bipe"},
         "--controle espera nenhum, rtscts ou xonxoff, não \"RTSCTS\""},
        {{"--porta", "port.bin", "--prazo", "0", "estado"},
         "--prazo espera um número de milissegundos de 1 a 60000, não \"0\""},
        {{"--porta", "port.bin", "--prazo", "60001", "estado"},
         "--prazo espera um número de milissegundos de 1 a 60000, não \"60001\""},
        {{"--porta", "port.bin", "--prazo", "100", "bipe"}, "--prazo só vale com estado"},
        {{"--porta", "port.bin", "--bruto", "bipe"}, "--bruto só vale com estado ou --listar"},
        {{"--listar", "bipe"}, "--listar não leva ação"},
        {{"--porta", "port.bin", "--listar"}, "--listar não combina com --porta"},
        {{"--listar", "--velocidade", "9600"}, "--listar não combina com --velocidade"},
        {{"--listar", "--listar"}, "--listar dada mais de uma vez"},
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
    for (const char* text : {"recibo", "bipe", "avanco", "avanço", "guilhotina", "gaveta", "autoteste", "estado",
                             "10 04 01", "--porta NOME", "COM1", "tcp://HOST", "A.B.C.D:PORTA", "printer:NOME",
                             "--repetir N", "--continuar", "--quieto", "--prazo MS", "--bruto", "--listar",
                             "--velocidade N", "921600", "--paridade P", "ímpar", "--bits N", "--parada N",
                             "--controle C", "rtscts", "xonxoff", "--help", "--version",
                             "3 quando estado diz que a impressora não pode", "Ctrl+C", "SIGTERM", "(130\npara Ctrl+C)"})
        EXPECT_NE(result.output.find(text), std::string::npos) << text;

    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {"-h"}, {"--porta", "port.bin", "bipe", "--help"}, {"--help", "--devagar"}}) {
        const ProgramResult other = Run(arguments);
        EXPECT_EQ(other.status, 0) << arguments.back();
        EXPECT_EQ(other.output, result.output) << arguments.back();
    }
    EXPECT_FALSE(Exists(dir / "port.bin")) << "help sent an action";
}

// Nothing that could be a file is asked: neither made, nor emptied.
TEST_F(CliTest, StateOfAFileOrOfStandardOutputIsRefused)
{
    const std::string where =
        " (o estado é perguntado a uma porta serial, a uma impressora USB ou a uma impressora na rede)";
    ProgramResult result = Run({"--porta", "port.bin", "estado"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "rq4700-enviar: port.bin: não é possível ler de um arquivo" + where + "\n");
    EXPECT_FALSE(Exists(dir / "port.bin"));

    WriteFile(dir / "kept.bin", "before");
    result = Run({"--porta", "kept.bin", "estado"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(ReadFile(dir / "kept.bin"), "before");

    result = Run({"--porta", "kept.bin", "--continuar", "estado", "bipe"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, Sent("bipe", 2, "kept.bin"));
    EXPECT_EQ(result.errors, "rq4700-enviar: kept.bin: não é possível ler de um arquivo" + where +
                                 " [estado]\nrq4700-enviar: 1 de 2 ações enviadas, 1 falhou\n");
    EXPECT_EQ(Hex(ReadFile(dir / "kept.bin")), HexOf("Beep")) << "the beep after it empties the file, as always";

    result = Run({"--porta", "", "estado"}, OutputTo(dir / "stdout.bin"));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors, "rq4700-enviar: saída padrão: não é possível ler da saída padrão" + where + "\n");
    EXPECT_EQ(ReadFile(dir / "stdout.bin"), "");
}

// On a port that is no serial line the line options are said not to
// apply, once a run, and the actions go out as they would without them.
TEST_F(CliTest, LineOptionsOnAFileAreSaidNotToApply)
{
    const ProgramResult result =
        Run({"--porta", "port.bin", "--velocidade", "9600", "--paridade=ímpar", "--repetir", "2", "bipe"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, Sent("bipe", 2, "port.bin") + Sent("bipe", 2, "port.bin") +
                                 "2 de 2 ações enviadas, nenhuma falhou\n");
    EXPECT_EQ(result.errors,
              "rq4700-enviar: aviso: port.bin não é uma porta serial; --velocidade 9600 --paridade ímpar não se "
              "aplicam\n");
    EXPECT_EQ(Hex(ReadFile(dir / "port.bin")), HexOf("Beep"));

    const ProgramResult one = Run({"--porta", "port.bin", "--controle", "nenhum", "gaveta"});
    EXPECT_EQ(one.status, 0);
    EXPECT_EQ(one.errors, "rq4700-enviar: aviso: port.bin não é uma porta serial; --controle nenhum não se aplica\n");
    EXPECT_EQ(Hex(ReadFile(dir / "port.bin")), HexOf("DrawerPulse"));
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

#include <csignal>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "port/port_channel.h"
#include "printer/commands.h"
#include "printer/test_receipt.h"
#include "simulator_process.h"
#include "targets.h"
#include "tool_command_log.h"
#include "tool_commands.h"

namespace {

using namespace std::string_literals;
using rq::test::LogOf;
using rq::test::SimulatorProcess;
using rq::test::TempDir;

const std::string usageLine = "uso: rq4700-sim [--link CAMINHO] [--out PASTA] [--tcp [ENDEREÇO:]PORTA]";
const std::string usageStates =
    "                [--ocioso SEGUNDOS] [--sem-papel] [--pouco-papel] [--tampa-aberta]\n"
    "                [--fora-de-linha] [--gaveta-aberta] [--erro]\n";

std::string SavedLine(const TempDir& dir, int number)
{
    const std::string name = dir / ("recibo-000" + std::to_string(number));
    return "→ papel gravado: " + name + ".txt e " + name + ".png";
}

std::string ReadLink(const std::string& path)
{
    char target[256];
    const ssize_t length = readlink(path.c_str(), target, sizeof target);
    return length < 0 ? std::string() : std::string(target, static_cast<std::size_t>(length));
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class SimulatorTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SimulatorTest, AnnouncesATerminalThatTakesNoLock)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    ASSERT_EQ(device.rfind("/dev/pts/", 0), 0u) << device;
    const int fd = open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(isatty(fd));
    // The tool locks the port while it writes: the simulator must not.
    EXPECT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0);
    close(fd);
}

// One of the tool's commands, named by the function that sends it.
struct SentCommand {
    std::string name;
    void (*action)(const std::string&);
    std::vector<std::string> log;
    bool cuts;
};

void PrintTo(const SentCommand& command, std::ostream* out) { *out << command.name; }

const std::vector<SentCommand> sentCommands = [] {
    std::vector<SentCommand> commands;
    for (const rq::test::ToolCommand& command : rq::test::toolCommands) {
        const rq::test::ToolCommandLog& log = rq::test::LogOf(command.name);
        commands.push_back({std::string("Send") + command.name, command.send, log.lines, log.cuts});
    }
    return commands;
}();

class ToolCommandTest : public ::testing::TestWithParam<SentCommand> {
protected:
    TempDir dir;
};

TEST_P(ToolCommandTest, GivesItsEventsInTheLog)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    GetParam().action(simulator.WaitUntilReady());
    std::vector<std::string> expected = GetParam().log;
    if (GetParam().cuts)
        expected.push_back(SavedLine(dir, 1));
    EXPECT_EQ(simulator.LinesUntilMarker(), expected);
}

INSTANTIATE_TEST_SUITE_P(Tool, ToolCommandTest, ::testing::ValuesIn(sentCommands),
                         [](const ::testing::TestParamInfo<SentCommand>& command) { return command.param.name; });

// Every action opens the port and closes it again; in between nobody but
// the simulator holds the terminal side.
TEST_F(SimulatorTest, KeepsWorkingAcrossManyOpenCloseCycles)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    constexpr int cycles = 300;
    for (int cycle = 0; cycle < cycles; ++cycle) {
        rq::SendBeep(device);
        const int fd = open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << "cycle " << cycle;
        close(fd);
        rq::SendFeed(device);
    }
    const std::vector<std::string> lines = simulator.LinesUntilMarker();
    ASSERT_EQ(lines.size(), 2u * cycles);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        ASSERT_EQ(lines[2 * cycle], LogOf("Beep").lines[0]) << "cycle " << cycle;
        ASSERT_EQ(lines[2 * cycle + 1], LogOf("Feed").lines[0]) << "cycle " << cycle;
    }
    simulator.Signal(SIGINT);
    EXPECT_EQ(simulator.Wait(), 0) << simulator.Errors();
}

TEST_F(SimulatorTest, ReceiptIsSavedAsTextAndPicture)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const rq::ReceiptClock clock{[] { return "12:34:56"s; }, [] { return "01/02/2024"s; }};
    rq::PrintTestReceipt(simulator.WaitUntilReady(), clock);
    const std::vector<std::string> log = simulator.LinesUntilMarker();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(log.end() - 4, log.end()), (std::vector<std::string>{
        rq::test::receiptSeparatorLine,
        LogOf("DrawerPulse").lines[0],
        LogOf("Cut").lines.back(),
        SavedLine(dir, 1)}));

    const std::vector<std::string> paper = Lines(rq::test::ReadFile(dir / "recibo-0001.txt"));
    ASSERT_EQ(paper.size(), 24u);
    EXPECT_EQ(paper[0], "       ==============================");
    EXPECT_EQ(paper[1], "       ==  TORVI AUTOMACAO ==");
    EXPECT_TRUE(std::regex_match(paper[14], std::regex("Data:01/02/2024 Hora:12:34:56   COO:[1-9][0-9]{0,5}")))
        << paper[14];
    for (const std::string& line : paper)
        EXPECT_LE(line.size(), 42u) << line;
    // 1448 dots of paper (three lines at 30, three feeds at 10, two lines of
    // 24, fifteen lines and feeds at 80), 24 above, 12 of torn edge below.
    EXPECT_EQ(rq::test::PngSize(dir / "recibo-0001.png"), (rq::test::PictureSize{576, 1484}));
}

TEST_F(SimulatorTest, SelfTestPageIsSaved)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    rq::SendSelfTest(simulator.WaitUntilReady());
    simulator.LinesUntilMarker();
    const std::string text = rq::test::ReadFile(dir / "recibo-0001.txt");
    EXPECT_EQ(text.rfind("AUTO TESTE\nImpressora virtual RQ-4700\n", 0), 0u) << text;
    const rq::test::PictureSize size = rq::test::PngSize(dir / "recibo-0001.png");
    EXPECT_EQ(size.width, 576u);
    EXPECT_GT(size.height, 36u);
}

TEST_F(SimulatorTest, NumbersOfAnEarlierRunAreNotOverwritten)
{
    rq::test::WriteFile(dir / "recibo-0001.txt", "earlier");
    rq::test::WriteFile(dir / "recibo-0002.png", "earlier");
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    rq::SendCut(device);
    rq::SendCut(device);
    const std::vector<std::string> lines = simulator.LinesUntilMarker();
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[10], SavedLine(dir, 3));
    EXPECT_EQ(lines[21], SavedLine(dir, 4));
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0001.txt"), "earlier");
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0002.png"), "earlier");
    EXPECT_FALSE(rq::test::Exists(dir / "recibo-0002.txt"));
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0004.txt"), "\n\n\n\n\n\n");
}

// A pseudo-terminal keeps exclusive mode for as long as its master is open:
// the tool killed in the middle of an action, the line in exclusive mode,
// would shut every later action out.
TEST_F(SimulatorTest, ExclusiveModeLeftByAKilledToolIsUndone)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    int opened[2];
    ASSERT_EQ(pipe2(opened, O_CLOEXEC), 0);
    const pid_t tool = fork();
    ASSERT_GE(tool, 0);
    if (tool == 0) {
        rq::PortChannel channel;
        channel.Open(device);
        if (rq::PendingError() == 0 && write(opened[1], "!", 1) == 1)
            pause();
        _exit(1);
    }
    close(opened[1]);
    char byte = 0;
    const ssize_t got = read(opened[0], &byte, 1);
    close(opened[0]);
    kill(tool, SIGKILL);
    ASSERT_EQ(waitpid(tool, nullptr, 0), tool);
    ASSERT_EQ(got, 1) << "the tool could not open the line";

    EXPECT_EQ(simulator.ReadLine(), "→ porta deixada em modo exclusivo: liberada");
    EXPECT_NO_THROW(rq::SendBeep(device));
    EXPECT_EQ(simulator.LinesUntilMarker(), std::vector<std::string>{LogOf("Beep").lines[0]});
}

// Only root gets in while the tool holds the line in exclusive mode; its
// coming and going leaves the mode to the tool.
TEST_F(SimulatorTest, ExclusiveModeStaysWhileTheToolHoldsTheLine)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only root opens a terminal in exclusive mode";
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    rq::PortChannel channel;
    channel.Open(device);
    ASSERT_EQ(rq::PendingError(), 0);
    // Each marker opens and closes the line; by the second one's line the
    // simulator has taken the first one's close.
    EXPECT_EQ(simulator.LinesUntilMarker(), std::vector<std::string>{});
    EXPECT_EQ(simulator.LinesUntilMarker(), std::vector<std::string>{});
    const int probe = open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    int exclusive = 0;
    EXPECT_EQ(ioctl(probe, TIOCGEXCL, &exclusive), 0);
    close(probe);
    EXPECT_EQ(exclusive, 1);
    channel.WriteByte(0x0A);
    channel.EndStatement();
    channel.Close();
    EXPECT_EQ(rq::PendingError(), 0);
    EXPECT_EQ(simulator.LinesUntilMarker(), std::vector<std::string>{LogOf("Feed").lines[0]});
}

// Nothing the writer leaves on, such as LF to CR LF, changes the bytes.
TEST_F(SimulatorTest, BytesArriveUnchangedFromAnyWriter)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    const int fd = open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "\n\t", 2), 2);
    close(fd);
    EXPECT_EQ(simulator.LinesUntilMarker(),
              (std::vector<std::string>{"[0A] LF: avanço de papel", "[09] HT: tabulação"}));
}

class EndingTest : public ::testing::TestWithParam<int> {
protected:
    TempDir dir;
};

TEST_P(EndingTest, SignalEndsCleanlyAndRemovesTheLink)
{
    const std::string link = dir / "rq4700";
    SimulatorProcess simulator({"--link", link, "--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    EXPECT_EQ(ReadLink(link), device);
    rq::SendBeep(link);
    rq::SendFeed(link);
    EXPECT_EQ(simulator.LinesUntilMarker(),
              (std::vector<std::string>{LogOf("Beep").lines[0], LogOf("Feed").lines[0]}));
    simulator.Signal(GetParam());
    EXPECT_EQ(simulator.Wait(), 0) << simulator.Errors();
    EXPECT_EQ(simulator.ReadLine(), "Papel sem corte não gravado: 1 linha(s).");
    EXPECT_EQ(simulator.ReadLine(), "Impressora virtual desligada.");
    EXPECT_FALSE(rq::test::Exists(link));
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingTest, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& signal) {
                             return signal.param == SIGINT ? "Interrupt" : signal.param == SIGTERM ? "Terminate" : "HangUp";
                         });

TEST_F(SimulatorTest, ExistingPathIsNotTakenForTheLink)
{
    const std::string path = dir / "rq4700";
    rq::test::WriteFile(path, "mine");
    SimulatorProcess simulator({"--link", path, "--out", dir.Path()});
    EXPECT_EQ(simulator.Wait(), 1);
    EXPECT_NE(simulator.Errors().find("rq4700-sim: não foi possível criar o link " + path +
                                      ": já existe um arquivo com esse nome; escolha outro caminho com --link\n"),
              std::string::npos)
        << simulator.Errors();
    EXPECT_EQ(rq::test::ReadFile(path), "mine");
}

// What is in the way of the link, and what to do, in Portuguese: the link
// a killed run left, one of a run still on, a folder that is not there.
TEST_F(SimulatorTest, LinkFailuresSayWhatToDo)
{
    const std::string left = dir / "left";
    ASSERT_EQ(symlink("/dev/pts/987654", left.c_str()), 0);
    const std::string elsewhere = dir / "elsewhere";
    ASSERT_EQ(symlink("/dev/null", elsewhere.c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {left, "já existe um link com esse nome, deixado por um rq4700-sim que não terminou (aponta para "
               "/dev/pts/987654, que não existe mais); remova-o (rm " + left + ") ou escolha outro caminho com --link"},
        {elsewhere, "já existe um link com esse nome (aponta para /dev/null); escolha outro caminho com --link"},
        {dir / "missing/rq4700", "a pasta " + (dir / "missing") + " não existe; crie-a ou escolha outro caminho com --link"},
    };
    for (const auto& [path, problem] : cases) {
        SimulatorProcess simulator({"--link", path, "--out", dir.Path()});
        EXPECT_EQ(simulator.Wait(), 1);
        EXPECT_NE(simulator.Errors().find("rq4700-sim: não foi possível criar o link " + path + ": " + problem + "\n"),
                  std::string::npos)
            << simulator.Errors();
    }
    EXPECT_EQ(ReadLink(left), "/dev/pts/987654");
}

// A link that points to the terminal of another simulator that is on.
TEST_F(SimulatorTest, LinkOfARunningSimulatorIsNamed)
{
    const std::string link = dir / "rq4700";
    SimulatorProcess running({"--link", link, "--out", dir.Path()});
    const std::string device = running.WaitUntilReady();
    SimulatorProcess second({"--link", link, "--out", dir.Path()});
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_NE(second.Errors().find("rq4700-sim: não foi possível criar o link " + link +
                                   ": já existe um link com esse nome, que aponta para " + device +
                                   " (de outro rq4700-sim ligado?); se nenhum o usa, remova-o (rm " + link +
                                   "), ou escolha outro caminho com --link\n"),
              std::string::npos)
        << second.Errors();
    EXPECT_EQ(ReadLink(link), device);
}

TEST_F(SimulatorTest, LinkThatLeadsElsewhereByTheEndIsLeftAlone)
{
    const std::string link = dir / "rq4700";
    SimulatorProcess simulator({"--link", link, "--out", dir.Path()});
    simulator.WaitUntilReady();
    ASSERT_EQ(unlink(link.c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", link.c_str()), 0);
    simulator.Signal(SIGTERM);
    EXPECT_EQ(simulator.Wait(), 0);
    EXPECT_EQ(ReadLink(link), "/dev/null");
}

TEST_F(SimulatorTest, MissingOutputFolderIsRefused)
{
    const std::string missing = dir / "missing";
    SimulatorProcess simulator({"--out", missing});
    EXPECT_EQ(simulator.Wait(), 1);
    EXPECT_EQ(simulator.Errors(), "rq4700-sim: a pasta não existe ou não aceita gravação: " + missing + "\n");
}

const std::string usage = usageLine + "\n" + usageStates + "     rq4700-sim --help | --version\n";

// Both on standard output, with status 0, before anything is set up: no
// port is announced.
TEST(SimulatorArgumentsTest, HelpShowsTheUsageAndEveryOption)
{
    SimulatorProcess simulator({"--help"});
    EXPECT_EQ(simulator.Wait(), 0);
    std::string output;
    try {
        for (;;)
            output += simulator.ReadLine() + "\n";
    } catch (const std::runtime_error&) {
        // The end of what it wrote.
    }
    EXPECT_EQ(output.rfind(usage + "\n", 0), 0u) << output;
    for (const char* option : {"--link CAMINHO", "--out PASTA", "--tcp [ENDEREÇO:]PORTA", "--ocioso SEGUNDOS",
                               "--sem-papel", "--pouco-papel", "--tampa-aberta", "--fora-de-linha", "--gaveta-aberta",
                               "--erro", "-h, --help", "--version", "sem-papel, papel,"})
        EXPECT_NE(output.find(option), std::string::npos) << option << " not in\n" << output;
    EXPECT_EQ(simulator.Errors(), "");
}

TEST(SimulatorArgumentsTest, VersionIsOneLine)
{
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"--out", "/tmp", "--version", "--bogus"}}) {
        SimulatorProcess simulator(arguments);
        EXPECT_EQ(simulator.ReadLine(), "rq4700-sim " RQ_VERSION);
        EXPECT_EQ(simulator.Wait(), 0);
        EXPECT_EQ(simulator.Errors(), "");
    }
}

struct BadArguments {
    std::vector<std::string> arguments;
    std::string problem;
};

void PrintTo(const BadArguments& bad, std::ostream* out) { *out << bad.problem; }

class BadArgumentsTest : public ::testing::TestWithParam<BadArguments> {};

TEST_P(BadArgumentsTest, SayWhatWasWrongThenTheUsageAndExitCode2)
{
    SimulatorProcess simulator(GetParam().arguments);
    EXPECT_EQ(simulator.Wait(), 2);
    EXPECT_EQ(simulator.Errors(), "rq4700-sim: " + GetParam().problem + "\n" + usage);
    EXPECT_THROW(simulator.ReadLine(), std::runtime_error) << "printed something";
}

INSTANTIATE_TEST_SUITE_P(Cases, BadArgumentsTest, ::testing::Values(
    BadArguments{{"--bogus"}, "opção desconhecida: --bogus"},
    BadArguments{{"-x"}, "opção desconhecida: -x"},
    BadArguments{{"extra"}, "argumento inesperado: \"extra\""},
    BadArguments{{"--out", "/tmp", "-"}, "argumento inesperado: \"-\""},
    BadArguments{{"--link"}, "falta o valor de --link"},
    BadArguments{{"--out"}, "falta o valor de --out"},
    BadArguments{{"--out", ""}, "o valor de --out está vazio"},
    BadArguments{{"--link", "a", "--link", "b"}, "--link dada mais de uma vez"},
    BadArguments{{"--out", "/tmp", "--out", "/tmp"}, "--out dada mais de uma vez"},
    BadArguments{{"--link="}, "o valor de --link está vazio"},
    BadArguments{{"--bogus=1"}, "opção desconhecida: --bogus"},
    BadArguments{{"--papel"}, "opção desconhecida: --papel"},
    BadArguments{{"--sem-papel=sim"}, "--sem-papel não leva valor"},
    BadArguments{{"--sem-papel", "--tampa-aberta", "--sem-papel"}, "--sem-papel dada mais de uma vez"},
    BadArguments{{"--ocioso"}, "falta o valor de --ocioso"},
    BadArguments{{"--ocioso", "x"}, "valor inválido para --ocioso: \"x\" (use de 0 a 86400 segundos; 0: sem limite)"},
    BadArguments{{"--ocioso=86401"},
                 "valor inválido para --ocioso: \"86401\" (use de 0 a 86400 segundos; 0: sem limite)"},
    BadArguments{{"--ocioso", "-1"}, "valor inválido para --ocioso: \"-1\" (use de 0 a 86400 segundos; 0: sem limite)"}));

// As the other program takes them: --option=value is the value of the next
// argument, "=" and all after the first one.
TEST_F(SimulatorTest, ValuesAfterAnEqualsSign)
{
    const std::string link = dir / "rq=4700";
    SimulatorProcess simulator({"--link=" + link, "--out=" + dir.Path(), "--tcp=127.0.0.1:0", "--ocioso=5"});
    const std::string device = simulator.WaitUntilReady();
    EXPECT_EQ(ReadLink(link), device);
    EXPECT_EQ(simulator.NetworkName().rfind("tcp://127.0.0.1:", 0), 0u) << simulator.NetworkName();
    rq::SendCut(link);
    const std::vector<std::string> lines = simulator.LinesUntilMarker();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), SavedLine(dir, 1));
}

}  // namespace

// The virtual printer on the network (--tcp): the tool's actions through
// tcp://127.0.0.1:P, on the loopback only.

#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopback_peer.h"
#include "port/in_out_error.h"
#include "printer/commands.h"
#include "printer/test_receipt.h"
#include "simulator_process.h"
#include "targets.h"

namespace {

using namespace std::string_literals;
using rq::test::SimulatorProcess;
using rq::test::TempDir;

const std::regex connectionLine("→ conexão de 127\\.0\\.0\\.1:[0-9]+");
const std::string endLine = "→ conexão encerrada";

struct Action {
    const char* name;
    void (*send)(const std::string&);
};

void PrintTo(const Action& action, std::ostream* out) { *out << action.name; }

void PrintReceipt(const std::string& portName)
{
    rq::ReceiptCooSequence().seed = 0;  // the same number through either port
    rq::PrintTestReceipt(portName, {[] { return "12:34:56"s; }, [] { return "01/02/2024"s; }});
}

// A connection of our own to the simulator, sending what it is given.
class Client {
public:
    explicit Client(const std::string& name) : fd_(rq::test::ConnectTo(name)) {}
    ~Client() { Close(); }
    void Send(const std::string& bytes) { ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    void Reset()
    {
        const linger now{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        Close();
    }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// The lines of one simulator for one action, its folder's name taken out.
struct Printed {
    std::vector<std::string> log;
    std::string text;
    std::string picture;
};

Printed Print(const Action& action, bool network)
{
    TempDir dir;
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0"});
    const std::string device = simulator.WaitUntilReady();
    action.send(network ? simulator.NetworkName() : device);
    Printed printed;
    for (std::string line : simulator.LinesUntilMarker()) {
        for (std::size_t at; (at = line.find(dir.Path())) != std::string::npos;)
            line.replace(at, dir.Path().size(), "DIR");
        printed.log.push_back(line);
    }
    if (rq::test::Exists(dir / "recibo-0001.txt")) {
        printed.text = rq::test::ReadFile(dir / "recibo-0001.txt");
        printed.picture = rq::test::ReadFile(dir / "recibo-0001.png");
    }
    return printed;
}

class NetworkActionTest : public ::testing::TestWithParam<Action> {};

// The log, the text and the picture are those of the pseudo-terminal, the
// connection's own lines around them.
TEST_P(NetworkActionTest, PrintsAsOnThePseudoTerminal)
{
    const Printed terminal = Print(GetParam(), false);
    const Printed network = Print(GetParam(), true);
    ASSERT_GE(network.log.size(), 3u);
    EXPECT_TRUE(std::regex_match(network.log.front(), connectionLine)) << network.log.front();
    EXPECT_EQ(network.log.back(), endLine);
    EXPECT_EQ(std::vector<std::string>(network.log.begin() + 1, network.log.end() - 1), terminal.log);
    EXPECT_EQ(network.text, terminal.text);
    EXPECT_TRUE(network.picture == terminal.picture) << "the pictures differ";
}

INSTANTIATE_TEST_SUITE_P(Tool, NetworkActionTest, ::testing::Values(
    Action{"SendBeep", rq::SendBeep}, Action{"SendFeed", rq::SendFeed}, Action{"SendCut", rq::SendCut},
    Action{"SendDrawerPulse", rq::SendDrawerPulse}, Action{"SendSelfTest", rq::SendSelfTest},
    Action{"PrintTestReceipt", PrintReceipt}),
    [](const ::testing::TestParamInfo<Action>& action) { return std::string(action.param.name); });

class SimulatorNetworkTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SimulatorNetworkTest, BothPortsPrintOnOnePaperRoll)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "0"});
    const std::string device = simulator.WaitUntilReady();
    EXPECT_TRUE(std::regex_match(simulator.NetworkName(), std::regex("tcp://127\\.0\\.0\\.1:[0-9]+")))
        << simulator.NetworkName();
    rq::SendFeed(device);
    rq::SendFeed(simulator.NetworkName());
    rq::SendCut(simulator.NetworkName());
    simulator.LinesUntilMarker();
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0001.txt"), std::string(8, '\n'));
}

// One connection at a time: the next waits until the current one ends.
TEST_F(SimulatorNetworkTest, TakesConnectionsInTurn)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0"});
    simulator.WaitUntilReady();
    Client first(simulator.NetworkName());
    first.Send("\x0A");
    EXPECT_TRUE(std::regex_match(simulator.ReadLine(), connectionLine));
    EXPECT_EQ(simulator.ReadLine(), "[0A] LF: avanço de papel");
    int error = -1;
    std::thread second([&simulator, &error] {
        try {
            rq::SendBeep(simulator.NetworkName());
            error = 0;
        } catch (const rq::EInOutError& failure) {
            error = failure.ErrorCode();
        }
    });
    first.Close();
    second.join();
    EXPECT_EQ(error, 0);
    const std::vector<std::string> lines = simulator.LinesUntilMarker();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], endLine);
    EXPECT_TRUE(std::regex_match(lines[1], connectionLine)) << lines[1];
    EXPECT_EQ(lines[2], "[1B 07] ESC BEL: bipe");
    EXPECT_EQ(lines[3], endLine);
}

TEST_F(SimulatorNetworkTest, ConnectionThatResetsIsLoggedAndTheNextIsServed)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0"});
    simulator.WaitUntilReady();
    {
        Client client(simulator.NetworkName());
        client.Send("\x1B\x07");
        EXPECT_TRUE(std::regex_match(simulator.ReadLine(), connectionLine));
        EXPECT_EQ(simulator.ReadLine(), "[1B 07] ESC BEL: bipe");
        client.Reset();
    }
    EXPECT_EQ(simulator.ReadLine().rfind("→ conexão interrompida: ", 0), 0u);
    rq::SendFeed(simulator.NetworkName());
    const std::vector<std::string> lines = simulator.LinesUntilMarker();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[1], "[0A] LF: avanço de papel");
}

TEST_F(SimulatorNetworkTest, PortInUseIsRefused)
{
    const rq::test::LoopbackPort taken(8);
    const std::string address = "127.0.0.1:" + std::to_string(taken.Port());
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", address});
    EXPECT_EQ(simulator.Wait(), 1);
    // The port's holder is this test, as the system tells.
    EXPECT_NE(simulator.Errors().find("rq4700-sim: não foi possível escutar em " + address + ": a porta " +
                                      std::to_string(taken.Port()) + " já está em uso por sim_tests (pid " +
                                      std::to_string(getpid()) +
                                      "); encerre-o, ou escolha outra porta com --tcp (0 escolhe uma livre)\n"),
              std::string::npos)
        << simulator.Errors();
}

TEST_F(SimulatorNetworkTest, AddressOfNoInterfaceHereIsExplained)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "192.0.2.1:9100"});
    EXPECT_EQ(simulator.Wait(), 1);
    EXPECT_NE(simulator.Errors().find("rq4700-sim: não foi possível escutar em 192.0.2.1:9100: 192.0.2.1 não é um "
                                      "endereço deste computador; use 127.0.0.1, 0.0.0.0 para a rede toda, ou um dos "
                                      "endereços que \"ip address\" mostra\n"),
              std::string::npos)
        << simulator.Errors();
}

TEST(SimulatorNetworkArguments, BadAddressesSayWhatWasWrongAndGiveTheUsage)
{
    const auto invalid = [](const std::string& value) {
        return "endereço inválido para --tcp: \"" + value + "\" (use [ENDEREÇO:]PORTA, de 0 a 65535)";
    };
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--tcp"}, "falta o valor de --tcp"},
        {{"--tcp", ""}, "o valor de --tcp está vazio"},
        {{"--tcp", "1", "--tcp", "2"}, "--tcp dada mais de uma vez"},
        {{"--tcp=x"}, invalid("x")},
        {{"--tcp="}, "o valor de --tcp está vazio"},
        {{"--tcp", "x"}, invalid("x")},
        {{"--tcp", "65536"}, invalid("65536")},
        {{"--tcp", "::1:80"}, invalid("::1:80")},
        {{"--tcp", "host:"}, invalid("host:")},
        {{"--tcp", ":9100"}, invalid(":9100")},
        {{"--tcp", "-1"}, invalid("-1")},
        {{"--tcp", "[::1]"}, invalid("[::1]")},
        {{"--tcp", "127.0.0.1:9 1"}, invalid("127.0.0.1:9 1")},
    };
    for (const auto& [arguments, problem] : cases) {
        SCOPED_TRACE(problem);
        SimulatorProcess simulator(arguments);
        EXPECT_EQ(simulator.Wait(), 2);
        EXPECT_EQ(simulator.Errors(),
                  "rq4700-sim: " + problem +
                      "\nuso: rq4700-sim [--link CAMINHO] [--out PASTA] [--tcp [ENDEREÇO:]PORTA]\n"
                      "                [--ocioso SEGUNDOS] [--sem-papel] [--pouco-papel] [--tampa-aberta]\n"
                      "                [--fora-de-linha] [--gaveta-aberta] [--erro]\n"
                      "     rq4700-sim --help | --version\n");
    }
}

}  // namespace

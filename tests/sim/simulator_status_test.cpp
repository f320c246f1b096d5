// The virtual printer answers like a printer, on the line the request came
// by: the status bytes of each state on the pseudo-terminal and over TCP,
// the state typed while it runs, what waits while it does not print; and a
// connection left idle is closed so that the next sender is served.

#include <cerrno>
#include <cstring>
#include <regex>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "printer/commands.h"
#include "simulator_process.h"
#include "targets.h"
#include "tool_commands.h"

namespace {

using rq::test::FromHex;
using rq::test::SimulatorProcess;
using rq::test::TempDir;

const std::regex connectionLine("→ conexão de 127\\.0\\.0\\.1:[0-9]+");

// A program of our own at the other end of a line: it sends a request and
// reads the answer, giving up after ten seconds (a hung printer fails the
// test instead of holding it).
class Asker {
public:
    explicit Asker(int fd) : fd_(fd) {}
    ~Asker() { close(fd_); }
    Asker(const Asker&) = delete;
    Asker& operator=(const Asker&) = delete;

    void Send(const std::string& bytes)
    {
        ASSERT_EQ(send(bytes), static_cast<ssize_t>(bytes.size())) << std::strerror(errno);
    }

    // The answer's bytes in hex, as many as asked for or as came in time.
    std::string Ask(const std::string& hex, std::size_t count)
    {
        Send(FromHex(hex));
        std::string answer;
        while (answer.size() < count) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 10000) <= 0)
                break;
            char chunk[64];
            const ssize_t got = read(fd_, chunk, std::min(sizeof chunk, count - answer.size()));
            if (got <= 0)
                break;
            answer.append(chunk, static_cast<std::size_t>(got));
        }
        return rq::test::Hex(answer);
    }

private:
    ssize_t send(const std::string& bytes) { return write(fd_, bytes.data(), bytes.size()); }

    int fd_;
};

int OpenTerminal(const std::string& device) { return open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC); }

enum class Line { Terminal, Network };

struct StateCase {
    const char* name;
    std::vector<std::string> options;
    std::string answers;  // to DLE EOT 1, 2, 3 and 4
};

class StatusAnswerTest : public ::testing::TestWithParam<std::tuple<StateCase, Line>> {
protected:
    TempDir dir;
};

TEST_P(StatusAnswerTest, RealTimeRequestsAreAnsweredOnTheSameLine)
{
    const auto& [state, line] = GetParam();
    std::vector<std::string> arguments = {"--out", dir.Path(), "--tcp", "127.0.0.1:0"};
    arguments.insert(arguments.end(), state.options.begin(), state.options.end());
    SimulatorProcess simulator(arguments);
    const std::string device = simulator.WaitUntilReady();
    Asker asker(line == Line::Terminal ? OpenTerminal(device) : rq::test::ConnectTo(simulator.NetworkName()));
    EXPECT_EQ(asker.Ask("10 04 01 10 04 02 10 04 03 10 04 04", 4), state.answers);
}

const StateCase states[] = {
    {"Normal", {}, "12 12 12 12"},
    {"CoverOpen", {"--tampa-aberta"}, "1A 16 12 12"},
    {"PaperNearEnd", {"--pouco-papel"}, "12 12 12 1E"},
    {"PaperOut", {"--sem-papel"}, "1A 32 12 7E"},
    {"OffLine", {"--fora-de-linha"}, "1A 12 12 12"},
    {"DrawerOpen", {"--gaveta-aberta"}, "16 12 12 12"},
    {"CutterError", {"--erro"}, "1A 52 1A 12"},
    {"PaperOutCoverOpen", {"--sem-papel", "--tampa-aberta"}, "1A 36 12 7E"},
};

INSTANTIATE_TEST_SUITE_P(States, StatusAnswerTest,
                         ::testing::Combine(::testing::ValuesIn(states), ::testing::Values(Line::Terminal, Line::Network)),
                         [](const ::testing::TestParamInfo<std::tuple<StateCase, Line>>& test) {
                             return std::string(std::get<0>(test.param).name) +
                                    (std::get<1>(test.param) == Line::Network ? "OnTheNetwork" : "OnTheTerminal");
                         });

class SimulatorStatusTest : public ::testing::Test {
protected:
    TempDir dir;
};

TEST_F(SimulatorStatusTest, PaperStatusAndIdentityOverTheNetwork)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0", "--pouco-papel", "--gaveta-aberta"});
    simulator.WaitUntilReady();
    Asker asker(rq::test::ConnectTo(simulator.NetworkName()));
    EXPECT_EQ(asker.Ask("1D 72 01 1D 72 02", 2), "03 01");
    EXPECT_EQ(asker.Ask("1D 49 43", 9), "5F 52 51 2D 34 37 30 30 00");
}

// Typed into its terminal, a word and Enter; the answers follow the state.
TEST_F(SimulatorStatusTest, StateTypedWhileItRuns)
{
    SimulatorProcess simulator({"--out", dir.Path()});
    const std::string device = simulator.WaitUntilReady();
    Asker asker(OpenTerminal(device));
    simulator.Type("sem-papel");
    EXPECT_EQ(simulator.ReadLine(), "→ estado: sem papel");
    EXPECT_EQ(asker.Ask("10 04 04", 1), "7E");
    EXPECT_EQ(simulator.ReadLine(), "→ a impressora não imprime (sem papel): o que chega espera");
    EXPECT_EQ(simulator.ReadLine(), "[10 04 04] DLE EOT 4: sensor do rolo de papel, resposta 7E");
    simulator.Type("papel  --gaveta-aberta");
    EXPECT_EQ(simulator.ReadLine(), "→ estado: gaveta aberta");
    EXPECT_EQ(simulator.ReadLine(), "→ a impressora volta a imprimir: 3 byte(s) esperavam");
    EXPECT_EQ(simulator.ReadLine(), "[10 04 04] DLE EOT: feito ao chegar");
    EXPECT_EQ(asker.Ask("10 04 01", 1), "16");
    EXPECT_EQ(simulator.ReadLine(), "[10 04 01] DLE EOT 1: estado da impressora, resposta 16");
    simulator.Type("tampa");
    EXPECT_EQ(simulator.ReadLine(), "→ não conheço \"tampa\": digite ajuda para ver os estados");
    simulator.Type("ajuda");
    EXPECT_EQ(simulator.ReadLine(), "→ estados: sem-papel, pouco-papel, papel, tampa-aberta, tampa-fechada, fora-de-linha, "
                                    "em-linha, gaveta-aberta, gaveta-fechada, erro, sem-erro, normal; estado mostra o atual");
    simulator.Type("estado");
    EXPECT_EQ(simulator.ReadLine(), "→ estado: gaveta aberta");
    simulator.Type("normal");
    EXPECT_EQ(simulator.ReadLine(), "→ estado: normal");
    EXPECT_EQ(asker.Ask("10 04 01", 1), "12");
}

// Out of paper, the tool's cut waits in the printer and is printed when the
// paper is back, as a printer does.
TEST_F(SimulatorStatusTest, ActionWaitsForThePaper)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--sem-papel"});
    const std::string device = simulator.WaitUntilReady();
    rq::SendCut(device);
    EXPECT_EQ(simulator.ReadLine(), "→ a impressora não imprime (sem papel): o que chega espera");
    EXPECT_FALSE(rq::test::Exists(dir / "recibo-0001.txt"));
    simulator.Type("papel");
    EXPECT_EQ(simulator.ReadLine(), "→ estado: normal");
    EXPECT_EQ(simulator.ReadLine(), "→ a impressora volta a imprimir: 12 byte(s) esperavam");
    const std::vector<std::string> lines = simulator.LinesUntilMarker();
    ASSERT_EQ(lines.size(), 11u);
    EXPECT_EQ(lines[9], "[1D 56 00] GS V: guilhotina, corte total");
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0001.txt"), std::string(6, '\n'));
}

// While it waits for paper the printer takes no more than its buffer: the
// sender waits, and all of it is printed once the paper is back.
TEST_F(SimulatorStatusTest, WhatWaitsIsHeldByTheLineThenAllPrinted)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--sem-papel"});
    const std::string device = simulator.WaitUntilReady();
    // 500 lines of 40 characters: 20 KB, and less paper than a part.
    std::string text;
    for (int line = 1; line <= 500; ++line) {
        const std::string start = "Linha " + std::to_string(line) + " ";
        text += start + std::string(40 - start.size(), '=') + "\n";
    }
    rq::test::BackgroundWriter sender(open(device.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC), text + FromHex("1D 56 00"));
    EXPECT_EQ(simulator.ReadLine(), "→ a impressora não imprime (sem papel): o que chega espera");
    simulator.Type("papel");
    EXPECT_EQ(simulator.ReadLine(), "→ estado: normal");
    EXPECT_EQ(simulator.ReadLine().rfind("→ a impressora volta a imprimir: ", 0), 0u);
    for (std::string line; line.rfind("→ papel gravado: ", 0) != 0;)
        line = simulator.ReadLine();
    EXPECT_EQ(rq::test::ReadFile(dir / "recibo-0001.txt"), text);
}

// An answer that no program read, because the one that asked has closed
// the line, is not left for the next one, as on a serial port.
TEST_F(SimulatorStatusTest, AnswerNotReadIsNotLeftForTheNextProgram)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tampa-aberta"});
    const std::string device = simulator.WaitUntilReady();
    {
        // Held until the answer is on the line.
        Asker first(OpenTerminal(device));
        first.Send(FromHex("10 04 01"));
        EXPECT_EQ(simulator.ReadLine(), "→ a impressora não imprime (tampa aberta): o que chega espera");
        EXPECT_EQ(simulator.ReadLine(), "[10 04 01] DLE EOT 1: estado da impressora, resposta 1A");
    }
    EXPECT_EQ(simulator.ReadLine(), "→ resposta não lida descartada (1 byte): o programa fechou a porta sem lê-la");
    Asker second(OpenTerminal(device));
    EXPECT_EQ(second.Ask("10 04 02", 1), "16");
}

// A client that connects and sends nothing holds the printer only for the
// idle time; the one waiting in the queue is served then.
TEST_F(SimulatorStatusTest, IdleConnectionIsClosedAndTheNextIsServed)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0", "--ocioso", "1"});
    simulator.WaitUntilReady();
    Asker idle(rq::test::ConnectTo(simulator.NetworkName()));
    EXPECT_TRUE(std::regex_match(simulator.ReadLine(), connectionLine));
    {
        Asker next(rq::test::ConnectTo(simulator.NetworkName()));
        next.Send(FromHex("1B 07"));
    }
    EXPECT_EQ(simulator.ReadLine(), "→ conexão encerrada: 1 s sem dados (--ocioso), a próxima pode ser atendida");
    EXPECT_TRUE(std::regex_match(simulator.ReadLine(), connectionLine));
    EXPECT_EQ(simulator.ReadLine(), "[1B 07] ESC BEL: bipe");
    EXPECT_EQ(simulator.ReadLine(), "→ conexão encerrada");
}

// Several senders connect at once: each waits in the queue, and is served
// in its turn, as by a network printer.
TEST_F(SimulatorStatusTest, ConnectionsWaitInTheQueueAndAreServedInTurn)
{
    SimulatorProcess simulator({"--out", dir.Path(), "--tcp", "127.0.0.1:0"});
    simulator.WaitUntilReady();
    {
        Asker first(rq::test::ConnectTo(simulator.NetworkName()));
        Asker second(rq::test::ConnectTo(simulator.NetworkName()));
        Asker third(rq::test::ConnectTo(simulator.NetworkName()));
        first.Send(FromHex("1B 07"));
        second.Send(FromHex("0A"));
        third.Send(FromHex("0D"));
    }
    std::vector<std::string> lines;
    for (int line = 0; line < 9; ++line)
        lines.push_back(simulator.ReadLine());
    for (const int at : {0, 3, 6})
        EXPECT_TRUE(std::regex_match(lines[at], connectionLine)) << lines[at];
    EXPECT_EQ(lines[1], "[1B 07] ESC BEL: bipe");
    EXPECT_EQ(lines[4], "[0A] LF: avanço de papel");
    EXPECT_EQ(lines[7], "[0D] CR: retorno do carro");
    for (const int at : {2, 5, 8})
        EXPECT_EQ(lines[at], "→ conexão encerrada");
}

}  // namespace

// rq4700-enviar asking the printer (estado) and setting the line
// (--velocidade and the rest), on pseudo-terminals whose other end answers as
// each case says, and on a listener of the test's on the loopback.

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <termios.h>

#include "answering_terminal.h"
#include "cli_cases.h"
#include "loopback_peer.h"
#include "program_run.h"
#include "targets.h"

namespace rq::test {
namespace {

using CliStateTest = CliTest;
class StatePosixTest : public CliTestWithParam<StateCase> {};

// Each answer byte, one per request.
std::vector<std::string> Each(const std::string& answers)
{
    std::vector<std::string> each;
    for (char byte : answers)
        each.push_back(std::string(1, byte));
    return each;
}

const std::string fourRequests = "10 04 01 10 04 02 10 04 03 10 04 04";

TEST_P(StatePosixTest, SerialLineSaysWhatTheAnswersMean)
{
    AnsweringTerminal printer(Each(GetParam().answers));
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "estado"});
    printer.Stop();
    EXPECT_EQ(result.status, GetParam().status) << result.errors;
    EXPECT_EQ(result.output, StateReport(printer.DeviceName(), GetParam().lines));
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(Hex(printer.Received()), fourRequests);
}

INSTANTIATE_TEST_SUITE_P(States, StatePosixTest, ::testing::ValuesIn(stateCases), StateCaseName);

// A printer that does not answer the first request is asked nothing more.
TEST_F(CliStateTest, NoAnswerIsSaidAndEndsWith1)
{
    AnsweringTerminal printer({});
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "--prazo", "50", "estado"});
    printer.Stop();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "rq4700-enviar: " + printer.DeviceName() + noAnswer);
    EXPECT_EQ(Hex(printer.Received()), "10 04 01");
}

TEST_F(CliStateTest, PartAnswerShowsWhatCameAndEndsWith1)
{
    AnsweringTerminal printer({"\x12", "", "\x12"});
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "--prazo", "50", "estado"});
    printer.Stop();
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, StateReport(printer.DeviceName(),
                                         {"impressora: em linha", "tampa: sem resposta (10 04 02)",
                                          "papel: sem resposta (10 04 04)", "gaveta: pino 3 em nível baixo",
                                          "erros: nenhum"}));
    EXPECT_EQ(result.errors, "rq4700-enviar: " + printer.DeviceName() +
                                 ": a impressora não respondeu a todos os pedidos de estado; confira o cabo e a "
                                 "velocidade da linha.\n");
    EXPECT_EQ(Hex(printer.Received()), fourRequests);
}

// What the part that came says of the printing counts.
TEST_F(CliStateTest, PartAnswerThatSaysThePaperIsOutEndsWith3)
{
    AnsweringTerminal printer({"\x1A", "", "", "\x7E"});
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "--prazo", "50", "estado"});
    EXPECT_EQ(result.status, 3) << result.errors;
    EXPECT_EQ(result.output, StateReport(printer.DeviceName(),
                                         {"impressora: fora de linha", "tampa: sem resposta (10 04 02)",
                                          "papel: acabou", "gaveta: pino 3 em nível baixo",
                                          "erros: sem resposta (10 04 03)", "não pode imprimir: sem papel"}));
    EXPECT_EQ(result.errors, "");
}

// Bytes without the status bits are no answer: a line at another speed
// gives such bytes.
TEST_F(CliStateTest, GarbageIsNoStatus)
{
    AnsweringTerminal printer({"A", "BC", "\xFF", std::string(1, '\0')});
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "estado"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "rq4700-enviar: " + printer.DeviceName() +
                                 ": a resposta não é de estado (41 42 FF 00); numa porta serial, confira a velocidade, a "
                                 "paridade e os bits da linha (--velocidade, --paridade, --bits)\n")
        << "the second answer's extra byte must not be taken for the third's";
}

TEST_F(CliStateTest, GarbageAmongAnswersIsNamed)
{
    AnsweringTerminal printer({"\x12", "A", "\x12", "\x12"});
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "estado"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, StateReport(printer.DeviceName(),
                                         {"impressora: em linha", "tampa: resposta inválida 41 (10 04 02)",
                                          "papel: presente", "gaveta: pino 3 em nível baixo", "erros: nenhum"}));
}

TEST_F(CliStateTest, RawShowsEachAnswersByte)
{
    AnsweringTerminal printer({"\x12", "\x32", "", "\x7E"});
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "--prazo=50", "--bruto", "estado"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, StateReport(printer.DeviceName(),
                                         {"pedido 10 04 01: resposta 12", "pedido 10 04 02: resposta 32",
                                          "pedido 10 04 03: sem resposta", "pedido 10 04 04: resposta 7E",
                                          "impressora: em linha", "tampa: fechada",
                                          "papel: acabou; a impressão parou por falta de papel",
                                          "gaveta: pino 3 em nível baixo", "erros: sem resposta (10 04 03)",
                                          "não pode imprimir: sem papel"}));
}

TEST_F(CliStateTest, QuietSaysOnlyWhatStopsThePrinting)
{
    AnsweringTerminal ready(Each("\x12\x12\x12\x12"));
    ProgramResult result = Run({"--quieto", "--porta", ready.DeviceName(), "estado"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "");

    AnsweringTerminal coverOpen(Each("\x1A\x16\x12\x12"));
    result = Run({"--quieto", "--porta", coverOpen.DeviceName(), "estado"});
    EXPECT_EQ(result.status, 3);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "rq4700-enviar: " + coverOpen.DeviceName() + ": não pode imprimir: tampa aberta\n");
}

// estado is one action of a list, each with its own open.
TEST_F(CliStateTest, ListAsksBetweenTheActions)
{
    AnsweringTerminal printer(Each("\x12\x12\x12\x12"));
    const std::string& port = printer.DeviceName();
    const ProgramResult result = Run({"--porta", port, "estado", "bipe", "estado"});
    printer.Stop();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, StateReport(port, allWell) + Sent("bipe", 2, port) + StateReport(port, allWell));
    EXPECT_EQ(Hex(printer.Received()), fourRequests + " 1B 07 " + fourRequests);
}

// The printer on the network answers on the connection the requests came on.
TEST_F(CliStateTest, NetworkPrinterAnswers)
{
    LoopbackPeer peer([](PeerConnection& connection) {
        const std::string answers = "\x12\x12\x12\x1E";
        for (std::size_t n = 1; n <= answers.size(); ++n) {
            connection.ReadAtLeast(3 * n);
            connection.Send(answers.substr(n - 1, 1));
        }
        ReadToEnd(connection);
    });
    const ProgramResult result = Run({"--porta", peer.Name(), "estado"});
    peer.Join();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.output, StateReport(peer.Name(), {"impressora: em linha", "tampa: fechada", "papel: perto do fim",
                                                       "gaveta: pino 3 em nível baixo", "erros: nenhum",
                                                       "pode imprimir"}));
    EXPECT_EQ(Hex(peer.Received()), fourRequests);
}

// The line has what was asked while the printer is asked, and is as it was
// afterwards, every byte; so for an action that only writes.
TEST_F(CliStateTest, LineIsSetForEachActionAndPutBackExactly)
{
    AnsweringTerminal printer(Each("\x12\x12\x12\x12"));
    const termios before = SettingsOf(printer.TerminalSide());
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "--velocidade", "19200", "--parada", "2",
                                      "--controle", "xonxoff", "estado", "recibo"});
    printer.Stop();
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const std::vector<termios> during = printer.SettingsAtRequests();
    ASSERT_EQ(during.size(), 4u);
    for (const termios& line : during) {
        EXPECT_EQ(cfgetospeed(&line), B19200);
        EXPECT_NE(line.c_cflag & CSTOPB, 0u);
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
        EXPECT_EQ(line.c_cflag & CRTSCTS, 0u);
    }
    EXPECT_TRUE(SameBytes(SettingsOf(printer.TerminalSide()), before));
}

// A file named like a port is no port to ask.
TEST_F(CliStateTest, FileNamedLikeAPortIsToldThePortItMeant)
{
    const ProgramResult result = Run({"--porta", "ttyUSB0", "estado"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.errors,
              "rq4700-enviar: ttyUSB0: não é possível ler de um arquivo (para a porta, use --porta /dev/ttyUSB0)\n");
    EXPECT_FALSE(Exists(dir / "ttyUSB0"));
}

// A pseudo-terminal keeps no parity, whatever it is told.
TEST_F(CliStateTest, SettingTheLineRefusesFailsAndSendsNothing)
{
    PseudoTerminal terminal;
    const termios before = SettingsOf(terminal.TerminalSide());
    const ProgramResult result = Run({"--porta", terminal.DeviceName(), "--paridade", "par", "bipe"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "");
    EXPECT_EQ(result.errors, "rq4700-enviar: " + terminal.DeviceName() +
                                 ": I/O error 87. (87)\n" + lineRefused("--paridade par"));
    EXPECT_EQ(Hex(terminal.Take()), "");
    EXPECT_TRUE(SameBytes(SettingsOf(terminal.TerminalSide()), before));
}

// Without the line options nothing on the line changes but what every
// action changes for itself, and puts back.
TEST_F(CliStateTest, WithoutLineOptionsTheSpeedStaysAsFound)
{
    AnsweringTerminal printer(Each("\x12\x12\x12\x12"));
    const termios before = SettingsOf(printer.TerminalSide());
    const ProgramResult result = Run({"--porta", printer.DeviceName(), "estado"});
    printer.Stop();
    EXPECT_EQ(result.status, 0) << result.errors;
    const std::vector<termios> during = printer.SettingsAtRequests();
    ASSERT_EQ(during.size(), 4u);
    EXPECT_EQ(cfgetospeed(&during[0]), cfgetospeed(&before));
    EXPECT_EQ(during[0].c_cflag, before.c_cflag);
    EXPECT_TRUE(SameBytes(SettingsOf(printer.TerminalSide()), before));
}

}  // namespace
}  // namespace rq::test

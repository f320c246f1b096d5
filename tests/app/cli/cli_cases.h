#pragma once

// What the tests of rq4700-enviar share: the words of the command line with
// the commands they name (whose bytes the fixtures' tool_commands.h writes
// out), the receipt as it must arrive, the usage and the report line, all
// written out by hand.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "first_receipt.h"
#include "network_causes.h"
#include "program_run.h"
#include "targets.h"
#include "tool_commands.h"

namespace rq::test {

struct WordCase {
    const char* name;         // of the case, in plain ASCII
    const char* word;         // as typed
    const char* command;      // its entry in toolCommands
    const char* description;  // what the report calls it
};

inline void PrintTo(const WordCase& word, std::ostream* out) { *out << word.name; }

inline const WordCase singleCommandWords[] = {
    {"bipe", "bipe", "Beep", "bipe"},
    {"avanco", "avanco", "Feed", "avanço de linha"},
    {"avanco_utf8", "avanço", "Feed", "avanço de linha"},
#ifndef _WIN32  // the Windows command line comes in UTF-16: no Latin-1 there
    {"avanco_latin1", "avan\xE7o", "Feed", "avanço de linha"},  // from a Latin-1 terminal
#endif
    {"guilhotina", "guilhotina", "Cut", "corte do papel"},
    {"gaveta", "gaveta", "DrawerPulse", "pulso da gaveta"},
    {"autoteste", "autoteste", "SelfTest", "autoteste"},
};

// Each case's name in the test's name.
inline std::string WordCaseName(const ::testing::TestParamInfo<WordCase>& info) { return info.param.name; }

// The command's bytes as hexadecimal pairs.
inline std::string HexOf(const char* command) { return ToolCommandNamed(command).Hex(); }

inline std::size_t CountOf(const char* command) { return (HexOf(command).size() + 1) / 3; }

// The line that reports one action that went out.
inline std::string Sent(const std::string& description, std::size_t count, const std::string& where)
{
    return description + ": " + std::to_string(count) + (count == 1 ? " byte enviado" : " bytes enviados") +
           " para " + where + "\n";
}

// A path as the system writes it in a full path.
inline std::string Shown(const std::string& path)
{
    return std::filesystem::u8path(path).make_preferred().u8string();
}

// What rq4700-enviar says after a failure's first line, with the line of the
// ports present, which are this machine's, as "  {portas}".
inline std::string WithPortsPresentMarked(const std::string& errors)
{
    std::string marked;
    for (std::size_t start = 0; start < errors.size();) {
        const std::size_t end = std::min(errors.find('\n', start), errors.size());
        const std::string line = errors.substr(start, end - start);
        const bool present = line.rfind("  Portas encontradas: ", 0) == 0 ||
                             line == "  Nenhuma porta encontrada neste computador.";
        marked += (present ? "  {portas}" : line) + (end < errors.size() ? "\n" : "");
        start = end + 1;
    }
    return marked;
}

inline const std::string usageLines =
    "uso: rq4700-enviar [--porta NOME] [--repetir N] [--continuar] [--quieto]\n"
    "                   [--velocidade N] [--paridade P] [--bits N] [--parada N] [--controle C]\n"
    "                   [--prazo MS] [--bruto] AÇÃO...\n"
    "     rq4700-enviar --listar [--bruto]\n"
    "     rq4700-enviar --help | --version\n";

// The receipt the program must have sent, taken from received: its date
// and time come from the child's clock and locale; everything else, the COO
// number included, is the first receipt of a run.
inline std::string ExpectedReceipt(const std::string& received)
{
    const std::size_t date = received.find("Data:");
    const std::size_t time = received.find(" Hora:", date);
    const std::size_t coo = received.find("   COO:", time);
    if (date == std::string::npos || time == std::string::npos || coo == std::string::npos)
        return "no date line in " + Hex(received);
    std::string expected;
    for (const std::string& statement : FirstReceipt(received.substr(date + 5, time - date - 5),
                                                     received.substr(time + 6, coo - time - 6)))
        expected += statement;
    return expected;
}

// The actions sent by a soak of 100000 rounds of one action that was
// interrupted, read from its summary, which must say it whole: the round
// the interruption came in went out neither whole nor failed. -1 for no
// such summary.
inline long SentBeforeTheInterruption(const std::string& errors)
{
    unsigned long round = 0;
    unsigned long sent = 0;
    if (std::sscanf(errors.c_str(), "rq4700-enviar: interrompido na rodada %lu de 100000; %lu ", &round, &sent) != 2 ||
        round != sent + 1)
        return -1;
    const std::string summary = "rq4700-enviar: interrompido na rodada " + std::to_string(round) + " de 100000; " +
                                std::to_string(sent) + (sent == 1 ? " ação enviada\n" : " ações enviadas\n");
    return errors == summary ? static_cast<long>(sent) : -1;
}

// Standard output opened on file, which the port's bytes reach when the
// name is empty.
inline ProgramStreams OutputTo(const std::string& file)
{
    ProgramStreams streams;
    streams.outputFile = file;
    return streams;
}

// A printer's answers to DLE EOT 1 to 4, one byte each, by the standard
// layout of the status bytes (every answer has bits 1 and 4 set, 0 and 7
// clear: 12 says nothing is wrong), and what estado must say of them.
struct StateCase {
    const char* name;
    const char* answers;
    std::vector<std::string> lines;  // beneath "estado de PORT:"
    int status;
};

inline void PrintTo(const StateCase& state, std::ostream* out) { *out << state.name; }

inline std::string StateCaseName(const ::testing::TestParamInfo<StateCase>& info) { return info.param.name; }

inline const std::vector<std::string> allWell = {"impressora: em linha", "tampa: fechada", "papel: presente",
                                                 "gaveta: pino 3 em nível baixo", "erros: nenhum", "pode imprimir"};

inline const StateCase stateCases[] = {
    {"ready", "\x12\x12\x12\x12", allWell, 0},
    {"drawer_pin_high", "\x16\x12\x12\x12",
     {"impressora: em linha", "tampa: fechada", "papel: presente", "gaveta: pino 3 em nível alto", "erros: nenhum",
      "pode imprimir"},
     0},
    {"paper_near_end", "\x12\x12\x12\x1E",
     {"impressora: em linha", "tampa: fechada", "papel: perto do fim", "gaveta: pino 3 em nível baixo", "erros: nenhum",
      "pode imprimir"},
     0},
    {"cover_open", "\x1A\x16\x12\x12",
     {"impressora: fora de linha", "tampa: aberta", "papel: presente", "gaveta: pino 3 em nível baixo", "erros: nenhum",
      "não pode imprimir: tampa aberta"},
     3},
    {"paper_out", "\x1A\x32\x12\x7E",
     {"impressora: fora de linha", "tampa: fechada", "papel: acabou; a impressão parou por falta de papel",
      "gaveta: pino 3 em nível baixo", "erros: nenhum", "não pode imprimir: sem papel"},
     3},
    {"feeding_by_button", "\x5A\x1A\x12\x12",
     {"impressora: fora de linha; o botão de avanço está pressionado; o papel está sendo avançado pelo botão",
      "tampa: fechada", "papel: presente", "gaveta: pino 3 em nível baixo", "erros: nenhum",
      "não pode imprimir: fora de linha"},
     3},
    {"off_line", "\x1A\x12\x12\x12",
     {"impressora: fora de linha", "tampa: fechada", "papel: presente", "gaveta: pino 3 em nível baixo", "erros: nenhum",
      "não pode imprimir: fora de linha"},
     3},
    {"paper_out_cover_open", "\x1A\x36\x12\x7E",
     {"impressora: fora de linha", "tampa: aberta", "papel: acabou; a impressão parou por falta de papel",
      "gaveta: pino 3 em nível baixo", "erros: nenhum", "não pode imprimir: tampa aberta, sem papel"},
     3},
    {"cutter_error", "\x1A\x52\x1A\x12",
     {"impressora: fora de linha", "tampa: fechada", "papel: presente", "gaveta: pino 3 em nível baixo",
      "erros: na guilhotina", "não pode imprimir: com erro"},
     3},
    {"cutter_error_waiting", "\x3A\x52\x1A\x12",
     {"impressora: fora de linha, esperando voltar à linha", "tampa: fechada", "papel: presente",
      "gaveta: pino 3 em nível baixo", "erros: na guilhotina", "não pode imprimir: com erro"},
     3},
    {"unrecoverable_and_hot_head", "\x1A\x52\x72\x12",
     {"impressora: fora de linha", "tampa: fechada", "papel: presente", "gaveta: pino 3 em nível baixo",
      "erros: irrecuperável, que se recupera sozinho (cabeça superaquecida, por exemplo)", "não pode imprimir: com erro"},
     3},
};

inline const StateCase& StateCaseNamed(const std::string& name)
{
    for (const StateCase& state : stateCases) {
        if (name == state.name)
            return state;
    }
    throw std::logic_error("no state case " + name);
}

// What estado says of the port, before standard error's lines.
inline std::string StateReport(const std::string& port, const std::vector<std::string>& lines)
{
    std::string text = "estado de " + port + ":\n";
    for (const std::string& line : lines)
        text += "  " + line + "\n";
    return text;
}

inline const std::string noAnswer =
    ": a impressora não respondeu (a ligação só envia, ou o modelo não responde a pedidos de estado)\n";

// The lines beneath the first of a failure whose serial line did not take
// what option asked.
inline std::string lineRefused(const std::string& option)
{
    return "  A porta não aceitou " + option +
           " e ficou como estava.\n"
           "  Confira a configuração da impressora (a página de autoteste mostra a velocidade, a paridade e os "
           "bits) e se a porta aceita essa configuração.\n";
}

// Runs the program in a temporary folder of the test's own, so that names
// such as port.bin land there.
class CliTest : public ::testing::Test {
protected:
    ProgramResult Run(const std::vector<std::string>& arguments, ProgramStreams streams = {})
    {
        if (streams.folder.empty())
            streams.folder = dir.Path();
        return RunProgram(arguments, streams);
    }

    TempDir dir;
};

template <typename Param>
class CliTestWithParam : public CliTest, public ::testing::WithParamInterface<Param> {};

}  // namespace rq::test

#pragma once

// What the tests of rq4700-enviar share: the words of the command line with
// the commands they name (whose bytes the fixtures' tool_commands.h writes
// out), the receipt as it must arrive, the usage and the report line, all
// written out by hand.

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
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
    "uso: rq4700-enviar [--porta NOME] [--repetir N] [--continuar] [--quieto] AÇÃO...\n"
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

#pragma once

// What the virtual printer makes of each of the tool's commands (by their
// names in tool_commands.h): its log lines, one for each command it reads,
// and whether the command cuts the paper, after which a sheet is saved.

#include <map>
#include <string>
#include <vector>

#include "sim/event.h"

namespace rq::test {

// The log lines of decoded events, one each.
inline std::vector<std::string> LogLines(const std::vector<rq::sim::Event>& events)
{
    std::vector<std::string> lines;
    for (const rq::sim::Event& event : events)
        lines.push_back(rq::sim::LogLine(event));
    return lines;
}

struct ToolCommandLog {
    std::vector<std::string> lines;
    bool cuts;
};

// The receipt's lone record separator, before its drawer pulse and cut.
inline const std::string receiptSeparatorLine = "[1E] RS: separador de registro, ignorado";

inline const ToolCommandLog& LogOf(const std::string& command)
{
    static const std::string feed = "[0A] LF: avanço de papel";
    static const std::string cr = "[0D] CR: retorno do carro";
    static const std::map<std::string, ToolCommandLog> logs = {
        {"Beep", {{"[1B 07] ESC BEL: bipe"}, false}},
        {"Feed", {{feed}, false}},
        {"Cut", {{feed, cr, feed, feed, cr, feed, feed, cr, feed, "[1D 56 00] GS V: guilhotina, corte total"}, true}},
        {"DrawerPulse", {{"[1B 70 00 96 FF] ESC p: gaveta, pino 2, 300 ms ligado, 510 ms desligado"}, false}},
        {"SelfTest", {{"[1F 74] US t: auto teste"}, true}},
    };
    return logs.at(command);
}

}  // namespace rq::test

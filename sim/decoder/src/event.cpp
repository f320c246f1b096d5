#include "sim/event.h"

#include "command_table.h"

namespace rq::sim {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!text.empty())
            text += ' ';
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return text;
}

std::string Describe(const Event& event)
{
    if (event.kind == EventKind::Text)
        return "texto \"" + Utf8FromLatin1(event.bytes) + "\"";
    return CommandTable::Describe(event);
}

std::string LogLine(const Event& event) { return "[" + Hex(event.bytes) + "] " + Describe(event); }

}  // namespace rq::sim

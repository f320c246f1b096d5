#include "sim/event.h"

namespace rq::sim {

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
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
    return event.what.empty() ? "desconhecido" : event.what;
}

std::string LogLine(const Event& event)
{
    if (event.bytes.empty())
        return Describe(event);
    std::string hex = Hex(event.bytes);
    if (event.length > event.bytes.size())
        hex += " … (" + std::to_string(event.length) + " bytes)";
    return "[" + hex + "] " + Describe(event);
}

}  // namespace rq::sim

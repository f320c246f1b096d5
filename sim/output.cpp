#include "output.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace rq::sim {

namespace {

std::chrono::steady_clock::time_point lastFlush;

}  // namespace

void Say(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    const auto now = std::chrono::steady_clock::now();
    if (now - lastFlush > std::chrono::milliseconds(100))
        Flush();
}

void Flush()
{
    std::fflush(stdout);
    lastFlush = std::chrono::steady_clock::now();
}

void Complain(const std::string& line)
{
    Flush();
    std::fprintf(stderr, "rq4700-sim: %s\n", line.c_str());
}

std::string Printable(const std::string& text)
{
    std::string shown;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte < 0x20 || byte == 0x7F) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            shown += escape;
            continue;
        }
        // U+061C, U+200E and U+200F, U+202A to U+202E, U+2066 to U+2069: the
        // marks and embeddings that turn the order of what follows.
        if (at + 1 < text.size() && byte == 0xD8 && static_cast<unsigned char>(text[at + 1]) == 0x9C) {
            shown += "\\u061C";
            ++at;
            continue;
        }
        if (at + 2 < text.size() && byte == 0xE2) {
            const auto second = static_cast<unsigned char>(text[at + 1]);
            const auto third = static_cast<unsigned char>(text[at + 2]);
            const unsigned code = 0x2000 | (second & 0x3F) << 6 | (third & 0x3F);
            if (second >= 0x80 && (code == 0x200E || code == 0x200F || (code >= 0x202A && code <= 0x202E) ||
                                   (code >= 0x2066 && code <= 0x2069))) {
                char escape[8];
                std::snprintf(escape, sizeof escape, "\\u%04X", code);
                shown += escape;
                at += 2;
                continue;
            }
        }
        shown += text[at];
    }
    return shown;
}

}  // namespace rq::sim

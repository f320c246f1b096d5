#include "port_help/shown_text.h"

#include "port/utf16.h"

namespace rq {

namespace {

// A character that draws nothing and steers how others are laid out: the
// bidirectional marks, embeddings, overrides and isolates, the zero-width
// characters, the line and paragraph separators, invisible operators, the
// byte order mark, interlinear annotation and tags.
bool IsFormatControl(char32_t c)
{
    return c == 0x061C || c == 0x180E || (c >= 0x200B && c <= 0x200F) || (c >= 0x2028 && c <= 0x202E) ||
           (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) || c == 0xFEFF ||
           (c >= 0xFFF9 && c <= 0xFFFB) || c == 0xE0001 || (c >= 0xE0020 && c <= 0xE007F);
}

bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

std::string Hex(unsigned long value, int digits)
{
    static const char digitsOf[] = "0123456789ABCDEF";
    std::string text(static_cast<std::size_t>(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        text[static_cast<std::size_t>(i)] = digitsOf[value & 0xF];
    return text;
}

}  // namespace

std::string ShownText(std::string_view text)
{
    std::string shown;
    shown.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        std::size_t length = 0;
        if (!DecodeUtf8(text, at, character, length)) {
            shown += "\\x" + Hex(static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        if (character < 0x80 && IsControl(character))
            shown += "\\x" + Hex(character, 2);
        else if (IsControl(character) || IsFormatControl(character))
            shown += "\\u" + Hex(character, character > 0xFFFFF ? 6 : character > 0xFFFF ? 5 : 4);
        else
            shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}

}  // namespace rq

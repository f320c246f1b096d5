#pragma once

#include <string>
#include <string_view>

namespace rq {

// UTF-16 text, as Windows hands over a field's text or the command line, in
// the UTF-8 that port names travel in, every character unchanged. A lone
// half of a pair, which is no character, keeps the three bytes it would take
// as one: no strict reader of UTF-8 accepts them, so a name holding one is
// refused (123) rather than opened as something nobody typed.
inline std::string Utf8FromUtf16(std::u16string_view text)
{
    std::string utf8;
    utf8.reserve(text.size() * 3);
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t character = text[i];
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] < 0xE000)
            character = 0x10000 + ((character - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (character < 0x80) {
            utf8 += static_cast<char>(character);
        } else if (character < 0x800) {
            utf8 += static_cast<char>(0xC0 | character >> 6);
            utf8 += static_cast<char>(0x80 | (character & 0x3F));
        } else if (character < 0x10000) {
            utf8 += static_cast<char>(0xE0 | character >> 12);
            utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (character & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | character >> 18);
            utf8 += static_cast<char>(0x80 | (character >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (character >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (character & 0x3F));
        }
    }
    return utf8;
}

}  // namespace rq

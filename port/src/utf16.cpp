#include "port/utf16.h"

namespace rq {

namespace {

constexpr char16_t Replacement = 0xFFFD;

bool IsFollower(unsigned char byte) { return (byte & 0xC0) == 0x80; }

void Append(std::u16string& utf16, char32_t character)
{
    if (character < 0x10000) {
        utf16 += static_cast<char16_t>(character);
    } else {
        utf16 += static_cast<char16_t>(0xD800 + ((character - 0x10000) >> 10));
        utf16 += static_cast<char16_t>(0xDC00 + ((character - 0x10000) & 0x3FF));
    }
}

}  // namespace

bool DecodeUtf8(std::string_view utf8, std::size_t at, char32_t& character, std::size_t& length)
{
    const auto byte = [&utf8](std::size_t index) { return static_cast<unsigned char>(utf8[index]); };
    const unsigned char lead = byte(at);
    char32_t lowest = 0;
    if (lead < 0x80) {
        character = lead;
        length = 1;
        return true;
    }
    if (lead >= 0xC2 && lead < 0xE0) {
        character = lead & 0x1F;
        length = 2;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead < 0xF0) {
        character = lead & 0x0F;
        length = 3;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead < 0xF5) {
        character = lead & 0x07;
        length = 4;
        lowest = 0x10000;
    } else {
        return false;
    }
    if (at + length > utf8.size())
        return false;
    for (std::size_t index = at + 1; index < at + length; ++index) {
        if (!IsFollower(byte(index)))
            return false;
        character = character << 6 | (byte(index) & 0x3F);
    }
    return character >= lowest && character <= 0x10FFFF && (character < 0xD800 || character > 0xDFFF);
}

bool StrictUtf16FromUtf8(std::string_view utf8, std::u16string& utf16)
{
    std::u16string converted;
    converted.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t character = 0;
        std::size_t length = 0;
        if (!DecodeUtf8(utf8, at, character, length)) {
            utf16.clear();
            return false;
        }
        Append(converted, character);
        at += length;
    }
    utf16 = std::move(converted);
    return true;
}

std::u16string Utf16FromUtf8(std::string_view utf8)
{
    std::u16string utf16;
    utf16.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t character = 0;
        std::size_t length = 0;
        if (DecodeUtf8(utf8, at, character, length)) {
            Append(utf16, character);
            at += length;
        } else {
            utf16 += Replacement;
            ++at;
        }
    }
    return utf16;
}

std::string Utf8FromUtf16(std::u16string_view utf16)
{
    std::string utf8;
    utf8.reserve(utf16.size() * 3);
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t character = utf16[i];
        if (character >= 0xD800 && character < 0xDC00 && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] < 0xE000)
            character = 0x10000 + ((character - 0xD800) << 10) + (utf16[++i] - 0xDC00);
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

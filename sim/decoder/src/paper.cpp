#include "sim/paper.h"

namespace rq::sim {

PrintMode PrintMode::FromByte(unsigned char n) noexcept
{
    PrintMode mode;
    mode.fontB = (n & 0x01) != 0;
    mode.emphasised = (n & 0x08) != 0;
    mode.doubleHeight = (n & 0x10) != 0;
    mode.doubleWidth = (n & 0x20) != 0;
    mode.underline = (n & 0x80) != 0;
    return mode;
}

int PrintMode::CharWidth() const noexcept { return (fontB ? 9 : 12) * (doubleWidth ? 2 : 1); }

int PrintMode::CharHeight() const noexcept { return (fontB ? 17 : 24) * (doubleHeight ? 2 : 1); }

bool PrintMode::operator==(const PrintMode& other) const noexcept
{
    return fontB == other.fontB && emphasised == other.emphasised &&
           doubleHeight == other.doubleHeight && doubleWidth == other.doubleWidth &&
           underline == other.underline;
}

int Sheet::Length() const noexcept
{
    int length = 0;
    for (const PaperLine& line : lines)
        length += line.advance;
    return length;
}

std::string Sheet::Text() const
{
    std::string text;
    for (const PaperLine& line : lines) {
        for (const Run& run : line.runs)
            text += Utf8FromLatin1(run.text);
        text += '\n';
    }
    return text;
}

std::string Utf8FromLatin1(const std::string& text)
{
    std::string utf8;
    utf8.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

}  // namespace rq::sim

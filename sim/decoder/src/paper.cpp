#include "sim/paper.h"

namespace rq::sim {

PrintMode PrintMode::WithByte(unsigned char n) const noexcept
{
    PrintMode mode = *this;
    mode.fontB = (n & 0x01) != 0;
    mode.emphasised = (n & 0x08) != 0;
    mode.height = (n & 0x10) != 0 ? 2 : 1;
    mode.width = (n & 0x20) != 0 ? 2 : 1;
    mode.underline = (n & 0x80) != 0 ? 1 : 0;
    return mode;
}

bool PrintMode::operator==(const PrintMode& other) const noexcept
{
    return fontB == other.fontB && emphasised == other.emphasised && doubleStrike == other.doubleStrike &&
           underline == other.underline && width == other.width && height == other.height &&
           reverse == other.reverse;
}

Bitmap::Bitmap(int width_, int height_)
    : width(width_), height(height_), bits(static_cast<std::size_t>(Stride()) * height_)
{
}

Bitmap Bitmap::Scaled(int sx, int sy) const
{
    if (sx == 1 && sy == 1)
        return *this;
    Bitmap scaled(width * sx, height * sy);
    for (int y = 0; y < scaled.height; ++y) {
        for (int x = 0; x < scaled.width; ++x) {
            if (At(x / sx, y / sy))
                scaled.Set(x, y);
        }
    }
    return scaled;
}

int Run::Width() const noexcept
{
    if (image.width > 0)
        return image.width;
    return blank + static_cast<int>(text.size()) * mode.CharWidth();
}

int Run::Height() const noexcept
{
    if (image.width > 0)
        return image.height;
    return text.empty() ? 0 : mode.CharHeight();
}

bool PaperLine::Pictures() const noexcept
{
    bool picture = false;
    for (const Run& run : runs) {
        if (!run.text.empty())
            return false;
        picture = picture || run.image.width > 0;
    }
    return picture;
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
        if (line.Pictures()) {
            if (!line.caption.empty())
                text += line.caption + '\n';
            continue;
        }
        for (const Run& run : line.runs) {
            text.append(static_cast<std::size_t>((run.blank + 11) / 12), ' ');
            text += Utf8FromLatin1(run.text);
        }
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

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace rq::sim {

// The virtual printer's paper, measured in dots of 1/180 inch: 512 dots of
// print width, font A 12 x 24 dots (42 columns), font B 9 x 17 (56 columns).
// Text is kept in the printer's code page, Latin-1: one byte, one character.
constexpr int PrintWidth = 512;
constexpr int DefaultLineSpacing = 30;

// How characters are printed: what ESC !, ESC E, ESC G, ESC -, GS ! and
// GS B select.
struct PrintMode {
    bool fontB = false;
    bool emphasised = false;    // ESC E, ESC ! bit 3
    bool doubleStrike = false;  // ESC G: printed as emphasis
    int underline = 0;          // dots thick: 0, 1 or 2
    int width = 1;              // character size, 1 to 8 times
    int height = 1;
    bool reverse = false;       // white on black

    // The mode ESC ! n gives, from this one: font, emphasis, double height
    // and width and underline come from n, the rest is kept.
    PrintMode WithByte(unsigned char n) const noexcept;
    // ESC ! n from the normal mode.
    static PrintMode FromByte(unsigned char n) noexcept { return PrintMode().WithByte(n); }
    bool Bold() const noexcept { return emphasised || doubleStrike; }
    int CellWidth() const noexcept { return fontB ? 9 : 12; }
    int CellHeight() const noexcept { return fontB ? 17 : 24; }
    int CharWidth() const noexcept { return CellWidth() * width; }    // dots, size included
    int CharHeight() const noexcept { return CellHeight() * height; }
    bool operator==(const PrintMode& other) const noexcept;
    bool operator!=(const PrintMode& other) const noexcept { return !(*this == other); }
};

// Black and white dots, one bit each, row after row, the leftmost dot in
// the highest bit of a row's first byte.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;

    Bitmap() = default;
    Bitmap(int width, int height);
    int Stride() const noexcept { return (width + 7) / 8; }
    bool At(int x, int y) const noexcept
    {
        return (bits[static_cast<std::size_t>(y) * Stride() + x / 8] & (0x80 >> (x % 8))) != 0;
    }
    void Set(int x, int y) noexcept { bits[static_cast<std::size_t>(y) * Stride() + x / 8] |= 0x80 >> (x % 8); }
    // Each dot as a block of sx by sy dots.
    Bitmap Scaled(int sx, int sy) const;
};

// Something printed on a line, side by side with the others: characters in
// one mode, a blank (a tab), or a picture (a bit image, a barcode).
struct Run {
    std::string text;
    PrintMode mode;
    int blank = 0;   // dots, for a tab
    Bitmap image;    // when width is not 0
    int Width() const noexcept;
    int Height() const noexcept;
};

// One line of paper. A line fed with nothing printed has no runs and a height
// of 0. The paper moves on by the line spacing, or by the height of the
// tallest thing on the line when that is more; a picture of its own (a
// raster image, a barcode) moves it by its height. What stands on a line
// stands on its base line, from left, the dots from the paper's printable
// edge; upside down, the line is turned half round within the print width.
struct PaperLine {
    std::vector<Run> runs;
    int height = 0;
    int advance = 0;
    int left = 0;
    bool upsideDown = false;
    // What the text file shows of a line with pictures only, or nothing.
    std::string caption;
    bool Pictures() const noexcept;  // only pictures and blanks, no text
};

enum class CutKind { Full, Partial };

// The paper between two cuts, or a part of it: paper longer than the
// picture limit is saved in parts, all but the last one continued.
struct Sheet {
    std::vector<PaperLine> lines;
    CutKind cut = CutKind::Full;
    int part = 0;            // 1, 2, ... for parts; 0 for a whole sheet
    bool continued = false;  // more of the same paper follows

    // The paper's length in dots: the sum of the lines' advances.
    int Length() const noexcept;
    // What is printed, one text line per paper line, each ended by "\n",
    // in UTF-8; nothing is padded or trimmed. A tab is shown as the spaces
    // of font A that fill it, a line of pictures by its caption or not at all.
    std::string Text() const;
};

// Latin-1 bytes as UTF-8.
std::string Utf8FromLatin1(const std::string& text);

}  // namespace rq::sim

#pragma once

#include <string>
#include <vector>

namespace rq::sim {

// The virtual printer's paper, measured in dots of 1/180 inch: 512 dots of
// print width, font A 12 x 24 dots (42 columns), font B 9 x 17 (56 columns).
// Text is kept in the printer's code page, Latin-1: one byte, one character.
constexpr int PrintWidth = 512;
constexpr int DefaultLineSpacing = 30;

// The print mode selected by ESC ! n.
struct PrintMode {
    bool fontB = false;         // bit 0
    bool emphasised = false;    // bit 3
    bool doubleHeight = false;  // bit 4
    bool doubleWidth = false;   // bit 5
    bool underline = false;     // bit 7

    static PrintMode FromByte(unsigned char n) noexcept;
    int CharWidth() const noexcept;   // dots, double width included
    int CharHeight() const noexcept;  // dots, double height included
    bool operator==(const PrintMode& other) const noexcept;
    bool operator!=(const PrintMode& other) const noexcept { return !(*this == other); }
};

// Characters printed in one mode, side by side.
struct Run {
    std::string text;
    PrintMode mode;
};

// One line of paper. A line fed with nothing printed has no runs and a height
// of 0. The paper moves on by the line spacing, or by the height of the
// tallest character when that is more.
struct PaperLine {
    std::vector<Run> runs;
    int height = 0;
    int advance = 0;
};

enum class CutKind { Full, Partial };

// The paper between two cuts.
struct Sheet {
    std::vector<PaperLine> lines;
    CutKind cut = CutKind::Full;

    // The paper's length in dots: the sum of the lines' advances.
    int Length() const noexcept;
    // What is printed, one text line per paper line, each ended by "\n",
    // in UTF-8; nothing is padded or trimmed.
    std::string Text() const;
};

// Latin-1 bytes as UTF-8.
std::string Utf8FromLatin1(const std::string& text);

}  // namespace rq::sim

#pragma once

#include <cstdint>
#include <vector>

#include "png_writer.h"
#include "sim/paper.h"

namespace rq::sim {

// The picture of a sheet, one pixel a dot, drawn a strip of rows at a time
// so that a sheet of any length costs the memory of one strip: the paper is
// 576 wide (512 printed, 32 of margin each side), with 24 above the first
// line and 12 below the last, a torn edge there, or a dashed one on a part
// the paper continues from. A sheet of length L is 576 x (L + 36).
// Characters are drawn in DejaVu Sans Mono through QtGui: a QGuiApplication
// (any platform, offscreen will do) must exist while pictures are drawn.
constexpr int PictureWidth = 576;
constexpr int PictureMargin = (PictureWidth - PrintWidth) / 2;
constexpr int PictureTop = 24;
constexpr int TornEdgeHeight = 12;

class SheetPicture {
public:
    // The sheet must outlive the picture.
    explicit SheetPicture(const Sheet& sheet);

    int Height() const noexcept { return height_; }
    // Its colours: transparent, the paper's edge, then paper to ink in 14 steps.
    static const std::vector<PngWriter::Colour>& Palette();
    // Rows from top, count of them, as palette indices, PictureWidth a row.
    void Draw(int top, int count, std::uint8_t* indices);

private:
    void DrawLine(const PaperLine& line);

    const Sheet& sheet_;
    int paperBottom_;
    int height_;
    std::vector<int> lineTops_;
    std::size_t firstLine_ = 0;  // the first line that may reach the next strip
    std::vector<std::uint8_t> ink_;   // a line's coverage, PrintWidth by its height
};

}  // namespace rq::sim

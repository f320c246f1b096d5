#include "receipt_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

namespace rq::sim {

namespace {

// How much ink each dot of a character's cell takes, 0 to 255, for the 256
// characters of the code page in one font; drawn once, then copied.
class Glyphs {
public:
    Glyphs(int width, int height, bool bold) : width_(width), height_(height)
    {
        QImage cell(width, height, QImage::Format_ARGB32_Premultiplied);
        const QFont font = CellFont(bold);
        for (int byte = 0x20; byte < 256; ++byte) {
            cell.fill(Qt::transparent);
            QPainter painter(&cell);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            painter.setPen(Qt::white);
            painter.drawText(QRectF(0, 0, width, height), Qt::AlignCenter, QString(QChar(byte)));
            painter.end();
            std::vector<std::uint8_t>& mask = masks_[static_cast<std::size_t>(byte)];
            mask.resize(static_cast<std::size_t>(width) * height);
            for (int y = 0; y < height; ++y) {
                const auto* pixels = reinterpret_cast<const QRgb*>(cell.constScanLine(y));
                for (int x = 0; x < width; ++x)
                    mask[static_cast<std::size_t>(y) * width + x] = static_cast<std::uint8_t>(qAlpha(pixels[x]));
            }
        }
    }

    // Null for a byte that draws nothing.
    const std::uint8_t* Of(unsigned char byte) const
    {
        return masks_[byte].empty() ? nullptr : masks_[byte].data();
    }

private:
    // The largest monospace font whose characters fit the printer's cell.
    QFont CellFont(bool bold) const
    {
        QFont font(QStringLiteral("DejaVu Sans Mono"));
        font.setStyleHint(QFont::TypeWriter);
        font.setFixedPitch(true);
        font.setBold(bold);
        for (int size = height_; size > 4; --size) {
            font.setPixelSize(size);
            const QFontMetricsF metrics(font);
            if (metrics.horizontalAdvance(QLatin1Char('M')) <= width_ && metrics.height() <= height_ + 1)
                break;
        }
        return font;
    }

    int width_;
    int height_;
    std::array<std::vector<std::uint8_t>, 256> masks_;
};

const Glyphs& GlyphsOf(const PrintMode& mode)
{
    static const Glyphs fontA(12, 24, false);
    static const Glyphs fontABold(12, 24, true);
    static const Glyphs fontB(9, 17, false);
    static const Glyphs fontBBold(9, 17, true);
    if (mode.fontB)
        return mode.Bold() ? fontBBold : fontB;
    return mode.Bold() ? fontABold : fontA;
}

constexpr std::uint8_t Transparent = 0;
constexpr std::uint8_t Edge = 1;
constexpr std::uint8_t Paper = 2;

constexpr int Shades = 14;  // paper to ink, with the edge and the transparent: 16 colours

std::uint8_t Shade(std::uint8_t ink) { return static_cast<std::uint8_t>(Paper + (ink * (Shades - 1) + 127) / 255); }

}  // namespace

const std::vector<PngWriter::Colour>& SheetPicture::Palette()
{
    static const std::vector<PngWriter::Colour> palette = [] {
        std::vector<PngWriter::Colour> colours = {{0, 0, 0, 0}, {190, 190, 185, 255}};
        const int paper[] = {255, 255, 250};
        const int ink[] = {25, 25, 30};
        for (int step = 0; step < Shades; ++step) {
            std::uint8_t mixed[3];
            for (int channel = 0; channel < 3; ++channel)
                mixed[channel] =
                    static_cast<std::uint8_t>(paper[channel] + (ink[channel] - paper[channel]) * step / (Shades - 1));
            colours.push_back({mixed[0], mixed[1], mixed[2], 255});
        }
        return colours;
    }();
    return palette;
}

SheetPicture::SheetPicture(const Sheet& sheet)
    : sheet_(sheet), paperBottom_(PictureTop + sheet.Length()), height_(paperBottom_ + TornEdgeHeight)
{
    int top = PictureTop;
    for (const PaperLine& line : sheet.lines) {
        lineTops_.push_back(top);
        top += line.advance;
    }
}

// The line's ink, PrintWidth wide and as high as the line, into ink_: each
// run on the line's base line, one after the other from its left.
void SheetPicture::DrawLine(const PaperLine& line)
{
    ink_.assign(static_cast<std::size_t>(PrintWidth) * line.height, 0);
    const auto put = [this](int x, int y, std::uint8_t ink) {
        if (x >= 0 && x < PrintWidth) {
            std::uint8_t& dot = ink_[static_cast<std::size_t>(y) * PrintWidth + x];
            dot = std::max(dot, ink);
        }
    };
    int left = line.left;
    for (const Run& run : line.runs) {
        const int base = line.height - run.Height();
        if (run.image.width > 0) {
            for (int y = 0; y < run.image.height; ++y) {
                for (int x = 0; x < run.image.width; ++x) {
                    if (run.image.At(x, y))
                        put(left + x, base + y, 255);
                }
            }
            left += run.Width();
            continue;
        }
        left += run.blank;
        const Glyphs& glyphs = GlyphsOf(run.mode);
        const int cellWidth = run.mode.CellWidth();
        const int width = run.mode.CharWidth();
        const int height = run.mode.CharHeight();
        for (const char c : run.text) {
            const std::uint8_t* mask = glyphs.Of(static_cast<unsigned char>(c));
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    std::uint8_t ink = mask ? mask[(y / run.mode.height) * cellWidth + x / run.mode.width] : 0;
                    if (run.mode.reverse)
                        ink = static_cast<std::uint8_t>(255 - ink);
                    put(left + x, base + y, ink);
                }
            }
            for (int y = height - 1 - run.mode.underline; y < height - 1; ++y) {
                for (int x = 0; x < width; ++x)
                    put(left + x, base + y, 255);
            }
            left += width;
        }
    }
    if (line.upsideDown)
        std::reverse(ink_.begin(), ink_.end());
}

void SheetPicture::Draw(int top, int count, std::uint8_t* indices)
{
    // Paper with its edges, then the lines' ink on it.
    for (int row = 0; row < count; ++row) {
        const int y = top + row;
        std::uint8_t* pixels = indices + static_cast<std::size_t>(row) * PictureWidth;
        if (y < paperBottom_) {
            std::memset(pixels, Paper, PictureWidth);
            pixels[0] = pixels[PictureWidth - 1] = Edge;
            if (y == 0)
                std::memset(pixels, Edge, PictureWidth);
            continue;
        }
        const double depth = y - paperBottom_ + 0.5;
        for (int x = 0; x < PictureWidth; ++x) {
            if (sheet_.continued) {
                // The paper goes on: a dashed line where it is cut off here.
                pixels[x] = y - paperBottom_ == TornEdgeHeight / 2 && x % 8 < 4 ? Edge : Paper;
                continue;
            }
            // Teeth 16 wide from the right, 11.5 deep at their points.
            const double offset = std::fmod(PictureWidth - (x + 0.5), 16.0);
            const double edge = (TornEdgeHeight - 0.5) * (1 - std::abs(offset - 8) / 8);
            pixels[x] = depth < edge - 1 ? Paper : depth < edge + 0.5 ? Edge : Transparent;
        }
        if (sheet_.continued)
            pixels[0] = pixels[PictureWidth - 1] = Edge;
    }
    while (firstLine_ < sheet_.lines.size() && lineTops_[firstLine_] + sheet_.lines[firstLine_].height <= top)
        ++firstLine_;
    for (std::size_t index = firstLine_; index < sheet_.lines.size() && lineTops_[index] < top + count; ++index) {
        const PaperLine& line = sheet_.lines[index];
        if (line.height == 0 || line.runs.empty())
            continue;
        DrawLine(line);
        const int from = std::max(top, lineTops_[index]);
        const int to = std::min(top + count, lineTops_[index] + line.height);
        for (int y = from; y < to; ++y) {
            const std::uint8_t* ink = &ink_[static_cast<std::size_t>(y - lineTops_[index]) * PrintWidth];
            std::uint8_t* pixels = indices + static_cast<std::size_t>(y - top) * PictureWidth + PictureMargin;
            for (int x = 0; x < PrintWidth; ++x) {
                if (ink[x] != 0)
                    pixels[x] = Shade(ink[x]);
            }
        }
    }
}

}  // namespace rq::sim

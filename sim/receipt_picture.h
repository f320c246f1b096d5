#pragma once

#include <QImage>

#include "sim/paper.h"

namespace rq::sim {

// The picture of a sheet, one pixel a dot: the paper is 576 wide (512
// printed, 32 of margin each side), with 24 above the first line and a torn
// edge 12 high below the last, so a sheet of length L is 576 x (L + 36).
// Needs a QGuiApplication (any platform, offscreen will do) for its fonts.
constexpr int PictureWidth = 576;
constexpr int PictureMargin = (PictureWidth - PrintWidth) / 2;
constexpr int PictureTop = 24;
constexpr int TornEdgeHeight = 12;

QImage DrawSheet(const Sheet& sheet);

}  // namespace rq::sim

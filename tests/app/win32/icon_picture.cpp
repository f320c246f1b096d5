#include "icon_picture.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "mainicon.xpm"

namespace rq::test {

namespace {

constexpr int Side = 32;

struct Xpm {
    std::map<std::uint32_t, char> keyOf;  // 0xRRGGBB -> pixel character
    char transparent = ' ';
    Picture rows;
};

Xpm ReadXpm()
{
    Xpm xpm;
    int width = 0, height = 0, colours = 0, perPixel = 0;
    if (std::sscanf(mainicon[0], "%d %d %d %d", &width, &height, &colours, &perPixel) != 4 || width != Side ||
        height != Side || perPixel != 1)
        throw std::runtime_error(std::string("unexpected XPM values: ") + mainicon[0]);
    for (int i = 1; i <= colours; ++i) {
        const std::string entry = mainicon[i];
        const std::string value = entry.substr(4);
        if (value == "None")
            xpm.transparent = entry[0];
        else
            xpm.keyOf[static_cast<std::uint32_t>(std::stoul(value.substr(1), nullptr, 16))] = entry[0];
    }
    for (int y = 0; y < Side; ++y)
        xpm.rows.emplace_back(mainicon[1 + colours + y]);
    return xpm;
}

// A bitmap's pixels as 0xRRGGBB, top row first.
std::vector<std::uint32_t> Pixels(HBITMAP bitmap)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = Side;
    info.bmiHeader.biHeight = -Side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> pixels(Side * Side);
    HDC screen = GetDC(nullptr);
    const int rows = GetDIBits(screen, bitmap, 0, Side, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    if (rows != Side)
        throw std::runtime_error("GetDIBits gave " + std::to_string(rows) + " rows");
    for (std::uint32_t& pixel : pixels)
        pixel &= 0xFFFFFF;
    return pixels;
}

}  // namespace

Picture XpmPicture()
{
    Xpm xpm = ReadXpm();
    for (std::string& row : xpm.rows) {
        for (char& pixel : row) {
            if (pixel == xpm.transparent)
                pixel = ' ';
        }
    }
    return xpm.rows;
}

Picture IconPicture(HICON icon)
{
    ICONINFO parts{};
    if (!GetIconInfo(icon, &parts))
        throw std::runtime_error("GetIconInfo failed: " + std::to_string(GetLastError()));
    BITMAP colourBitmap{};
    GetObjectW(parts.hbmColor, sizeof colourBitmap, &colourBitmap);
    const bool square = colourBitmap.bmWidth == Side && colourBitmap.bmHeight == Side;
    const std::vector<std::uint32_t> colours = square ? Pixels(parts.hbmColor) : std::vector<std::uint32_t>{};
    const std::vector<std::uint32_t> mask = square ? Pixels(parts.hbmMask) : std::vector<std::uint32_t>{};
    DeleteObject(parts.hbmColor);
    DeleteObject(parts.hbmMask);
    if (!square)
        return {"an icon of " + std::to_string(colourBitmap.bmWidth) + " x " + std::to_string(colourBitmap.bmHeight)};

    const Xpm xpm = ReadXpm();
    Picture rows(Side, std::string(Side, '?'));
    for (int y = 0; y < Side; ++y) {
        for (int x = 0; x < Side; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * Side + x);
            const auto key = xpm.keyOf.find(colours[i]);
            if (mask[i] != 0)
                rows[y][x] = colours[i] == 0 ? ' ' : '?';  // transparent: nothing drawn under the mask
            else if (key != xpm.keyOf.end())
                rows[y][x] = key->second;
        }
    }
    return rows;
}

}  // namespace rq::test

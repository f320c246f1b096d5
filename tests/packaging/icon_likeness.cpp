// Whether the scalable icon is the same picture as the window's 32 x 32
// one: the SVG drawn at 32 x 32 and laid over the XPM, pixel by pixel. Of
// the pixels that either picture covers, at least MINIMUM_PERCENT must be
// covered by both in nearly the same colour; the edges of curves and slants,
// smoothed in the drawing, are the few that differ. A slip moved by two
// pixels, or a body in another colour, falls well below 95.
#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

namespace {

bool Covered(QRgb pixel) { return qAlpha(pixel) >= 128; }

// Near enough in each channel that the eye takes them for one colour.
bool SameColour(QRgb a, QRgb b)
{
    return std::abs(qRed(a) - qRed(b)) < 64 && std::abs(qGreen(a) - qGreen(b)) < 64 &&
           std::abs(qBlue(a) - qBlue(b)) < 64;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s ICON.xpm ICON.svg MINIMUM_PERCENT\n", argv[0]);
        return 2;
    }
    QGuiApplication application(argc, argv);
    QImage pixels;
    if (!pixels.load(QString::fromLocal8Bit(argv[1]), "XPM") || pixels.size() != QSize(32, 32)) {
        std::fprintf(stderr, "%s: %s is no 32 x 32 XPM picture\n", argv[0], argv[1]);
        return 1;
    }
    QSvgRenderer svg(QString::fromLocal8Bit(argv[2]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "%s: %s is no SVG picture\n", argv[0], argv[2]);
        return 1;
    }
    QImage drawn(32, 32, QImage::Format_ARGB32);
    drawn.fill(Qt::transparent);
    QPainter painter(&drawn);
    svg.render(&painter);
    painter.end();
    pixels = pixels.convertToFormat(QImage::Format_ARGB32);

    int covered = 0;
    int alike = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb a = pixels.pixel(x, y);
            const QRgb b = drawn.pixel(x, y);
            if (!Covered(a) && !Covered(b))
                continue;
            ++covered;
            if (Covered(a) && Covered(b) && SameColour(a, b))
                ++alike;
        }
    }
    const int percent = covered == 0 ? 0 : alike * 100 / covered;
    std::printf("%d of %d covered pixels alike (%d%%)\n", alike, covered, percent);
    return percent >= std::atoi(argv[3]) ? 0 : 1;
}

#include "receipt_picture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

namespace rq::sim {

namespace {

const QColor paperColour(255, 255, 250);
const QColor edgeColour(190, 190, 185);
const QColor inkColour(25, 25, 30);

struct Cell {
    int width;
    int height;
};

Cell CellOf(const PrintMode& mode)
{
    return mode.fontB ? Cell{9, 17} : Cell{12, 24};
}

// The largest monospace font whose characters fit the printer's cell.
QFont CellFont(Cell cell, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setBold(bold);
    for (int size = cell.height; size > 4; --size) {
        font.setPixelSize(size);
        const QFontMetricsF metrics(font);
        if (metrics.horizontalAdvance(QLatin1Char('M')) <= cell.width && metrics.height() <= cell.height + 1)
            break;
    }
    return font;
}

// Characters of different heights on one line stand on the same base line.
void DrawRun(QPainter& painter, const Run& run, int left, int lineTop, int lineHeight)
{
    const Cell cell = CellOf(run.mode);
    const int scaleX = run.mode.doubleWidth ? 2 : 1;
    const int scaleY = run.mode.doubleHeight ? 2 : 1;
    painter.save();
    painter.translate(left, lineTop + lineHeight - cell.height * scaleY);
    painter.scale(scaleX, scaleY);
    painter.setFont(CellFont(cell, run.mode.emphasised));
    painter.setPen(inkColour);
    for (std::size_t index = 0; index < run.text.size(); ++index) {
        const QRectF box(static_cast<qreal>(index) * cell.width, 0, cell.width, cell.height);
        painter.drawText(box, Qt::AlignCenter, QString(QChar(static_cast<unsigned char>(run.text[index]))));
    }
    if (run.mode.underline)
        painter.fillRect(QRectF(0, cell.height - 1.5, static_cast<qreal>(run.text.size()) * cell.width, 1),
                         inkColour);
    painter.restore();
}

QPolygonF PaperOutline(int paperBottom)
{
    QPolygonF outline;
    outline << QPointF(0, 0) << QPointF(PictureWidth, 0) << QPointF(PictureWidth, paperBottom);
    constexpr int tooth = 16;
    for (int x = PictureWidth; x > 0; x -= tooth) {
        outline << QPointF(x - tooth / 2.0, paperBottom + TornEdgeHeight - 0.5);
        outline << QPointF(x - tooth, paperBottom);
    }
    return outline;
}

}  // namespace

QImage DrawSheet(const Sheet& sheet)
{
    const int paperBottom = PictureTop + sheet.Length();
    QImage image(PictureWidth, paperBottom + TornEdgeHeight, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QPen(edgeColour, 1));
    painter.setBrush(paperColour);
    painter.drawPolygon(PaperOutline(paperBottom));

    int lineTop = PictureTop;
    for (const PaperLine& line : sheet.lines) {
        int left = PictureMargin;
        for (const Run& run : line.runs) {
            DrawRun(painter, run, left, lineTop, line.height);
            left += static_cast<int>(run.text.size()) * run.mode.CharWidth();
        }
        lineTop += line.advance;
    }
    painter.end();
    return image;
}

}  // namespace rq::sim

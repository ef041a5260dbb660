#include "itemicons.h"

#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QPixmap>

#include <array>

namespace ItemIcons {

namespace {

// 5 x 7 pixel glyphs: drawn pixel by pixel they stay sharp at 16 x 16, where a font would blur.
using Glyph = std::array<const char *, 7>;

constexpr Glyph glyph7 = {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."};
constexpr Glyph glyph3 = {"####.", "....#", "....#", ".###.", "....#", "....#", "####."};
constexpr Glyph glyph1 = {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."};
constexpr Glyph glyphY = {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."};

void drawGlyph(QImage &image, const Glyph &glyph, int left, int top, QRgb colour)
{
    for (int y = 0; y < 7; ++y) {
        for (int x = 0; x < 5; ++x) {
            if (glyph[y][x] == '#')
                image.setPixel(left + x, top + y, colour);
        }
    }
}

QImage page()
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, 13, 14); // outline 1..14 x 1..15
    painter.fillRect(2, 2, 12, 3, QColor(0x80, 0x80, 0x80)); // binding band
    painter.fillRect(4, 3, 1, 1, Qt::black);                   // two rings
    painter.fillRect(11, 3, 1, 1, Qt::black);
    return image;
}

QImage makeImage(ItemKind kind)
{
    if (kind == Daily) {
        QImage blank(Size, Size, QImage::Format_ARGB32);
        blank.fill(Qt::transparent);
        return blank;
    }
    QImage image = page();
    const int top = 7;
    switch (kind) {
    case Weekly:
        drawGlyph(image, glyph7, 5, top, qRgb(0xFF, 0x00, 0x00));
        break;
    case Monthly:
        drawGlyph(image, glyph3, 3, top, qRgb(0x00, 0x80, 0x00));
        drawGlyph(image, glyph1, 8, top, qRgb(0x00, 0x80, 0x00));
        break;
    default:
        drawGlyph(image, glyphY, 5, top, qRgb(0x00, 0x00, 0xFF));
        break;
    }
    return image;
}

QImage makeRepeatingImage()
{
    QImage image(Size, Size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour(0x80, 0x30, 0xA0);
    painter.setPen(QPen(colour, 2, Qt::SolidLine, Qt::FlatCap));
    painter.setBrush(Qt::NoBrush);
    // Two arcs with a gap at the upper right and the lower left; Qt counts sixteenths of a degree.
    const QRectF ring(3, 3, 10, 10);
    painter.drawArc(ring, 60 * 16, 150 * 16);
    painter.drawArc(ring, 240 * 16, 150 * 16);
    // An arrowhead at the end of each arc, pointing on round the circle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawPolygon(QPolygonF{QPointF(0.5, 8), QPointF(6, 8), QPointF(3.25, 11.5)});
    painter.drawPolygon(QPolygonF{QPointF(15.5, 8), QPointF(10, 8), QPointF(12.75, 4.5)});
    return image;
}

} // namespace

QIcon repeatingIcon()
{
    static const QImage image = makeRepeatingImage();
    return QIcon(QPixmap::fromImage(image));
}

QIcon icon(ItemKind kind)
{
    // Images, not pixmaps, outlive the application object safely.
    static const std::array<QImage, 4> images = {makeImage(Daily), makeImage(Weekly),
                                                 makeImage(Monthly), makeImage(Yearly)};
    return QIcon(QPixmap::fromImage(images[(kind >= Daily && kind <= Yearly) ? kind : Yearly]));
}

} // namespace ItemIcons

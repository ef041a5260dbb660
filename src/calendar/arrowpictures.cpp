/*
 * Builds the arrow pixmaps from tables of text rows. Each public method passes its table to
 * picturesFrom, which paints it into an image, and withRedClear then masks that image and its
 * enlarged copy. Nothing is cached: each call builds new pixmaps.
 */
#include "arrowpictures.h"

#include <QBitmap>
#include <QImage>

namespace {

QPixmap withRedClear(const QImage &image)
{
    QPixmap pixmap = QPixmap::fromImage(image);
    // Only exact red matches, so the image must come here without blended colours.
    pixmap.setMask(QBitmap::fromImage(image.createMaskFromColor(qRgb(255, 0, 0), Qt::MaskInColor)));
    return pixmap;
}

// One string per pixel row: '#' black, anything else the transparent red.
QList<QPixmap> picturesFrom(const char *const rows[], int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (rows[y][x] == '#')
                image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    // Fast scaling repeats whole pixels; smooth scaling would mix red into the black edges, and
    // the mask would miss those shades.
    QPixmap doubled = withRedClear(image.scaled(width * 2, height * 2, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // At ratio 2, 26 x 24 pixels still count as 13 x 12 in layout.
    doubled.setDevicePixelRatio(2.0);
    return {withRedClear(image), doubled};
}

} // namespace

QList<QPixmap> ArrowPictures::next()
{
    static const char *const rows[] = {
        ".............",
        "....#........",
        "....##.......",
        "....###......",
        "....####.....",
        "....#####....",
        "....#####....",
        "....####.....",
        "....###......",
        "....##.......",
        "....#........",
        ".............",
    };
    // Width and height must fit the table, as picturesFrom reads that many characters and rows
    // unchecked.
    return picturesFrom(rows, 13, 12);
}

QList<QPixmap> ArrowPictures::previous()
{
    static const char *const rows[] = {
        "............",
        ".......#....",
        "......##....",
        ".....###....",
        "....####....",
        "...#####....",
        "...#####....",
        "....####....",
        ".....###....",
        "......##....",
        ".......#....",
        "............",
    };
    return picturesFrom(rows, 12, 12);
}

/*
 * Turns logical rectangles into device pixels and works directly on image memory. The fills,
 * inversions and copies map their rectangle through deviceRect, clip the result to the image and
 * stop when nothing is left, so the scan line loops stay in bounds and a null image is left alone.
 * New images are sized by the same mapping, which keeps their edges in step with later drawing.
 */
#include "imagepixels.h"

#include <QPainter>
#include <QtMath>

#include <algorithm>
#include <cstring>

namespace {

int deviceEdge(int logical, qreal ratio)
{
    // The small bias keeps ratios such as 1.1 × 10 = 10.999… on the intended pixel.
    return qFloor(logical * ratio + 1e-9);
}

QRect clippedDeviceRect(const QImage &image, const QRect &logical)
{
    return ImagePixels::deviceRect(logical, image.devicePixelRatio()).intersected(image.rect());
}

} // namespace

namespace ImagePixels {

QRect deviceRect(const QRect &logical, qreal devicePixelRatio)
{
    if (logical.isEmpty())
        return {};
    // Edges are converted one by one, not the width. At ratio 1.5 the logical pixel at 0 covers
    // device pixel 0 and the one at 1 covers device pixels 1 and 2: the widths differ, but the
    // shared edge is the same.
    const int left = deviceEdge(logical.left(), devicePixelRatio);
    const int top = deviceEdge(logical.top(), devicePixelRatio);
    const int right = deviceEdge(logical.left() + logical.width(), devicePixelRatio);
    const int bottom = deviceEdge(logical.top() + logical.height(), devicePixelRatio);
    return QRect(left, top, right - left, bottom - top);
}

QImage create(const QSize &logicalSize, qreal devicePixelRatio)
{
    // The negated comparison refuses a NaN ratio as well as zero and negative ones.
    if (logicalSize.isEmpty() || !(devicePixelRatio > 0))
        return {};
    const QRect device = deviceRect(QRect(QPoint(0, 0), logicalSize), devicePixelRatio);
    QImage image(device.size(), QImage::Format_RGB32);
    if (image.isNull())
        return {};
    image.setDevicePixelRatio(devicePixelRatio);
    return image;
}

void fill(QImage &image, const QRect &logical, QRgb colour)
{
    const QRect area = clippedDeviceRect(image, logical);
    if (area.isEmpty())
        return;
    // Format_RGB32 expects 0xFF in the top byte, whatever alpha the caller passed.
    const QRgb pixel = colour | 0xFF000000u;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        std::fill(line + area.left(), line + area.left() + area.width(), pixel);
    }
}

void invert(QImage &image, const QRect &logical)
{
    const QRect area = clippedDeviceRect(image, logical);
    if (area.isEmpty())
        return;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // The mask spares the top byte, and a second pass undoes the first: 0xFF203040 becomes
        // 0xFFDFCFBF and back.
        for (int x = area.left(); x <= area.right(); ++x)
            line[x] ^= 0x00FFFFFFu;
    }
}

void copy(QImage &target, const QImage &source, const QRect &logical)
{
    if (target.isNull() || source.isNull())
        return;
    // With equal ratio and format the device pixels match one to one, so whole row pieces can be
    // copied as bytes.
    if (qFuzzyCompare(target.devicePixelRatio(), source.devicePixelRatio())
        && target.format() == source.format()) {
        const QRect area = clippedDeviceRect(target, logical).intersected(source.rect());
        if (area.isEmpty())
            return;
        const int bytes = area.width() * source.depth() / 8;
        const int offset = area.left() * source.depth() / 8;
        for (int y = area.top(); y <= area.bottom(); ++y)
            std::memcpy(target.scanLine(y) + offset, source.constScanLine(y) + offset, size_t(bytes));
        return;
    }
    // Different ratios (the window moved to another screen) or formats: let Qt scale.
    const QRect from = clippedDeviceRect(source, logical);
    if (from.isEmpty())
        return;
    // The painter places the target in logical units while the source area stays in device pixels:
    // at a source ratio of 2, device x 20 lands at logical 10.
    QPainter painter(&target);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(QRectF(QPointF(from.topLeft()) / source.devicePixelRatio(),
                             QSizeF(from.size()) / source.devicePixelRatio()),
                      source, QRectF(from));
}

} // namespace ImagePixels

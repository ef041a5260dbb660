#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

// Pixel work shared by the calendar's two surfaces (ScreenDC, OffScreenDC). Callers speak in
// logical pixels; an image holds devicePixelRatio() device pixels per logical one. Every logical
// edge maps to one device edge (floor of edge × ratio), so neighbouring rectangles never overlap or
// leave a gap, and at a whole ratio each logical pixel is an exact block of device pixels.
namespace ImagePixels {

// The device rectangle of a logical rectangle (not clipped).
QRect deviceRect(const QRect &logical, qreal devicePixelRatio);

// A Format_RGB32 image for a logical size, with the given ratio; null when the size is empty.
QImage create(const QSize &logicalSize, qreal devicePixelRatio);

// Fill, invert (every colour channel) or copy a logical rectangle, clipped to the images.
// fill and invert expect Format_RGB32 images, as create() makes them.
void fill(QImage &image, const QRect &logical, QRgb colour);
void invert(QImage &image, const QRect &logical);
void copy(QImage &target, const QImage &source, const QRect &logical);

} // namespace ImagePixels

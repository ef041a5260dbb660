#pragma once

#include "rect.h"

#include <QImage>
#include <QRect>
#include <QSize>

class QPainter;
class QWidget;

// The calendar's device context: a persistent image of the control, the screen the calendar
// paints on. Copies into it and the focus frame change it at once and ask the window to repaint
// just the changed part; the window's paint event then copies that part with paint(). Tests read
// the pixels the user would see from image().
//
// Coordinates are logical pixels; the image holds the window's device pixel ratio, so text and
// lines stay crisp on scaled screens.
class ScreenDC
{
public:
    // The window may be null (no repaints are asked for; the ratio is 1).
    explicit ScreenDC(QWidget *window);

    // Takes the new size (and the window's current device pixel ratio); the pixels of the part
    // that old and new have in common stay, the rest shows the window's background colour until
    // drawn. Does nothing when neither size nor ratio changed.
    void resize(const QSize &logicalSize);

    const QImage &image() const { return m_image; }
    QSize size() const { return m_size; }
    qreal devicePixelRatio() const;

    // A straight copy of the logical rectangle of source to the same place.
    void BitBlt(int left, int top, int width, int height, const QImage &source);

    // The focus frame: a dotted one-pixel frame along the rectangle's inside edge (right and bottom
    // exclusive), every other pixel inverted, so a second call removes it again.
    void DrawFocusRect(const RECT &rect);

    // Copies the exposed logical part of the image to a painter on the window.
    void paint(QPainter &painter, const QRect &exposed) const;

private:
    void changed(const QRect &logical);

    QWidget *m_window;
    QImage m_image;
    QSize m_size;
};

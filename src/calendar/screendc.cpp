#include "screendc.h"

#include "imagepixels.h"

#include <QPainter>
#include <QWidget>

ScreenDC::ScreenDC(QWidget *window)
    : m_window(window)
{
}

qreal ScreenDC::devicePixelRatio() const
{
    return m_window ? m_window->devicePixelRatioF() : 1.0;
}

void ScreenDC::resize(const QSize &logicalSize)
{
    const qreal ratio = devicePixelRatio();
    if (logicalSize == m_size && (m_image.isNull() || qFuzzyCompare(m_image.devicePixelRatio(), ratio)))
        return;

    QImage image = ImagePixels::create(logicalSize, ratio);
    if (!image.isNull()) {
        const QColor background = m_window ? m_window->palette().color(m_window->backgroundRole())
                                           : QColor(Qt::black);
        image.fill(background);
        ImagePixels::copy(image, m_image, QRect(QPoint(0, 0), logicalSize.boundedTo(m_size)));
    }
    m_image = image;
    m_size = logicalSize;
}

void ScreenDC::BitBlt(int left, int top, int width, int height, const QImage &source)
{
    const QRect area(left, top, width, height);
    ImagePixels::copy(m_image, source, area);
    changed(area);
}

void ScreenDC::DrawFocusRect(const RECT &rect)
{
    if (rect.Right <= rect.Left || rect.Bottom <= rect.Top)
        return;
    // The dots sit on the pixels whose coordinates add up to an even number, the same dots
    // whichever rectangle is drawn, so neighbouring frames line up.
    const auto dot = [this](int x, int y) {
        if (((x + y) & 1) == 0)
            ImagePixels::invert(m_image, QRect(x, y, 1, 1));
    };
    const int right = rect.Right - 1;
    const int bottom = rect.Bottom - 1;
    for (int x = rect.Left; x <= right; ++x) {
        dot(x, rect.Top);
        if (bottom != rect.Top)
            dot(x, bottom);
    }
    for (int y = rect.Top + 1; y < bottom; ++y) {
        dot(rect.Left, y);
        if (right != rect.Left)
            dot(right, y);
    }
    changed(rect.toQRect());
}

// Whole device pixels, one to one: at a ratio such as 1.5 a logical edge falls inside a device
// pixel, and a logical target would show the image half a pixel off. The window system rounds the
// exposed area to device pixels its own way (at most a pixel further out), so one more device
// pixel is drawn all round; the painter's clip keeps it to what is being repainted.
void ScreenDC::paint(QPainter &painter, const QRect &exposed) const
{
    if (exposed.isEmpty() || m_image.isNull())
        return;
    const qreal ratio = m_image.devicePixelRatio();
    const QRect device = QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio)
                             .toAlignedRect()
                             .adjusted(-1, -1, 1, 1)
                             .intersected(m_image.rect());
    if (device.isEmpty())
        return;
    painter.drawImage(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio), m_image,
                      QRectF(device));
}

// At a ratio that is not whole, the window system's device area of a logical rectangle may miss
// a device pixel that belongs to it here: the repaint asked for reaches one logical pixel further.
void ScreenDC::changed(const QRect &logical)
{
    if (!m_window || logical.isEmpty())
        return;
    const qreal ratio = m_image.isNull() ? devicePixelRatio() : m_image.devicePixelRatio();
    m_window->update(qFuzzyCompare(ratio, qreal(qRound(ratio))) ? logical : logical.adjusted(-1, -1, 1, 1));
}

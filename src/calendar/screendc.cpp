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

void ScreenDC::paint(QPainter &painter, const QRect &exposed) const
{
    const QRect area = exposed.intersected(QRect(QPoint(0, 0), m_size));
    if (area.isEmpty() || m_image.isNull())
        return;
    painter.drawImage(QRectF(area), m_image, QRectF(ImagePixels::deviceRect(area, m_image.devicePixelRatio())));
}

void ScreenDC::changed(const QRect &logical)
{
    if (m_window && !logical.isEmpty())
        m_window->update(logical);
}

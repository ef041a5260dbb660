/*
 * Composes filled boxes, captions and inversions in a QImage and hands the result to the target in
 * one block. Initialize creates that image and remembers the target, so it must precede any
 * drawing; calling it again discards the pixels but keeps the font and colours. Boxes are built
 * from plain fills, and captions use the text colour and font in force at that moment, so both
 * must be set beforehand.
 */
#include "offscreendc.h"

#include "calendarerror.h"
#include "imagepixels.h"
#include "olecolor.h"
#include "screendc.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

QRgb pixelColour(quint32 bgr)
{
    return colorFromRgb(bgr).rgb();
}

} // namespace

OffScreenDC::OffScreenDC() = default;

// The image goes with the surface; font objects belong to their holders and are only let go.
OffScreenDC::~OffScreenDC() = default;

void OffScreenDC::setFont(std::shared_ptr<StdFont> NewFont)
{
    if (!NewFont && !FontEverSet) {
        throw CalendarError(ErrorObjectNotSet, QStringLiteral("TavoCalendar"),
                            QStringLiteral("Object variable not set"));
    }
    // Taken before the move below empties NewFont.
    SelectedFont = NewFont ? NewFont->toQFont() : PreviousFont;
    CurrentFont = std::move(NewFont);
    FontEverSet = true;
}

void OffScreenDC::Initialize(ScreenDC *CtlHdc, int CtlWidth, int CtlHeight)
{
    // Only the pointer is kept, so the target must still exist when BlastToScreen runs.
    TargetDC = CtlHdc;
    SurfaceWidth = CtlWidth;
    SurfaceHeight = CtlHeight;

    qreal ratio = 1.0;
    // The ratio of the target's existing image comes first, so that both images match pixel for
    // pixel when copied; the target's own ratio serves while it has no image yet.
    if (CtlHdc)
        ratio = CtlHdc->image().isNull() ? CtlHdc->devicePixelRatio() : CtlHdc->image().devicePixelRatio();
    MemoryDC = ImagePixels::create(QSize(CtlWidth, CtlHeight), ratio);
    if (!MemoryDC.isNull())
        MemoryDC.fill(Qt::black);
}

void OffScreenDC::FillRect(int nLeft, int nTop, int nWidth, int nHeight, quint32 rgbColor,
                           const QString &sCaption, int CaptionAlign)
{
    setBackColor(rgbColor);
    const QRect area(nLeft, nTop, nWidth, nHeight);
    ImagePixels::fill(MemoryDC, area, pixelColour(m_backColor));
    if (sCaption.isEmpty() || area.isEmpty() || MemoryDC.isNull())
        return;

    // Measured against the image, so that the metrics follow the resolution the text is drawn at.
    const QFontMetrics metrics(SelectedFont, &MemoryDC);
    const int cx = metrics.horizontalAdvance(sCaption);
    const int cy = metrics.height();
    int x = 0;
    int y = 0;
    // Code 5 gives remainder 2 (right) and quotient 1 (top): in a box at left 10, width 50, a
    // caption 20 wide starts at 10 + 50 - 3 - 20 = 37.
    if (CaptionAlign >= 0 && CaptionAlign <= 8) {
        // Integer division truncating toward zero: a caption wider than its box starts left of it.
        switch (CaptionAlign % 3) {
        case 0: x = nLeft + (nWidth - cx) / 2; break;
        case 1: x = nLeft + 3; break;
        default: x = nLeft + nWidth - 3 - cx; break;
        }
        switch (CaptionAlign / 3) {
        case 0: y = nTop + (nHeight - cy) / 2; break;
        case 1: y = nTop + 3; break;
        default: y = nTop + nHeight - 3 - cy; break;
        }
    }

    // Clip to exactly the device pixels the fill covered, also at fractional ratios.
    const qreal ratio = MemoryDC.devicePixelRatio();
    const QRect device = ImagePixels::deviceRect(area, ratio);
    QPainter painter(&MemoryDC);
    painter.setClipRect(QRectF(QPointF(device.topLeft()) / ratio, QSizeF(device.size()) / ratio));
    painter.setFont(SelectedFont);
    painter.setPen(colorFromRgb(m_textColor));
    // drawText takes the baseline, while y is the top of the text, hence the added ascent.
    painter.drawText(QPoint(x, y + metrics.ascent()), sCaption);
}

void OffScreenDC::Draw3DRect(int nLeft, int nTop, int nWidth, int nHeight, const QString &sCaption,
                             int CaptionAlign, int Appearance)
{
    if (m_threeD.face == 0) {
        m_threeD.face = GetSysColor(SysColor::COLOR_BTNFACE);
        m_threeD.highlight = GetSysColor(SysColor::COLOR_BTNHIGHLIGHT);
        m_threeD.shadow = GetSysColor(SysColor::COLOR_BTNSHADOW);
    }

    quint32 inner = 0;
    quint32 outer = 0;
    switch (Appearance) {
    case AppearanceRaised:
        inner = m_threeD.highlight;
        outer = m_threeD.shadow;
        break;
    case AppearanceFlat:
        inner = m_threeD.shadow;
        outer = m_threeD.shadow;
        break;
    case AppearanceSunken:
        inner = m_threeD.shadow;
        outer = m_threeD.highlight;
        break;
    case AppearanceSelected:
        inner = 0;
        outer = m_threeD.highlight;
        break;
    default:
        break;
    }

    // Three overlapping fills make the edges, so their order matters. In a 10 × 10 box the outer
    // colour survives only in the last column and row, the inner one in the first column and row
    // up to pixel 8, and the face fills the 8 × 8 middle.
    FillRect(nLeft, nTop, nWidth, nHeight, outer, QString(), AlignCentreMiddle);
    FillRect(nLeft, nTop, nWidth - 1, nHeight - 1, inner, QString(), AlignCentreMiddle);
    FillRect(nLeft + 1, nTop + 1, nWidth - 2, nHeight - 2, m_threeD.face, sCaption, CaptionAlign);
    if (Appearance == AppearanceSelected)
        InvertRect(nLeft + 1, nTop + 1, nWidth - 2, nHeight - 2);
}

void OffScreenDC::InvertRect(int nLeft, int nTop, int nWidth, int nHeight)
{
    ImagePixels::invert(MemoryDC, QRect(nLeft, nTop, nWidth, nHeight));
}

void OffScreenDC::BlastToScreen(int Left, int Top, int Width, int Height)
{
    if (!TargetDC)
        return;
    if (Width == -1)
        Width = SurfaceWidth;
    if (Height == -1)
        Height = SurfaceHeight;
    TargetDC->BitBlt(Left, Top, Width, Height, MemoryDC);
}

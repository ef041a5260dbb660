#pragma once

#include "stdfont.h"

#include <QFont>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

class ScreenDC;

// The calendar's drawing surface in memory: the control's size, composed off screen and copied to
// the control's ScreenDC in one block, so the screen never shows a half-drawn calendar.
//
// Callers work in logical pixels; the image has the target's device pixel ratio. Colours are
// 0x00BBGGRR. Rectangles are left, top, width, height (right and bottom exclusive). A surface
// that was never initialised, or has no size, draws into nothing and copies nothing.
class OffScreenDC
{
public:
    // CaptionAlign: the remainder by 3 is the horizontal place, the quotient the vertical one.
    // Left, right, top and bottom are 3 pixels in. Any other code puts the text at (0, 0).
    enum CaptionAlignment : int {
        AlignCentreMiddle = 0,
        AlignLeftMiddle = 1,
        AlignRightMiddle = 2,
        AlignCentreTop = 3,
        AlignLeftTop = 4,
        AlignRightTop = 5,
        AlignCentreBottom = 6,
        AlignLeftBottom = 7,
        AlignRightBottom = 8,
    };

    // Draw3DRect looks: the inner colour is the top and left edge, the outer the right and bottom.
    //   raised:   highlight / shadow     flat:     shadow / shadow
    //   sunken:   shadow / highlight     selected: black / highlight, face and caption inverted
    // Any other code draws both edges black.
    enum BoxAppearance : int {
        AppearanceRaised = 0,
        AppearanceFlat = 1,
        AppearanceSunken = 2,
        AppearanceSelected = 3,
    };

    // Setting Font to none while none was ever set: there is no font to go back to.
    static constexpr std::int32_t ErrorObjectNotSet = 91;

    OffScreenDC();
    ~OffScreenDC();
    OffScreenDC(const OffScreenDC &) = delete;
    OffScreenDC &operator=(const OffScreenDC &) = delete;

    // Background colour; white at first. FillRect and Draw3DRect leave it at their fill colour.
    quint32 BackColor() const { return m_backColor; }
    void setBackColor(quint32 rgbNew) { m_backColor = rgbNew; }

    // Text colour; black at first.
    quint32 TextColor() const { return m_textColor; }
    void setTextColor(quint32 rgbNew) { m_textColor = rgbNew; }

    // The font object last set (none at first). Its attributes are taken when it is set: a
    // change to the object shows once it is set again. Setting none goes back to the surface's
    // starting font (the application font); doing so before any font was set throws a
    // CalendarError (ErrorObjectNotSet).
    std::shared_ptr<StdFont> Font() const { return CurrentFont; }
    void setFont(std::shared_ptr<StdFont> NewFont);

    // The system button colours, read on the first Draw3DRect (0 until then) and kept for the
    // surface's life, unless the face colour is black, which is read again each time.
    quint32 ThreeDFaceColor() const { return m_threeD.face; }
    quint32 ThreeDHighlightColor() const { return m_threeD.highlight; }
    quint32 ThreeDShadowColor() const { return m_threeD.shadow; }

    // Makes the surface CtlWidth × CtlHeight logical pixels, at the device pixel ratio of the
    // target. The pixels are black until drawn. CtlHdc may be null (nothing to copy to).
    void Initialize(ScreenDC *CtlHdc, int CtlWidth, int CtlHeight);

    // Fills the rectangle with rgbColor and draws sCaption in it at the place CaptionAlign gives,
    // in the text colour and current font, cut off at the rectangle's edges.
    void FillRect(int nLeft, int nTop, int nWidth, int nHeight, quint32 rgbColor, const QString &sCaption,
                  int CaptionAlign);

    // A 3-D box: a one-pixel edge in the look's inner and outer colours around a face in the button
    // face colour with the caption.
    void Draw3DRect(int nLeft, int nTop, int nWidth, int nHeight, const QString &sCaption, int CaptionAlign,
                    int Appearance);

    void InvertRect(int nLeft, int nTop, int nWidth, int nHeight);

    // Copies the rectangle to the same place of the target; -1 as Width or Height stands for the
    // surface's full width or height.
    void BlastToScreen(int Left, int Top, int Width, int Height);

    // What has been drawn so far.
    const QImage &image() const { return MemoryDC; }

private:
    struct ButtonColours
    {
        quint32 face = 0;
        quint32 highlight = 0;
        quint32 shadow = 0;
    };

    QImage MemoryDC;
    ScreenDC *TargetDC = nullptr; // not owned
    std::shared_ptr<StdFont> CurrentFont;
    QFont PreviousFont;  // the starting font, selected again by setting none
    QFont SelectedFont;  // the font text is drawn in now
    bool FontEverSet = false;
    int SurfaceWidth = 0;
    int SurfaceHeight = 0;
    ButtonColours m_threeD;
    quint32 m_backColor = 0x00FFFFFFu;
    quint32 m_textColor = 0;
};

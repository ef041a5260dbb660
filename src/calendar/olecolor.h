#pragma once

#include <QColor>

#include <QtGlobal>

// OLE colours as the calendar stores them: a value with the top bit set names a system colour
// (its low byte is the index, COLOR_BTNFACE and so on); any other value is 0x00BBGGRR, red in the
// lowest byte. System colours come from the application palette, so they follow the desktop theme.

// The system colour indices the calendar and its pages use.
namespace SysColor {
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_HOTLIGHT = 26;
constexpr int COLOR_GRADIENTACTIVECAPTION = 27;
constexpr int COLOR_GRADIENTINACTIVECAPTION = 28;
constexpr int COLOR_MENUHILIGHT = 29;
constexpr int COLOR_MENUBAR = 30;

// The top bit that marks an OLE colour as a system colour reference.
constexpr quint32 SystemColorFlag = 0x80000000u;

// The OLE colour that refers to a system colour, e.g. systemColor(COLOR_BTNFACE) = 0x8000000F.
constexpr quint32 systemColor(int index)
{
    return SystemColorFlag | (quint32(index) & 0xFFu);
}
} // namespace SysColor

// 0x00BBGGRR of an OLE colour. System colours resolve through GetSysColor; any other value keeps
// its low three bytes (a palette flag in the high byte is dropped).
quint32 OleTranslateColor(quint32 oleColor);

// 0x00BBGGRR of a system colour index, read from the application palette; 0 (black) for an index
// that names no system colour.
quint32 GetSysColor(int index);

QColor colorFromRgb(quint32 bgr);
quint32 rgbFromColor(const QColor &color);

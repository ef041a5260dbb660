/*
 * Converts between OLE colour values, QColor and the application palette. OleTranslateColor either
 * masks a direct colour or passes the low byte to GetSysColor, which looks the index up in
 * paletteColourFor, reads that palette entry and packs it through rgbFromColor. The palette is
 * read afresh on each call and nothing is kept here, so a caller that caches a result must ask
 * again after a theme change.
 */
#include "olecolor.h"

#include <QGuiApplication>
#include <QPalette>

#include <optional>

namespace {

struct PaletteColour
{
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};

// Several indices share one palette entry, as COLOR_MENU and COLOR_WINDOW both give Active Window,
// so an index cannot be found back from its colour. An index with no case, such as 25, gives
// nullopt.
std::optional<PaletteColour> paletteColourFor(int index)
{
    using namespace SysColor;
    constexpr auto Active = QPalette::Active;
    constexpr auto Inactive = QPalette::Inactive;
    switch (index) {
    case COLOR_SCROLLBAR: return PaletteColour{Active, QPalette::Midlight};
    case COLOR_BACKGROUND: return PaletteColour{Active, QPalette::Dark};
    case COLOR_ACTIVECAPTION: return PaletteColour{Active, QPalette::Highlight};
    case COLOR_INACTIVECAPTION: return PaletteColour{Inactive, QPalette::Highlight};
    case COLOR_MENU: return PaletteColour{Active, QPalette::Window};
    case COLOR_WINDOW: return PaletteColour{Active, QPalette::Window};
    case COLOR_WINDOWFRAME: return PaletteColour{Active, QPalette::Shadow};
    case COLOR_MENUTEXT: return PaletteColour{Active, QPalette::WindowText};
    case COLOR_WINDOWTEXT: return PaletteColour{Active, QPalette::WindowText};
    case COLOR_CAPTIONTEXT: return PaletteColour{Active, QPalette::HighlightedText};
    case COLOR_ACTIVEBORDER: return PaletteColour{Active, QPalette::Button};
    case COLOR_INACTIVEBORDER: return PaletteColour{Inactive, QPalette::Button};
    case COLOR_APPWORKSPACE: return PaletteColour{Active, QPalette::Dark};
    case COLOR_HIGHLIGHT: return PaletteColour{Active, QPalette::Highlight};
    case COLOR_HIGHLIGHTTEXT: return PaletteColour{Active, QPalette::HighlightedText};
    case COLOR_BTNFACE: return PaletteColour{Active, QPalette::Button};
    case COLOR_BTNSHADOW: return PaletteColour{Active, QPalette::Dark};
    // The one entry taken from the Disabled group: greyed text is the text of a disabled widget.
    case COLOR_GRAYTEXT: return PaletteColour{QPalette::Disabled, QPalette::WindowText};
    case COLOR_BTNTEXT: return PaletteColour{Active, QPalette::ButtonText};
    case COLOR_INACTIVECAPTIONTEXT: return PaletteColour{Inactive, QPalette::HighlightedText};
    case COLOR_BTNHIGHLIGHT: return PaletteColour{Active, QPalette::Light};
    case COLOR_3DDKSHADOW: return PaletteColour{Active, QPalette::Shadow};
    case COLOR_3DLIGHT: return PaletteColour{Active, QPalette::Midlight};
    case COLOR_INFOTEXT: return PaletteColour{Active, QPalette::ToolTipText};
    case COLOR_INFOBK: return PaletteColour{Active, QPalette::ToolTipBase};
    case COLOR_HOTLIGHT: return PaletteColour{Active, QPalette::Link};
    case COLOR_GRADIENTACTIVECAPTION: return PaletteColour{Active, QPalette::Highlight};
    case COLOR_GRADIENTINACTIVECAPTION: return PaletteColour{Inactive, QPalette::Highlight};
    case COLOR_MENUHILIGHT: return PaletteColour{Active, QPalette::Highlight};
    case COLOR_MENUBAR: return PaletteColour{Active, QPalette::Window};
    default: return std::nullopt;
    }
}

} // namespace

quint32 OleTranslateColor(quint32 oleColor)
{
    // Bits 8 to 30 are ignored here: 0x8000000F and 0x8000120F both give index 15, COLOR_BTNFACE.
    if (oleColor & SysColor::SystemColorFlag)
        return GetSysColor(int(oleColor & 0xFFu));
    return oleColor & 0x00FFFFFFu;
}

quint32 GetSysColor(int index)
{
    const auto colour = paletteColourFor(index);
    if (!colour)
        return 0;
    return rgbFromColor(QGuiApplication::palette().color(colour->group, colour->role));
}

QColor colorFromRgb(quint32 bgr)
{
    // 0x00FF8000 gives red 0x00, green 0x80 and blue 0xFF; the high byte is ignored.
    return QColor(int(bgr & 0xFFu), int((bgr >> 8) & 0xFFu), int((bgr >> 16) & 0xFFu));
}

quint32 rgbFromColor(const QColor &color)
{
    // QRgb has blue in the lowest byte, so the channels are picked out and packed in the reverse
    // order: red 255, green 128, blue 0 gives 0x000080FF. Alpha is lost.
    const QRgb rgb = color.rgb();
    return quint32(qRed(rgb)) | (quint32(qGreen(rgb)) << 8) | (quint32(qBlue(rgb)) << 16);
}

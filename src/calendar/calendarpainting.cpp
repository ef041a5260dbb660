// Painting: the full and the partial repaint into an OffScreenDC, the day names, and the
// device context that keeps what the screen shows.
#include "calendar.h"

#include "calendarhost.h"
#include "offscreendc.h"
#include "olecolor.h"
#include "stdfont.h"

#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QToolButton>

#include <algorithm>

namespace {

constexpr quint32 Black = 0x000000u;
constexpr quint32 Grey = 0x808080u;

} // namespace

void Calendar::BuildDayNames()
{
    const QLocale locale;
    for (int i = 1; i <= 7; ++i) {
        // 4 August 1996 is a Sunday: i = 1 is Sunday, i = 7 Saturday.
        const QDate date(1996, 8, 3 + i);
        QString name;
        switch (m_state.DayNameFormat) {
        case 0: {
            const QString abbreviated = locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
            // First character, not half of a surrogate pair.
            name = abbreviated.left(!abbreviated.isEmpty() && abbreviated.at(0).isHighSurrogate() ? 2 : 1);
            break;
        }
        case 1:
            name = locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
            break;
        case 2:
            name = locale.standaloneDayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        default:
            name = locale.toString(date, QLocale::ShortFormat);
            break;
        }
        m_state.DayNames[i] = name;
    }
}

// ---- Device context -------------------------------------------------------------------------
//
// The control paints into its screen image (m_screen); Qt's paint event only copies from it.
// InvalidateRect collects what must be drawn again, UpdateWindow draws it at once.

void Calendar::InvalidateRect(const RECT &area)
{
    m_invalid += area.toQRect();
}

void Calendar::UpdateWindow()
{
    if (!m_invalid.isEmpty())
        paintInvalidArea();
}

void Calendar::Refresh()
{
    InvalidateRect(RECT::fromLeftTopWidthHeight(0, 0, width(), height()));
    UpdateWindow();
}

// A partial repaint draws the two changed cells only. When more than those is waiting (the
// control was resized or shown before the cells had a size), the whole control is drawn.
void Calendar::paintInvalidArea()
{
    if (m_state.PartialRepaintPending) {
        QRegion outside = m_invalid;
        for (std::int32_t day : m_state.ChangedDays) {
            outside -= QRect(m_layout.DayCellLeft(day), m_layout.DayCellTop(day), m_state.CellWidth,
                             m_state.CellHeight);
        }
        if (!outside.isEmpty())
            m_state.PartialRepaintPending = false;
    }
    m_invalid = QRegion();
    UserControl_Paint();
}

void Calendar::paintEvent(QPaintEvent *event)
{
    try {
        // A move to a screen of another density needs a new image, drawn in full.
        const QImage &image = m_screen.image();
        if (m_screen.size() != size()
            || (!image.isNull() && !qFuzzyCompare(m_screen.devicePixelRatio(), image.devicePixelRatio()))) {
            m_screen.resize(size());
            Refresh();
        }
        QPainter painter(this);
        for (const QRect &exposed : event->region())
            m_screen.paint(painter, exposed);
    } catch (...) {
    }
}

// ---- Painting -------------------------------------------------------------------------------

void Calendar::UserControl_Paint()
{
    // The day font's own boldness is kept as its weight, so a weight such as 600 comes back as it was.
    std::shared_ptr<StdFont> dayFont = m_state.DayFont;
    const short savedWeight = dayFont ? dayFont->Weight() : StdFont::WeightNormal;
    const bool savedItalic = dayFont && dayFont->Italic();
    // Drawing ends quietly at the first failing step; the surface goes with this scope.
    try {
        if (!dayFont)
            return;

        OffScreenDC surface;
        surface.Initialize(&m_screen, width(), height());
        surface.setTextColor(OleTranslateColor(m_state.DayNameColor));

        if (m_state.PartialRepaintPending) {
            PaintChangedDays(surface);
            return;
        }

        const RECT &nav = m_state.NavigationRect;
        const RECT &grid = m_state.DayGridRect;
        surface.FillRect(0, 0, width(), height(), OleTranslateColor(currentHost().ambientBackColor(*this)),
                         QString(), OffScreenDC::AlignCentreMiddle);
        surface.FillRect(0, 0, nav.Right + 1, grid.Top + 6 * m_state.CellHeight + 1, Black, QString(),
                         OffScreenDC::AlignCentreMiddle);

        if (m_state.ShowIterrationButtons) {
            const int left = nav.Left + btnPrev->width();
            surface.Draw3DRect(left, nav.Top, btnNext->x() - left, nav.Bottom - nav.Top, QString(),
                               OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
        } else {
            surface.Draw3DRect(nav.Left, nav.Top, nav.Right - nav.Left, nav.Bottom - nav.Top, QString(),
                               OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
        }

        if (m_state.MonthReadOnly) {
            surface.setFont(StdFont::fromQFont(cbxMonth->font()));
            surface.Draw3DRect(cbxMonth->x(), cbxMonth->y(), cbxMonth->width() - 1, cbxMonth->height(),
                               cbxMonth->currentText(), OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceSunken);
        }
        if (m_state.YearReadOnly) {
            surface.setFont(StdFont::fromQFont(txtYear->font()));
            surface.Draw3DRect(txtYear->x(), txtYear->y(), txtYear->width(), txtYear->height(), txtYear->text(),
                               OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceSunken);
        }

        PaintDayNames(surface);

        surface.setTextColor(Grey);
        std::int32_t FirstShownDay = 0;
        std::int32_t LastLeadingDay = 0;
        m_layout.GridStart(m_state.Month, m_state.Year, FirstShownDay, LastLeadingDay);
        surface.setFont(dayFont);

        enum class Run { Leading, Shown, Trailing };
        Run run = Run::Leading;
        std::int32_t n = FirstShownDay;
        std::int32_t limit = LastLeadingDay;
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 7; ++column) {
                if (n > limit) {
                    if (run == Run::Leading) {
                        run = Run::Shown;
                        surface.setTextColor(OleTranslateColor(m_state.DayColor));
                        n = 1;
                        limit = DaysInMonth(m_state.Month, m_state.Year);
                    } else if (run == Run::Shown) {
                        run = Run::Trailing;
                        surface.setTextColor(Grey);
                        n = 1;
                        limit = 100;
                        if (dayFont->Weight() != savedWeight || dayFont->Italic() != savedItalic) {
                            dayFont->setWeight(savedWeight);
                            dayFont->setItalic(savedItalic);
                            surface.setFont(dayFont);
                        }
                    }
                }
                const int left = grid.Left + column * m_state.CellWidth;
                const int top = grid.Top + row * m_state.CellHeight;
                if (run == Run::Shown) {
                    applyDayStyle(surface, n, savedWeight, savedItalic);
                    drawDayCell(surface, left, top, n, n == m_state.Day);
                } else {
                    surface.Draw3DRect(left, top, m_state.CellWidth, m_state.CellHeight, QString::number(n),
                                       OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
                }
                ++n;
            }
        }

        surface.BlastToScreen(0, 0, -1, -1);
        if (dayGridHasFocus())
            m_screen.DrawFocusRect(m_state.FocusRect);
    } catch (...) {
    }
    if (dayFont) {
        dayFont->setWeight(savedWeight);
        dayFont->setItalic(savedItalic);
    }
}

// Per-day bold and italic: 0 follows the day font, -1 on, 1 off. The font is selected again only
// when the day's style differs from the font object's present one.
void Calendar::applyDayStyle(OffScreenDC &surface, std::int32_t day, short savedWeight, bool savedItalic)
{
    if (day < 1 || day > 31)
        return;
    StdFont &font = *m_state.DayFont;
    bool changed = false;

    const std::int32_t bold = m_state.DayBoldOverrides[day];
    if (bold == 0) {
        const bool marked = !m_marked.isEmpty() && isMarked(QDate(m_state.Year, m_state.Month, day));
        const short wanted = marked ? std::max<short>(savedWeight, StdFont::WeightBold) : savedWeight;
        if (font.Weight() != wanted) {
            font.setWeight(wanted);
            changed = true;
        }
    } else {
        // The weight the rule sets, not Bold(): a 600 weight reads as bold but is not drawn as 700.
        const short wanted = bold == -1 ? StdFont::WeightBold : StdFont::WeightNormal;
        if (font.Weight() != wanted) {
            font.setWeight(wanted);
            changed = true;
        }
    }

    const std::int32_t italic = m_state.DayItalicOverrides[day];
    const bool wantItalic = italic == 0 ? savedItalic : italic == -1;
    if (font.Italic() != wantItalic) {
        font.setItalic(wantItalic);
        changed = true;
    }

    if (changed)
        surface.setFont(m_state.DayFont);
}

// A day of the shown month. Today gets a frame one pixel inside the cell's edge, in the day
// colour, inverted with the rest of the cell when it is the selected day.
void Calendar::drawDayCell(OffScreenDC &surface, int left, int top, std::int32_t day, bool selected)
{
    const int width = m_state.CellWidth;
    const int height = m_state.CellHeight;
    surface.Draw3DRect(left, top, width, height, QString::number(day), OffScreenDC::AlignCentreMiddle,
                       selected ? OffScreenDC::AppearanceSelected : OffScreenDC::AppearanceRaised);
    if (QDate(m_state.Year, m_state.Month, day) != today() || width < 6 || height < 6)
        return;
    const quint32 colour = surface.TextColor();
    const quint32 back = surface.BackColor();
    surface.FillRect(left + 2, top + 2, width - 4, 1, colour, QString(), OffScreenDC::AlignCentreMiddle);
    surface.FillRect(left + 2, top + height - 3, width - 4, 1, colour, QString(), OffScreenDC::AlignCentreMiddle);
    surface.FillRect(left + 2, top + 2, 1, height - 4, colour, QString(), OffScreenDC::AlignCentreMiddle);
    surface.FillRect(left + width - 3, top + 2, 1, height - 4, colour, QString(), OffScreenDC::AlignCentreMiddle);
    surface.setBackColor(back);
    if (selected) {
        surface.InvertRect(left + 2, top + 2, width - 4, 1);
        surface.InvertRect(left + 2, top + height - 3, width - 4, 1);
        surface.InvertRect(left + 2, top + 3, 1, height - 6);
        surface.InvertRect(left + width - 3, top + 3, 1, height - 6);
    }
}

void Calendar::PaintDayNames(OffScreenDC &surface)
{
    const std::shared_ptr<StdFont> previous = surface.Font();
    surface.setFont(m_state.DayNameFont);

    const RECT &band = m_state.DayNameRect;
    surface.FillRect(band.Left, band.Top, band.Right - band.Left, band.Bottom - band.Top, Black, QString(),
                     OffScreenDC::AlignCentreMiddle);
    const int top = band.Top + 1;
    const int height = band.Bottom - band.Top - 2;

    // Weekdays 1 Sunday .. 7 Saturday; Qt counts Monday 1 .. Sunday 7.
    int index = m_state.StartOfWeek;
    if (index < 1 || index > 7)
        index = QLocale().firstDayOfWeek() % 7 + 1;
    for (int column = 0; column < 7; ++column) {
        surface.Draw3DRect(band.Left + column * m_state.CellWidth, top, m_state.CellWidth, height,
                           m_state.DayNames[index], OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
        index = index == 7 ? 1 : index + 1;
    }

    surface.setFont(previous);
}

void Calendar::PaintChangedDays(OffScreenDC &surface)
{
    StdFont &font = *m_state.DayFont;
    const short savedWeight = font.Weight();
    const bool savedItalic = font.Italic();
    surface.setFont(m_state.DayFont);
    surface.setTextColor(OleTranslateColor(m_state.DayColor));

    for (int i = 0; i < 2; ++i) {
        const std::int32_t d = m_state.ChangedDays[i];
        applyDayStyle(surface, d, savedWeight, savedItalic);
        const std::int32_t left = m_layout.DayCellLeft(d);
        const std::int32_t top = m_layout.DayCellTop(d);
        drawDayCell(surface, left, top, d, i == 1);
        surface.BlastToScreen(left, top, m_state.CellWidth, m_state.CellHeight);
    }
    if (dayGridHasFocus())
        m_screen.DrawFocusRect(m_state.FocusRect);

    font.setWeight(savedWeight);
    font.setItalic(savedItalic);
    m_state.PartialRepaintPending = false;
}

/*
 * Works out where the bands, cells and child widgets stand, and maps days to cells and points back
 * to dates. The results live in the CalendarState held by reference, which the painting reads too.
 * Create has to run before Resize, which divides the space below the grid top that Create sets;
 * the cell functions and HitTest then use the cell sizes from Resize. Weekday columns all come
 * from WeekdayPosition, so the cell functions agree on the start of the week.
 */
#include "calendarlayout.h"

#include "calendarerror.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>

namespace {

// Qt numbers weekdays Monday 1 .. Sunday 7; the control numbers them Sunday 1 .. Saturday 7,
// with 0 for the locale's first day of the week. Anything else is read as the locale's choice.
int firstWeekdayOf(std::int32_t startOfWeek)
{
    if (startOfWeek == 1)
        return Qt::Sunday;
    // Monday 2 becomes Qt's 1 and Saturday 7 becomes 6. Sunday is taken out above because 1 - 1
    // would give 0, which is no Qt weekday.
    if (startOfWeek >= 2 && startOfWeek <= 7)
        return startOfWeek - 1;
    return QLocale().firstDayOfWeek();
}

// Nearest whole number, halves to the even one.
std::int32_t roundToPixel(double value)
{
    return std::int32_t(std::nearbyint(value));
}

// ceil(d / size) - 1 for positive d: a cell's first pixel line belongs to the cell before it.
std::int32_t cellIndex(std::int32_t d, std::int32_t size)
{
    // With size 20, d = 20 gives 1 - 1 + 0 = 0 and d = 21 gives 1 - 1 + 1 = 1. A size of 0 must be
    // ruled out by the caller.
    return d / size - 1 + (d % size > 0 ? 1 : 0);
}

} // namespace

CalendarLayout::CalendarLayout(CalendarState &state)
    : s(state)
{
}

void CalendarLayout::Create(NavigationPlacement &nav, double textHeight)
{
    s.NavigationRect.Left = 1;
    s.NavigationRect.Top = 1;
    // A list 21 pixels high gives Bottom 25. The list is placed at 3 below, which leaves two
    // pixels of the row above it and one beneath.
    s.NavigationRect.Bottom = roundToPixel(nav.cbxMonth.height() + 4.0);
    s.DayNameRect.Left = 1;
    s.DayNameRect.Top = s.NavigationRect.Bottom;
    s.DayNameRect.Bottom = roundToPixel(textHeight + s.DayNameRect.Top + 6);
    s.DayGridRect.Left = 1;
    s.DayGridRect.Top = s.DayNameRect.Bottom;

    const int rowHeight = s.NavigationRect.Bottom - s.NavigationRect.Top;
    nav.btnPrev = QRect(s.NavigationRect.Left, s.NavigationRect.Top, nav.btnPrev.width(), rowHeight);
    nav.btnNext = QRect(nav.btnNext.left(), s.NavigationRect.Top, nav.btnNext.width(), rowHeight);
    nav.cbxMonth.moveTo(s.NavigationRect.Left + nav.btnPrev.width() + 2, s.NavigationRect.Top + 2);
    nav.txtYear = QRect(nav.txtYear.left(), s.NavigationRect.Top + 2, nav.txtYear.width(), nav.cbxMonth.height());
}

void CalendarLayout::Resize(double width, double height, NavigationPlacement &nav)
{
    const std::int32_t W = roundToPixel(width);
    const std::int32_t H = roundToPixel(height);

    // Whole pixels only: a width of 200 gives 198 / 7 = 28, so the right edges fall at 1 + 196 =
    // 197 and the rest stays outside the cells.
    s.CellWidth = (W - 2 * s.DayGridRect.Left) / 7;
    s.NavigationRect.Right = s.NavigationRect.Left + 7 * s.CellWidth;
    s.DayNameRect.Right = s.DayNameRect.Left + 7 * s.CellWidth;
    s.DayGridRect.Right = s.DayGridRect.Left + 7 * s.CellWidth;
    s.DayGridRect.Bottom = H;
    s.CellHeight = (H - s.DayGridRect.Top) / 6;

    // The focus frame follows the cell size, so it is renewed here once both sizes are known.
    if (s.Day >= 1)
        s.FocusRect = FocusRectForDay(s.Day);

    // Moved first, because the year box is placed from this button's left edge further down.
    nav.btnNext.moveLeft(s.NavigationRect.Right - nav.btnNext.width());

    const double room = s.NavigationRect.Right - s.NavigationRect.Left;
    // With buttons 20 wide and a year box of 50, a room of 100 or less hides both fields; their
    // positions then stay as they were.
    if (s.ShowIterrationButtons
        && double(nav.btnPrev.width()) + nav.btnNext.width() + nav.txtYear.width() + 10 >= room) {
        nav.cbxMonthVisible = false;
        nav.txtYearVisible = false;
        return;
    }
    // A read-only field is hidden because UserControl_Paint draws its text into the same
    // rectangle.
    nav.cbxMonthVisible = !s.MonthReadOnly;
    nav.txtYearVisible = !s.YearReadOnly;

    if (s.ShowIterrationButtons) {
        nav.cbxMonth.moveLeft(s.NavigationRect.Left + nav.btnPrev.width() + 2);
        nav.txtYear.moveLeft(nav.btnNext.left() - nav.txtYear.width() - 2);
    } else {
        nav.cbxMonth.moveLeft(s.NavigationRect.Left + 2);
        nav.txtYear.moveLeft(s.NavigationRect.Right - nav.txtYear.width() - 2);
    }

    // The year box left of the month box would need a negative width: the month box keeps its own.
    const int monthWidth = nav.txtYear.left() - nav.cbxMonth.left();
    if (monthWidth >= 0)
        nav.cbxMonth.setWidth(monthWidth);
}

int CalendarLayout::WeekdayPosition(const QDate &date) const
{
    // The added 7 keeps the remainder from going negative: with Sunday (7) first, a Monday gives
    // (1 - 7 + 7) % 7 + 1 = 2.
    return (date.dayOfWeek() - firstWeekdayOf(s.StartOfWeek) + 7) % 7 + 1;
}

QDate CalendarLayout::firstOfShownMonth() const
{
    return QDate(s.Year, s.Month, 1);
}

std::int32_t CalendarLayout::DayCellLeft(std::int32_t day) const
{
    const QDate date = firstOfShownMonth().addDays(day - 1);
    return (WeekdayPosition(date) - 1) * s.CellWidth + s.DayGridRect.Left;
}

std::int32_t CalendarLayout::DayCellTop(std::int32_t day) const
{
    // Day and position both count from 1, hence the 2. With the 1st at position 4, day 4 gives 6 /
    // 7 = row 0 and day 5 gives 7 / 7 = row 1.
    return ((day + WeekdayPosition(firstOfShownMonth()) - 2) / 7) * s.CellHeight + s.DayGridRect.Top;
}

RECT CalendarLayout::FocusRectForDay(std::int32_t day) const
{
    const std::int32_t left = DayCellLeft(day);
    const std::int32_t top = DayCellTop(day);
    return RECT{left + 1, top + 1, left + s.CellWidth - 1, top + s.CellHeight - 1};
}

QDate CalendarLayout::CellDate(std::int32_t row, std::int32_t column) const
{
    const QDate first = firstOfShownMonth();
    return first.addDays(column + 7 * row - (WeekdayPosition(first) - 1));
}

void CalendarLayout::GridStart(std::int32_t month, std::int32_t year, std::int32_t &FirstShownDay,
                               std::int32_t &LastLeadingDay) const
{
    const QDate first(year, month, 1);
    const int w = WeekdayPosition(first);
    if (w == 1) {
        // With this pair the paint loop finds its number above the limit at the first cell and
        // starts with day 1.
        FirstShownDay = 0;
        LastLeadingDay = -1;
        return;
    }
    QDate d = first.addDays(-1);
    LastLeadingDay = d.day();
    // d is already one day before the 1st, so w - 2 more days reach column 0. With w = 4 after a
    // month of 31 days, 29, 30 and 31 lead.
    d = d.addDays(2 - w);
    FirstShownDay = d.day();
}

void CalendarLayout::HitTest(std::int32_t X, std::int32_t Y, CalendarArea &Area, QDate &HitDate) const
{
    // Neighbouring bands share an edge line, and the order of these tests gives it to the upper
    // band.
    if (X > s.NavigationRect.Right) {
        Area = AreaNone;
    } else if (s.NavigationRect.Top <= Y && Y <= s.NavigationRect.Bottom) {
        Area = AreaNavigation;
    } else if (s.DayNameRect.Top <= Y && Y <= s.DayNameRect.Bottom) {
        Area = AreaDayNames;
    } else if (s.DayGridRect.Top <= Y && Y <= s.DayGridRect.Bottom) {
        Area = AreaDays;
        // Area is already set when this throws. The mouse handler swallows the error, so the press
        // selects no date.
        if (s.CellHeight == 0 || s.CellWidth == 0) {
            throw CalendarError(CalendarError::ErrorDivisionByZero, s.ErrorRaiser.Source,
                                QCoreApplication::translate("CalendarLayout", "Division by zero"));
        }
        const std::int32_t row = cellIndex(Y - s.DayGridRect.Top, s.CellHeight);
        const std::int32_t column = cellIndex(X - s.DayGridRect.Left, s.CellWidth);
        HitDate = CellDate(row, column);
    } else {
        Area = AreaNone;
    }
}

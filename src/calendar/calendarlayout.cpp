#include "calendarlayout.h"

#include <QLocale>

namespace {

// Qt numbers weekdays Monday 1 .. Sunday 7; the control numbers them Sunday 1 .. Saturday 7,
// with 0 for the locale's first day of the week. Anything else is read as the locale's choice.
int firstWeekdayOf(std::int32_t startOfWeek)
{
    if (startOfWeek == 1)
        return Qt::Sunday;
    if (startOfWeek >= 2 && startOfWeek <= 7)
        return startOfWeek - 1;
    return QLocale().firstDayOfWeek();
}

} // namespace

CalendarLayout::CalendarLayout(CalendarState &state)
    : s(state)
{
}

int CalendarLayout::WeekdayPosition(const QDate &date) const
{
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
    return ((day + WeekdayPosition(firstOfShownMonth()) - 2) / 7) * s.CellHeight + s.DayGridRect.Top;
}

RECT CalendarLayout::FocusRectForDay(std::int32_t day) const
{
    const std::int32_t left = DayCellLeft(day);
    const std::int32_t top = DayCellTop(day);
    return RECT{left + 1, top + 1, left + s.CellWidth - 1, top + s.CellHeight - 1};
}

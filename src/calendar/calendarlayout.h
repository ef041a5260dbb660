#pragma once

#include "calendarstate.h"

#include <QDate>

// The calendar's geometry and the mapping between days, cells and points, as plain arithmetic
// over a calendar's state (no widgets).
class CalendarLayout
{
public:
    explicit CalendarLayout(CalendarState &state);

    // 1 for the weekday that heads column 0, up to 7.
    int WeekdayPosition(const QDate &date) const;
    // Left and top pixel of the cell of day `day` of the shown month.
    std::int32_t DayCellLeft(std::int32_t day) const;
    std::int32_t DayCellTop(std::int32_t day) const;
    // The selected day's cell shrunk by one pixel on every side.
    RECT FocusRectForDay(std::int32_t day) const;

private:
    QDate firstOfShownMonth() const;

    CalendarState &s;
};

#pragma once

#include "calendararea.h"
#include "calendarstate.h"
#include "navigationplacement.h"

#include <QDate>

// The calendar's geometry and the mapping between days, cells and points, as plain arithmetic
// over a calendar's state (no widgets). Three bands from the top: navigation row, day-name
// header, and a grid of 6 rows of 7 cells whose row 0 holds the 1st of the shown month.
class CalendarLayout
{
public:
    explicit CalendarLayout(CalendarState &state);

    // Fixed edges of the bands, from the month list's height (read from nav) and the height of
    // "A" in the control's base font; places the children vertically.
    void Create(NavigationPlacement &nav, double textHeight);
    // Cell sizes and right and bottom edges for the control's inner size; places the children
    // horizontally and decides whether the month list and year box fit.
    void Resize(double width, double height, NavigationPlacement &nav);

    // 1 for the weekday that heads column 0, up to 7.
    int WeekdayPosition(const QDate &date) const;
    // Left and top pixel of the cell of day `day` of the shown month.
    std::int32_t DayCellLeft(std::int32_t day) const;
    std::int32_t DayCellTop(std::int32_t day) const;
    // The selected day's cell shrunk by one pixel on every side.
    RECT FocusRectForDay(std::int32_t day) const;
    // The date the grid shows (or would show, outside 6 x 7) at row, column.
    QDate CellDate(std::int32_t row, std::int32_t column) const;
    // Day numbers of the previous month in the grid's leading cells: the first and the last.
    // 0 and -1 when the 1st stands in column 0.
    void GridStart(std::int32_t month, std::int32_t year, std::int32_t &FirstShownDay,
                   std::int32_t &LastLeadingDay) const;
    // Area under the point and, in the day grid, the date of its cell. Bounds are inclusive and
    // each cell's first pixel line counts to the cell before it. Throws CalendarError when a cell
    // size is 0 and the point lies in the grid; HitDate then stays as it was.
    void HitTest(std::int32_t X, std::int32_t Y, CalendarArea &Area, QDate &HitDate) const;

private:
    QDate firstOfShownMonth() const;

    CalendarState &s;
};

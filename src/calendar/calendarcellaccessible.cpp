/*
 * Describes one place in the calendar's table. Date, text, rectangle and state are worked out from
 * the Calendar at each request, so a change of month needs no update here. The cell itself keeps
 * just its row, its column and a guarded pointer that becomes null when the calendar is destroyed;
 * methods that read the calendar check it first. The way back to the table goes through
 * QAccessible and the calendar's interface.
 */
#include "calendarcellaccessible.h"

#include "calendar.h"
#include "calendaraccessible.h"

#include <QCoreApplication>
#include <QLocale>
#include <QWindow>

CalendarCellAccessible::CalendarCellAccessible(Calendar *calendar, int row, int column)
    : m_calendar(calendar)
    , m_row(row)
    , m_column(column)
{
}

bool CalendarCellAccessible::isValid() const
{
    return m_calendar;
}

QObject *CalendarCellAccessible::object() const
{
    // No QObject stands behind a cell, which is why isValid() goes by the calendar and the table
    // tells cells by their type.
    return nullptr;
}

QWindow *CalendarCellAccessible::window() const
{
    return m_calendar ? m_calendar->window()->windowHandle() : nullptr;
}

QAccessibleInterface *CalendarCellAccessible::parent() const
{
    return m_calendar ? QAccessible::queryAccessibleInterface(m_calendar) : nullptr;
}

QAccessibleInterface *CalendarCellAccessible::child(int) const
{
    return nullptr;
}

int CalendarCellAccessible::childCount() const
{
    return 0;
}

int CalendarCellAccessible::indexOfChild(const QAccessibleInterface *) const
{
    return -1;
}

QAccessibleInterface *CalendarCellAccessible::childAt(int, int) const
{
    return nullptr;
}

QDate CalendarCellAccessible::date() const
{
    // Headers give a null date, which callers must not take for a day.
    if (!m_calendar || m_row < 0)
        return {};
    return m_calendar->m_layout.CellDate(m_row, m_column);
}

QString CalendarCellAccessible::text(QAccessible::Text type) const
{
    if (!m_calendar)
        return {};
    const QLocale locale;
    if (m_row < 0) {
        if (type != QAccessible::Name)
            return {};
        // The weekday is read from the grid's first row, so the headers follow whichever day the
        // layout starts its weeks with.
        return locale.standaloneDayName(m_calendar->m_layout.CellDate(0, m_column).dayOfWeek(), QLocale::LongFormat);
    }
    const QDate day = date();
    switch (type) {
    case QAccessible::Name:
        return locale.toString(day, QLocale::LongFormat);
    case QAccessible::Description: {
        // Grey days of the neighbouring months look alike to the ear: say where they belong.
        const QDate first(m_calendar->Year(), m_calendar->Month(), 1);
        if (day < first)
            return QCoreApplication::translate("Calendar", "Day of the previous month");
        // addMonths carries over the year end: for December the limit is 1 January of the next
        // year.
        if (day >= first.addMonths(1))
            return QCoreApplication::translate("Calendar", "Day of the next month");
        // Only days of the shown month are drawn marked, so only they are said to be.
        if (m_calendar->isMarked(day))
            return m_calendar->markedDayDescription();
        return {};
    }
    default:
        return {};
    }
}

void CalendarCellAccessible::setText(QAccessible::Text, const QString &) {}

QRect CalendarCellAccessible::rect() const
{
    if (!m_calendar)
        return {};
    const CalendarState &s = m_calendar->m_state;
    const int left = s.DayNameRect.Left + m_column * s.CellWidth;
    // The header band and the day grid have their own origins but share the cell width. With a
    // left edge of 5 and a width of 20, column 3 starts at 65.
    const QRect local = m_row < 0
                            ? QRect(left, s.DayNameRect.Top, s.CellWidth, s.DayNameRect.Bottom - s.DayNameRect.Top)
                            : QRect(s.DayGridRect.Left + m_column * s.CellWidth, s.DayGridRect.Top + m_row * s.CellHeight,
                                    s.CellWidth, s.CellHeight);
    // Callers expect screen coordinates; just the corner needs mapping, as the size stays the
    // same.
    return QRect(m_calendar->mapToGlobal(local.topLeft()), local.size());
}

QAccessible::Role CalendarCellAccessible::role() const
{
    return m_row < 0 ? QAccessible::ColumnHeader : QAccessible::Cell;
}

QAccessible::State CalendarCellAccessible::state() const
{
    QAccessible::State state;
    if (!m_calendar)
        return state;
    state.invisible = !m_calendar->isVisible();
    // Headers can be neither selected nor focused, so they report visibility alone.
    if (m_row < 0)
        return state;
    state.selectable = true;
    state.focusable = true;
    state.selected = isSelected();
    // Follows the same flag as CalendarAccessible::focusChild, so that both name the same cell as
    // the focus.
    state.focused = state.selected && m_calendar->m_gridFocus;
    return state;
}

void *CalendarCellAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableCellInterface)
        return static_cast<QAccessibleTableCellInterface *>(this);
    return nullptr;
}

bool CalendarCellAccessible::isSelected() const
{
    // The row check keeps a header's null date from matching a null value.
    return m_calendar && m_row >= 0 && date() == m_calendar->Value();
}

QList<QAccessibleInterface *> CalendarCellAccessible::columnHeaderCells() const
{
    auto *table = dynamic_cast<CalendarAccessible *>(parent());
    // A header has no header of its own; a day's is the cell at row -1 of its column.
    if (!table || m_row < 0)
        return {};
    return {table->cell(-1, m_column)};
}

QList<QAccessibleInterface *> CalendarCellAccessible::rowHeaderCells() const
{
    return {};
}

int CalendarCellAccessible::columnIndex() const
{
    return m_column;
}

int CalendarCellAccessible::rowIndex() const
{
    return m_row;
}

int CalendarCellAccessible::columnExtent() const
{
    return 1;
}

int CalendarCellAccessible::rowExtent() const
{
    return 1;
}

QAccessibleInterface *CalendarCellAccessible::table() const
{
    return parent();
}

/*
 * Opens the calendar's internals to the tests through static functions that forward to private
 * members, which requires Calendar to declare this struct a friend. Most return references or
 * pointers into the given calendar, so they are valid no longer than it is, and a write through
 * them bypasses the setters with their checks and events.
 */
#pragma once

#include "calendar.h"

#include <QComboBox>
#include <QLineEdit>

// The calendar's private parts, for tests only.
struct CalendarTestAccess
{
    static CalendarState &state(Calendar &c) { return c.m_state; }
    static CalendarLayout &layout(Calendar &c) { return c.m_layout; }
    static std::int32_t DaysInMonth(std::int32_t m, std::int32_t y) { return Calendar::DaysInMonth(m, y); }
    static void SetSelectedDate(Calendar &c, std::int32_t &d, std::int32_t &m, std::int32_t &y)
    {
        c.SetSelectedDate(d, m, y);
    }
    static void buildDayNames(Calendar &c) { c.BuildDayNames(); }
    static void CopyFont(const StdFont &source, std::shared_ptr<StdFont> &target) { Calendar::CopyFont(source, target); }
    static QRegion invalid(Calendar &c) { return c.m_invalid; }
    static const QImage &screen(Calendar &c) { return c.m_screen.image(); }
    static ScreenDC &screenDC(Calendar &c) { return c.m_screen; }
    static QLineEdit *ctlFocus(Calendar &c) { return c.ctlFocus; }
    static QComboBox *cbxMonth(Calendar &c) { return c.cbxMonth; }
    static QLineEdit *txtYear(Calendar &c) { return c.txtYear; }

    // A date placed directly in the fields, as a new instance gets today's.
    static void place(Calendar &c, const QDate &date)
    {
        c.m_state.Day = date.day();
        c.m_state.Month = date.month();
        c.m_state.Year = date.year();
        // The flag is raised while the list and the box are written, as it is when the control
        // updates them itself.
        c.m_state.UpdatingNavigation = true;
        // The list counts from 0: April, month 4, is index 3.
        c.cbxMonth->setCurrentIndex(date.month() - 1);
        c.txtYear->setText(QString::number(date.year()));
        c.m_state.UpdatingNavigation = false;
    }
};

#pragma once

#include <QDate>

// The selected date of the main window's calendar, as the scheduler sees it.
class ReminderCalendar
{
public:
    virtual ~ReminderCalendar() = default;

    virtual QDate calendarValue() const = 0;
    // Selects the date; the day list holds that date's items when this returns.
    virtual void setCalendarValue(const QDate &date) = 0;
};

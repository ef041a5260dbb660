#pragma once

#include <QDate>

// The main window's calendar, as the scheduler moves it.
class ReminderCalendar
{
public:
    virtual ~ReminderCalendar() = default;

    // The scheduler has moved on to another day (midnight, or the clock set to another date):
    // the calendar shows that day too, unless an open dialog works on the date it shows.
    virtual void followDay(const QDate &date) = 0;
};

#pragma once

#include "nextreminder.h"

class Clock;
class ReminderAlert;
class ReminderCalendar;
class ReminderDayList;
class ReminderTimer;

// Follows today's items while the main window is hidden: keeps a cursor on the day list,
// announces the row under it when its time has come and moves on by one row; at a change of
// day it moves the calendar to today and starts over on the new list.
//
// A row whose Time text does not read as a clock time is never chosen or announced: the search
// and the step after an announcement pass over it to the next row. The cursor therefore always
// holds a readable time.
class ReminderScheduler
{
public:
    ReminderScheduler(const Clock &clock, ReminderDayList &dayList, ReminderCalendar &calendar,
                      ReminderTimer &timer, ReminderAlert &alert);

    NextReminder &nextReminder() { return m_next; }
    const NextReminder &nextReminder() const { return m_next; }

    // Chooses the first row later than now, or the first row whatever its time right after a
    // change of day; Index 0 when there is none.
    void FindNextReminder();

    // Shows DueMessage in the alert.
    void ShowReminder();

    // The timer's tick, once a second while the main window is hidden. Never throws.
    void Timer1_Timer();

private:
    void announce();
    // From row Index on, the first row whose time reads; Index 0 past the end.
    void takeRowFromIndex();

    const Clock &m_clock;
    ReminderDayList &m_dayList;
    ReminderCalendar &m_calendar;
    ReminderTimer &m_timer;
    ReminderAlert &m_alert;
    NextReminder m_next;
};

#pragma once

#include "missedreminders.h"
#include "nextreminder.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>
#include <utility>
#include <vector>

class Clock;
class ReminderAlert;
class ReminderCalendar;
class ReminderDayList;
class ReminderSettings;
class ReminderTimer;
class RepeatingReminders;
class WatchedRecord;

// Follows today's items while the user is away from the main window: keeps a cursor on the
// items of the day it watches, announces the row under it when its time has come and moves on
// by one row. When the date is no longer the day it watches (midnight, or the clock set to
// another day) it starts over on the new day's items and lets the calendar follow.
//
// The day it watches is its own: the calendar of a window left open may show any date.
//
// A row whose Time text does not read as a clock time is never chosen or announced: the search
// and the step after an announcement pass over it to the next row. The cursor therefore always
// holds a readable time.
//
// The repeating items remind beside them, each at its own moment (see RepeatingReminders): they
// are looked at again after a change of day, a clock set back and a change of the items, never
// at a plain tick.
//
// With missed reminders on, it keeps in a record up to when items were announced or passed
// over, shows at start what fell due since (ShowMissedReminders), and after a sleep across
// midnight the rest of the evening before, marked as missed.
class ReminderScheduler
{
public:
    // dayList holds the items the scheduler walks; it loads them when asked.
    ReminderScheduler(const Clock &clock, ReminderDayList &dayList, ReminderCalendar &calendar,
                      ReminderTimer &timer, ReminderAlert &alert);

    NextReminder &nextReminder() { return m_next; }
    const NextReminder &nextReminder() const { return m_next; }
    // The date whose items the cursor walks; invalid before the first search.
    QDate watchedDay() const { return m_watchedDay; }

    // Loads today's items and chooses the first row later than now, or the first row whatever
    // its time right after a change of day; Index 0 when there is none, or when the search
    // failed. Never throws.
    void FindNextReminder();

    // The watched day's items have changed (added, edited, deleted, purged, changed on disk):
    // loads them again and chooses the first row later than the last moment a tick looked at,
    // so that an item whose minute came in the meantime is still announced. Never throws: a
    // failed search leaves Index 0 until the next.
    void todayItemsChanged();

    // The repeating items, from now on; nullptr for none. Reminds of nothing until told that
    // they were read (repeatingItemsChanged).
    void setRepeating(RepeatingReminders *repeating);
    // They were read anew: looks for the reminders of those that changed from the last moment a
    // tick looked at, and shows, the first time, what they missed since the record that start-up
    // found.
    // missedFound: what they missed in that window, found elsewhere (the first read, away from
    // the GUI thread); found here when not given.
    void repeatingItemsChanged(const std::vector<MissedReminder> *missedFound = nullptr);
    // The window (since, until] of missed reminders that waits for the first read.
    std::optional<std::pair<QDateTime, QDateTime>> repeatingMissedWaiting() const;
    // Up to here reminders were looked at; invalid before the first search.
    QDateTime checkedUntil() const { return m_checkedUntil; }

    // Shows DueMessage in the alert.
    void ShowReminder();

    // What it will show next, as the alert will say it, and when; none when nothing waits.
    struct Upcoming
    {
        QDateTime moment;
        QString text;
    };
    std::optional<Upcoming> upcoming() const;

    // The timer's tick, once a second while reminders are watched for. Never throws.
    void Timer1_Timer();

    // From now on the record is kept, and missed items shown, while settings say so.
    void setMissedReminders(const ReminderSettings *settings, WatchedRecord *record);
    // At start: shows the items due between the recorded moment and now, oldest first, and
    // records now; then takes up today's items by the rule. Nothing when the setting is off.
    void ShowMissedReminders();
    // Keeps the moment up to which items were announced or passed over: the last tick while
    // reminders are watched for; now while the user has the window, whose list shows them.
    void RecordWatched(bool watching);

private:
    void loadDay(const QDate &day);
    // Chooses the first row due after `after` (or at it, when atOrAfter), or the first row
    // whatever its time right after a change of day.
    void search(QTime after, bool atOrAfter);
    void announce();
    bool missedRemindersOn() const;
    void record(const QDateTime &moment);
    // Shows them with the timer off meanwhile, then records until.
    void showMissed(const std::vector<MissedReminder> &missed, const QDateTime &until);
    // From row Index on, the first row whose time reads; Index 0 past the end.
    void takeRowFromIndex();
    // The repeating items' reminders due now; the tick's cost is one comparison otherwise.
    void announceRepeating(const QDateTime &now);
    void lookAgain(const QDateTime &after);
    // Adds what the repeating items missed in (since, until] to the old items' missed, in order.
    void addRepeatingMissed(std::vector<MissedReminder> &missed, const QDateTime &since,
                            const QDateTime &until) const;

    const Clock &m_clock;
    ReminderDayList &m_dayList;
    ReminderCalendar &m_calendar;
    ReminderTimer &m_timer;
    ReminderAlert &m_alert;
    NextReminder m_next;
    QDate m_watchedDay;
    // Up to here every row has been announced or passed over.
    QDateTime m_checkedUntil;
    const ReminderSettings *m_settings = nullptr;
    WatchedRecord *m_record = nullptr;
    // The last time a tick wrote the record, or found the setting off.
    QDateTime m_lastRecordTick;
    RepeatingReminders *m_repeating = nullptr;
    bool m_repeatingRead = false;
    // What start-up looked at for missed reminders before the repeating items were read.
    QDateTime m_repeatingMissedSince;
    QDateTime m_repeatingMissedUntil;
};

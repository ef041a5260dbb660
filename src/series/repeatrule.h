#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// How an item repeats, in the terms the command line and the dialogs offer. It becomes an
// iCalendar rule (RRULE) that libical expands; a rule read from elsewhere may hold more than
// this, and is kept as it was written.
struct RepeatRule
{
    enum class Frequency { Once, Daily, Weekly, Monthly, Yearly };

    Frequency frequency = Frequency::Once;
    int interval = 1;        // every N days, weeks, months or years
    QList<int> weekdays;     // 1 (Monday) to 7: the days of a weekly rule, or the day of weekdayOrdinal
    int weekdayOrdinal = 0;  // monthly on the n-th weekday: 1 to 5, or -1 for the last
    int monthDay = 0;        // monthly or yearly on that day of the month, 1 to 31; 0: none
    int month = 0;           // yearly in that month, 1 to 12; 0: the first date's
    int count = 0;           // ends after that many occurrences; 0: no count
    QDate until;             // ends after that day (in the item's zone); null: no end date

    bool repeats() const { return frequency != Frequency::Once; }

    // The rule's iCalendar text ("FREQ=WEEKLY;INTERVAL=2;BYDAY=WE"), empty for Once; the end of
    // the until day is given in the zone (empty: floating, as the start is).
    QString toICalendar(const QString &zone) const;

    // Why the rule cannot be kept, or nothing when it can.
    std::optional<QString> problem() const;
};

// One reminder, a span before the occurrence's start. Days (and weeks) count on the calendar,
// so a reminder a day before 09:00 comes at 09:00 the day before across a clock change; hours,
// minutes and seconds count on the clock, as iCalendar durations do.
struct ReminderOffset
{
    int days = 0;
    int seconds = 0;

    bool isAtStart() const { return days == 0 && seconds == 0; }
    friend bool operator==(const ReminderOffset &, const ReminderOffset &) = default;

    // "15m", "2h", "1d", "1d2h30m" or "0"; what read() takes.
    QString text() const;
    // "15m", "2h", "1d", "1w", combinations such as "1d12h", and "0" for the start itself.
    static std::optional<ReminderOffset> read(const QString &text);
};

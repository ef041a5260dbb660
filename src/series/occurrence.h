#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One occurrence of a repeating item, in this machine's local time.
struct Occurrence
{
    QString uid;
    QString recurrenceId;       // the start the rule gave it, as iCalendar writes it in the item's zone
    QDateTime start;            // local time; a moved occurrence's new start
    QString message;
    QList<QDateTime> reminders; // local time, earliest first
    bool moved = false;
};

// A moment at which an occurrence reminds.
struct ReminderMoment
{
    QDateTime moment; // local time
    Occurrence occurrence;
};

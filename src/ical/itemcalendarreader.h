#pragma once

#include "item.h"
#include "repeatingitem.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

// Items from iCalendar text (RFC 5545), through libical. Events and to-dos with a time of day
// become items of the kind their recurrence gives: none a dated item, weekly (on one or several
// weekdays) or daily one weekly item per weekday, monthly by day of the month a monthly item,
// yearly by month and day a yearly item. Times in UTC or in a time zone become local times of
// this machine. An event the item files cannot hold exactly (an end, exceptions, moved
// occurrences, the n-th weekday, a series whose local time here moves with clock changes its zone
// makes on other dates than this machine's, one that starts after today, alarms before its start)
// becomes a repeating item whole, with its moved occurrences; so does a series this program
// wrote from a repeating item. What neither holds is skipped, each with its reason. Cancelled
// events and done to-dos remind of nothing and are left out. The time and message that
// ItemCalendarWriter::writeEvent keeps in X- properties are taken as written while they agree
// with the start and the summary.
class ItemCalendarReader
{
public:
    // Beyond this a text is refused unread: parsing it whole holds the memory of several times
    // its size. Far above any calendar a person keeps; export writes no more than this, so that
    // whatever it writes is taken back.
    static constexpr qsizetype MaxBytes = 128 * 1024 * 1024;

    // One item and the file it belongs in.
    struct Entry
    {
        QString fileName;
        Item item;
        QString uid; // the component's UID, empty when it has none
    };

    // A component that gave no item: its summary as written, and why.
    struct Skipped
    {
        QString summary;
        QString reason;
        QString uid;
    };

    struct Result
    {
        QString error; // empty when the text was read; then entries and skipped hold what it gave
        QList<Entry> entries;
        QList<Skipped> skipped;
        QList<Skipped> cancelled; // events and to-dos called off, alone or by the calendar's METHOD
        QList<Skipped> completed; // to-dos that are done
        QList<RepeatingItem> repeating; // events kept whole, one per UID
    };

    // Reads a whole text. Refuses it (error set, nothing else) when it is longer than MaxBytes,
    // holds NUL bytes, holds no calendar, or ends inside a component: a file cut off in the
    // middle gives nothing rather than part of its items. A series is checked against the
    // items it gives from today on.
    static Result read(const QByteArray &text, const QDate &today = QDate::currentDate());

    // The message an item gets from a summary: line breaks become spaces, then the rules of the
    // new item dialog's message field apply. Empty when the dialog would refuse it as blank.
    static QString messageFromSummary(const QString &summary);

    // One calendar (a VCALENDAR of one UID, as a CalDAV server holds an event) as a repeating
    // item, whatever the item files could hold of it; nothing, and *reason says why, when a
    // repeating item cannot hold it either.
    static std::optional<RepeatingItem> readSeries(const QByteArray &text, QString *reason);
};

#pragma once

#include "item.h"
#include "repeatingitem.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

// Items as iCalendar text (RFC 5545), through libical: one VEVENT per item, in floating local
// time, so that a calendar program shows it on the days this program does.
class ItemCalendarWriter
{
public:
    // One item and the file it lives in, which gives its kind and days.
    struct Entry
    {
        QString fileName;
        Item item;
    };

    // An item left out, with the reason.
    struct Skipped
    {
        Entry entry;
        QString reason;
    };

    // Every item of every item file of the folder, dated files first, then weekly, monthly and
    // yearly ones, each in date order and file order. Files whose names no date gives are not
    // item files and are left out.
    static QList<Entry> folderEntries(const QString &dataDirectory);

    // The calendar of these items. A dated item starts on its date; a recurring one on its first
    // day from today on, and repeats: weekly on its weekday, monthly on its day of the month
    // (never in a month without that day), yearly on its month and day (29 February only in leap
    // years). Each has a reminder at its start. The UID follows from the file, the item and how
    // many identical items come before it, so exporting again gives the same UIDs. stamp is the
    // DTSTAMP. Items whose time does not read as a clock time are left out, listed in skipped.
    // The repeating items follow whole (their events and zones), each marked as one, so that
    // reading the calendar gives them back as repeating items.
    static QByteArray write(const QList<Entry> &entries, const QDate &today, const QDateTime &stamp,
                            QList<Skipped> *skipped = nullptr, const QList<RepeatingItem> &repeating = {});

    // A repeating item's calendar as it goes to a server: the item's own, its series marked.
    static QByteArray writeSeries(const RepeatingItem &item);

    // One item as a calendar of one event with this UID, the same on any day: it starts on the
    // file's sample date (ItemFileKey), an occurrence of its rule. A time or message that the
    // event would give back otherwise is kept as written, percent-encoded, in ItemTimeProperty
    // or ItemMessageProperty. Empty when the file is no item file or the time does not read.
    static QByteArray writeEvent(const Entry &entry, const QString &uid, const QDateTime &stamp);

    // The server's event (serverEvent, a whole calendar) changed to hold this item: its start,
    // rule, summary and stamp as writeEvent gives them, an end moved with the start; every other
    // property and component (description, location, its own alarms, attendees, time zones) as
    // the server had it. writeEvent's calendar where serverEvent holds no event to change.
    static QByteArray updateEvent(const QByteArray &serverEvent, const Entry &entry, const QString &uid,
                                  const QDateTime &stamp);

    static constexpr const char *ItemTimeProperty = "X-QX-VANTLE-TIME";
    static constexpr const char *ItemMessageProperty = "X-QX-VANTLE-MESSAGE";
    // On a series written from a repeating item: read back, it is one again, also where the
    // item files could hold it.
    static constexpr const char *RepeatingProperty = "X-QX-VANTLE-REPEATING";
};

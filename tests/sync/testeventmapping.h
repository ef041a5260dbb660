/*
 * Turns one item into iCalendar text and reads such text back, so that a test can follow an item
 * to a server and home again. toEvent() takes date and rule from the item's file name; fromEvent()
 * goes the other way and has ItemFileName() build the name. Text that does not fit an item comes
 * back with a reason instead. Neither method keeps state between calls.
 */
#pragma once

// A small stand-in for the program's iCalendar mapping, enough for the sync tests: floating
// DTSTART with a time, SUMMARY, and an RRULE that is FREQ alone. The item file gives the date:
// a dated file its own, a weekday file a day of the first week of 2001 (which began on a
// Monday), Day_N January 2001, Yly_MMDD the year 2000 (a leap year). All-day events and any
// other rule are events the items cannot hold.

#include "eventmapping.h"
#include "itemfilename.h"
#include "syncitem.h"

#include <QDate>
#include <QRegularExpression>

class TestEventMapping : public EventMapping
{
public:
    QByteArray toEvent(const SyncItem &item, const QString &uid) const override
    {
        const ItemKind kind = itemFileKind(item.fileName).value_or(Daily);
        // Drops the four characters of the extension: 20260310.pdt becomes 20260310.
        const QString stem = item.fileName.chopped(4);
        QDate date;
        QString rule;
        switch (kind) {
        case Daily:
            date = QDate::fromString(stem, QStringLiteral("yyyyMMdd"));
            break;
        case Weekly:
            // The position in WeekdayFileNames is the number of days added: 0 gives Sunday 31
            // December 2000, 1 gives Monday 1 January 2001.
            date = QDate(2000, 12, 31).addDays(int(std::find(WeekdayFileNames.begin(), WeekdayFileNames.end(), stem) - WeekdayFileNames.begin()));
            rule = QStringLiteral("WEEKLY");
            break;
        case Monthly:
            // Day_31 gives 31 January 2001; January has every day number from 1 to 31.
            date = QDate(2001, 1, stem.mid(4).toInt());
            rule = QStringLiteral("MONTHLY");
            break;
        case Yearly:
            // Yly_0229 gives 29 February 2000.
            date = QDate(2000, stem.mid(4, 2).toInt(), stem.mid(6, 2).toInt());
            rule = QStringLiteral("YEARLY");
            break;
        }
        // 09:30 on 10 March 2026 becomes DTSTART:20260310T093000. One arg() call fills all three
        // places, so a "%2" inside the UID is not filled in by mistake.
        QString text = QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//QX Vantle tests//EN\r\nBEGIN:VEVENT\r\n"
                                      "UID:%1\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:%2T%3\r\n")
                           .arg(uid, date.toString(QStringLiteral("yyyyMMdd")),
                                QString(item.item.Time).remove(QLatin1Char(':')) + QStringLiteral("00"));
        if (!rule.isEmpty())
            text += QStringLiteral("RRULE:FREQ=%1\r\n").arg(rule);
        QString summary = item.item.Message;
        // The backslash goes first: later, it would double the ones just put before commas and
        // semicolons.
        summary.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char(','), QLatin1String("\\,"))
            .replace(QLatin1Char(';'), QLatin1String("\\;"));
        text += QStringLiteral("SUMMARY:%1\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n").arg(summary);
        return text.toUtf8();
    }

    Event fromEvent(const QByteArray &data) const override
    {
        QString text = QString::fromUtf8(data);
        // Unfolds before splitting: a long line goes on after a line break and one space, and the
        // tail of a folded summary would otherwise be lost or read as a property.
        text.replace(QLatin1String("\r\n "), QString()).replace(QLatin1String("\n "), QString());
        Event event;
        QString start, rule, summary;
        bool allDay = false;
        for (const QString &line : text.split(QRegularExpression(QStringLiteral("\r?\n")))) {
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon < 0)
                continue;
            // The name keeps its parameters, as in DTSTART;VALUE=DATE, hence the match on its
            // beginning below.
            const QString name = line.left(colon), value = line.mid(colon + 1);
            if (name == QLatin1String("UID"))
                event.uid = value;
            else if (name.startsWith(QLatin1String("DTSTART"))) {
                start = value;
                // VALUE=DATE-TIME also contains VALUE=DATE, so it has to be ruled out.
                allDay = name.contains(QLatin1String("VALUE=DATE")) && !name.contains(QLatin1String("DATE-TIME"));
            } else if (name == QLatin1String("RRULE"))
                rule = value;
            else if (name == QLatin1String("SUMMARY"))
                summary = value;
        }
        // The reverse order of toEvent(): pairs of backslashes come last.
        summary.replace(QLatin1String("\\,"), QLatin1String(",")).replace(QLatin1String("\\;"), QLatin1String(";"))
            .replace(QLatin1String("\\\\"), QLatin1String("\\"));
        // The UID is already set, so a refused event can still be told apart.
        if (allDay) {
            event.reason = QStringLiteral("%1: all day, no time").arg(summary);
            return event;
        }
        // The first 15 characters, as in 20260310T093000: a closing Z is cut off and the time is
        // taken as written, without conversion.
        const QDateTime when = QDateTime::fromString(start.left(15), QStringLiteral("yyyyMMdd'T'HHmmss"));
        if (!when.isValid()) {
            event.reason = QStringLiteral("%1: no start").arg(summary);
            return event;
        }
        const QDate date = when.date();
        QString fileName;
        if (rule.isEmpty())
            fileName = ItemFileName(Daily, date);
        else if (rule == QLatin1String("FREQ=WEEKLY"))
            fileName = ItemFileName(Weekly, date);
        else if (rule == QLatin1String("FREQ=MONTHLY"))
            fileName = ItemFileName(Monthly, date);
        else if (rule == QLatin1String("FREQ=YEARLY"))
            fileName = ItemFileName(Yearly, date);
        else {
            // The rules are compared whole, so FREQ=WEEKLY;COUNT=3 ends here too.
            event.reason = QStringLiteral("%1: repeats as %2").arg(summary, rule);
            return event;
        }
        event.item = SyncItem{fileName, {when.toString(QStringLiteral("HH:mm")), summary}};
        return event;
    }
};

#include "icaleventmapping.h"

#include "itemcalendarreader.h"
#include "itemcalendarwriter.h"

#include <QCoreApplication>
#include <QDateTime>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("IcalEventMapping", text);
}

// A fixed stamp: an unchanged item must give the same bytes at every sync.
const QDateTime Stamp(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);

QString named(const QString &summary, const QString &reason)
{
    return QStringLiteral("%1: %2").arg(summary.isEmpty() ? tr("An event without a summary") : summary, reason);
}

} // namespace

QByteArray IcalEventMapping::toEvent(const SyncItem &item, const QString &uid) const
{
    if (item.isRepeating()) {
        // Its own UID: the path was made from it.
        const auto series = RepeatingItem::fromICalendar(item.calendar, nullptr);
        return series ? ItemCalendarWriter::writeSeries(*series) : QByteArray();
    }
    return ItemCalendarWriter::writeEvent({item.fileName, item.item}, uid, Stamp);
}

QByteArray IcalEventMapping::updateEvent(const QByteArray &serverEvent, const SyncItem &item, const QString &uid) const
{
    // A repeating item came from the server's event whole, with everything else in it, and
    // holds its occurrences' changes as overrides and exceptions of that event.
    if (item.isRepeating())
        return toEvent(item, uid);
    return ItemCalendarWriter::updateEvent(serverEvent, {item.fileName, item.item}, uid, Stamp);
}

EventMapping::Event IcalEventMapping::fromEvent(const QByteArray &data) const
{
    Event event;
    const ItemCalendarReader::Result result = ItemCalendarReader::read(data);
    if (!result.error.isEmpty()) {
        event.reason = named({}, result.error);
        return event;
    }
    event.uid = !result.repeating.isEmpty()   ? result.repeating.first().uid()
                : !result.entries.isEmpty()   ? result.entries.first().uid
                : !result.skipped.isEmpty()   ? result.skipped.first().uid
                : !result.cancelled.isEmpty() ? result.cancelled.first().uid
                : !result.completed.isEmpty() ? result.completed.first().uid
                                              : QString();
    // Called off or done: no reminder here.
    for (const QList<ItemCalendarReader::Skipped> *leftOut : {&result.cancelled, &result.completed}) {
        if (!leftOut->isEmpty()) {
            event.reason = named(leftOut->first().summary, leftOut->first().reason);
            return event;
        }
    }
    // What no item file holds exactly is a repeating item, taken from the event as the server
    // has it. So is an event that gives several item file items (every day, several weekdays):
    // one change of it here must go up as one change of the event.
    const bool series = result.skipped.isEmpty()
                        && ((result.repeating.size() == 1 && result.entries.isEmpty())
                            || (result.repeating.isEmpty() && result.entries.size() > 1));
    if (series) {
        QString reason;
        if (const auto item = ItemCalendarReader::readSeries(data, &reason)) {
            event.item = repeatingSyncItem(*item);
            event.uid = item->uid();
        } else {
            event.reason = named(result.repeating.isEmpty() ? result.entries.first().item.Message
                                                            : result.repeating.first().message(),
                                 reason);
        }
        return event;
    }
    // Any part no item holds leaves the whole event on the server: as an item it would lose
    // that part at the first change made here.
    if (!result.skipped.isEmpty()) {
        const ItemCalendarReader::Skipped &first = result.skipped.first();
        event.reason = named(first.summary, first.reason);
        return event;
    }
    if (result.entries.isEmpty()) {
        event.reason = named({}, tr("holds no event"));
        return event;
    }
    if (result.entries.size() > 1 || !result.repeating.isEmpty()) {
        event.reason = named(result.entries.isEmpty() ? QString() : result.entries.first().item.Message,
                             tr("holds several events"));
        return event;
    }
    const ItemCalendarReader::Entry &entry = result.entries.first();
    event.item = SyncItem{entry.fileName, entry.item};
    return event;
}

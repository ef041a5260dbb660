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
    return ItemCalendarWriter::writeEvent({item.fileName, item.item}, uid, Stamp);
}

QByteArray IcalEventMapping::updateEvent(const QByteArray &serverEvent, const SyncItem &item, const QString &uid) const
{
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
    event.uid = !result.entries.isEmpty()     ? result.entries.first().uid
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
    // Any part the items cannot hold (an exception, a moved occurrence) leaves the whole event
    // on the server: as an item it would lose that part at the first change made here.
    if (!result.skipped.isEmpty()) {
        const ItemCalendarReader::Skipped &first = result.skipped.first();
        event.reason = named(first.summary, first.reason);
        return event;
    }
    if (result.entries.isEmpty()) {
        event.reason = named({}, tr("holds no event"));
        return event;
    }
    if (result.entries.size() > 1) {
        event.reason = named(result.entries.first().item.Message, tr("falls on several days of the week or year"));
        return event;
    }
    const ItemCalendarReader::Entry &entry = result.entries.first();
    event.item = SyncItem{entry.fileName, entry.item};
    return event;
}

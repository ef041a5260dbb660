#pragma once

#include "eventmapping.h"

// Items and events through the program's iCalendar reader and writer, so that sync, export
// and import agree on what an event means. An item goes up as one floating-time VEVENT that
// starts on its file's sample date and repeats as its kind does; the event comes back as that
// item exactly. An event from another client is an item when it reads as exactly one item;
// otherwise a repeating item, whole, when one holds it; otherwise none, with a reason naming its
// summary. A repeating item goes up as its own calendar, its series marked, under its own UID.
class IcalEventMapping : public EventMapping
{
public:
    IcalEventMapping() = default;

    QByteArray toEvent(const SyncItem &item, const QString &uid) const override;
    Event fromEvent(const QByteArray &data) const override;
    QByteArray updateEvent(const QByteArray &serverEvent, const SyncItem &item, const QString &uid) const override;
};

#pragma once

#include "syncitem.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Items and iCalendar events, both ways, as sync needs them. The real one reads and writes
// iCalendar through the program's calendar library; tests give a small one of their own.
class EventMapping
{
public:
    struct Event
    {
        std::optional<SyncItem> item; // none: the item format cannot hold this event
        QString uid;                  // the event's UID, also when it cannot be held
        QString reason;               // why not, naming the event for the user (its summary)
    };

    virtual ~EventMapping() = default;

    // A whole iCalendar object (VCALENDAR with one VEVENT, or a repeating item's series with its
    // overrides under the item's own UID) for the item, with this UID. Items that compare equal
    // give the same event.
    virtual QByteArray toEvent(const SyncItem &item, const QString &uid) const = 0;
    // The server's event (a whole iCalendar object) changed to hold the item, everything else in
    // it kept as it was; here, simply the item's own event.
    virtual QByteArray updateEvent(const QByteArray &serverEvent, const SyncItem &item, const QString &uid) const
    {
        Q_UNUSED(serverEvent);
        return toEvent(item, uid);
    }
    // The item an iCalendar object stands for. toEvent's own output must come back as the item
    // it was made from.
    virtual Event fromEvent(const QByteArray &data) const = 0;
};

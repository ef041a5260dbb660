#pragma once

#include <QString>

#include <libical/ical.h>

// The zones an item's times may be read in, from the system's zoneinfo through libical: none
// (floating, the clock time of wherever the machine is, as the item files hold), UTC, or a
// named zone such as Europe/Berlin.
namespace SeriesZone {

inline const QString Utc = QStringLiteral("UTC");

// The zone of that name (Area/City or UTC); nullptr where the system knows none. An empty name
// is floating time and has no zone either.
icaltimezone *find(const QString &name);

// The zone a TZID names in a calendar: the system's zone of that name first (so every change of
// its clocks is known), libical's own spelling of it, then the calendar's VTIMEZONE.
icaltimezone *resolve(icalcomponent *calendar, const QString &tzid);

// A zone's name as items name it: Area/City, without libical's prefix.
QString name(const icaltimezone *zone);

} // namespace SeriesZone

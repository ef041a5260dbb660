#pragma once

#include "reminderscheduler.h"

#include <QString>

#include <optional>

// What the icon's tip says: the program's name, the next reminder ("Next: 14:00 Dentist") and,
// with sync on, the sync's status, a line each. The field is small: the next reminder keeps room
// for its time and the start of its text, and is cut at a word to leave the status its line;
// a status still too long is cut at the end (Settings shows it whole).
namespace TrayTip {

// Its text as the alert says it, its time first.
using Next = ReminderScheduler::Upcoming;

QString text(const std::optional<Next> &next, const QDate &today, const QString &syncStatus);

} // namespace TrayTip

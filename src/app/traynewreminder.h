#pragma once

#include <QDate>
#include <QString>

// "New reminder..." of the icon's menu with the main window hidden: the new item dialog for
// that day on its own, so that adding a reminder does not open the window first.
namespace TrayNewReminder {

// Returns the day whose files took the item; invalid when none was added.
QDate add(const QDate &day, const QString &dataDirectory);

} // namespace TrayNewReminder

#pragma once

#include <QDateTime>
#include <QString>

#include <vector>

class ReminderDayList;

// An item that fell due while nobody watched.
struct MissedReminder
{
    QDateTime due;
    QString message;

    bool operator==(const MissedReminder &) const = default;
};

// Finds the items that fell due between two moments, from the item files of each date in
// between as the day list reads them.
class MissedReminders
{
public:
    // Older items are not worth a reminder any more.
    static constexpr int MaxDaysBack = 7;

    // The items due after `since` up to and including `until`, no earlier than MaxDaysBack days
    // before `until`, oldest first (items of the same minute in the day list's order). Rows
    // whose time does not read are passed over. Leaves `days` holding the last date read.
    static std::vector<MissedReminder> find(const QDateTime &since, const QDateTime &until,
                                            ReminderDayList &days);
};

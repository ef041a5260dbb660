/*
 * Walks the dates of the span, loading each into the day list and collecting the rows due within
 * it.
 */
#include "missedreminders.h"

#include "clocktime.h"
#include "reminderdaylist.h"

#include <algorithm>

std::vector<MissedReminder> MissedReminders::find(const QDateTime &since, const QDateTime &until,
                                                  ReminderDayList &days)
{
    std::vector<MissedReminder> found;
    if (!since.isValid() || !until.isValid() || since >= until)
        return found;
    // If until is the 10th at 12:00 and since is older than a week, from is the 3rd at 12:00:
    // eight dates are loaded, and a row of the 3rd at 09:00 is dropped below.
    const QDateTime from = std::max(since, until.addDays(-MaxDaysBack));
    for (QDate date = from.date(); date <= until.date(); date = date.addDays(1)) {
        days.loadDay(date);
        for (int row = 1; row <= days.rowCount(); ++row) {
            const auto time = ClockTime::read(days.rowTime(row));
            if (!time)
                continue;
            const QDateTime due(date, *time);
            if (due > from && due <= until)
                found.push_back({due, days.rowMessage(row)});
        }
    }
    return found;
}

/*
 * Gathers a date's rows from its four files and orders rows by time. Both work on plain DayRow
 * values, so neither needs the view.
 */
#include "dayrow.h"

#include "clocktime.h"
#include "itemfile.h"

#include <limits>
#include <utility>

std::vector<DayRow> readDayRows(const QString &dataDirectory, const DayFiles &files)
{
    std::vector<DayRow> rows;
    for (int kind = Daily; kind <= Yearly; ++kind) {
        for (const Item &item : ReadItems(dataDirectory, files[ItemKind(kind)]))
            rows.push_back(DayRow{ItemKind(kind), item.Time, item.Message, {}, {}});
    }
    return rows;
}

void sortRowsByTime(std::vector<DayRow> &rows)
{
    const std::size_t n = rows.size();
    if (n < 2)
        return;

    // Each text is read once, not at every comparison; the keys move with their rows.
    constexpr int unreadable = std::numeric_limits<int>::max();
    std::vector<int> keys(n);
    for (std::size_t k = 0; k < n; ++k) {
        const auto time = ClockTime::read(rows[k].time);
        // A readable time is below 86,400,000 milliseconds, so the largest int puts unreadable
        // ones last.
        keys[k] = time ? time->msecsSinceStartOfDay() : unreadable;
    }

    for (std::size_t i = 0; i + 1 < n; ++i) {
        for (std::size_t j = i + 1; j < n; ++j) {
            // For 10:00, 09:00, 08:00 the pass for i = 0 gives 09:00, 10:00, 08:00 and then 08:00,
            // 10:00, 09:00; i = 1 exchanges the last two.
            if (keys[i] > keys[j]) {
                std::swap(keys[i], keys[j]);
                std::swap(rows[i], rows[j]);
            }
        }
    }
}

/*
 * Keeps one expansion for each item, in the order of the items, and answers a question by asking
 * every expansion and merging the answers.
 */
#include "seriesagenda.h"

#include <algorithm>

SeriesAgenda::SeriesAgenda(const QList<RepeatingItem> &items)
{
    m_series.reserve(size_t(items.size()));
    for (const RepeatingItem &item : items)
        m_series.emplace_back(item);
}

QList<Occurrence> SeriesAgenda::occurrences(const QDateTime &from, const QDateTime &to) const
{
    QList<Occurrence> result;
    for (const SeriesExpansion &series : m_series)
        result.append(series.occurrences(from, to));
    // Each series is in order only within itself; the stable sort leaves equal starts in item
    // order.
    std::stable_sort(result.begin(), result.end(), [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    return result;
}

QList<Occurrence> SeriesAgenda::occurrencesOn(const QDate &day) const
{
    // From one day's start to the next, not 24 hours, since a clock change can make a day shorter
    // or longer.
    return occurrences(day.startOfDay(), day.addDays(1).startOfDay());
}

std::optional<ReminderMoment> SeriesAgenda::nextReminderAfter(const QDateTime &moment) const
{
    std::optional<ReminderMoment> best;
    for (const SeriesExpansion &series : m_series) {
        auto next = series.nextReminderAfter(moment);
        if (next && (!best || next->moment < best->moment))
            best = std::move(next);
    }
    return best;
}

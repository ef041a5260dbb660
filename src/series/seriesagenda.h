#pragma once

#include "seriesexpansion.h"

#include <vector>

// Every repeating item of a data folder at once, as the scheduler and the day list ask: the
// occurrences of a day, in time order, and the next moment anything reminds.
class SeriesAgenda
{
public:
    SeriesAgenda() = default;
    explicit SeriesAgenda(const QList<RepeatingItem> &items);

    qsizetype size() const { return qsizetype(m_series.size()); }

    QList<Occurrence> occurrences(const QDateTime &from, const QDateTime &to) const;
    QList<Occurrence> occurrencesOn(const QDate &day) const;
    // The earliest reminder moment after the moment over all items; of several due together,
    // the first item's.
    std::optional<ReminderMoment> nextReminderAfter(const QDateTime &moment) const;

private:
    std::vector<SeriesExpansion> m_series;
};

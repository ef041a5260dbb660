#pragma once

#include "occurrence.h"
#include "repeatingitem.h"

#include <QDate>
#include <QDateTime>
#include <QList>

#include <memory>
#include <optional>

// The occurrences of one repeating item and the moments they remind at, found by libical's
// recurrence iterator and zone rules: RRULE and RDATE, less EXDATE and EXRULE, with moved
// occurrences in their new place. The rule is started near the moment asked about, not at the
// first date, so a long series costs no more than a short one (except a rule with a COUNT, which
// is counted from its start).
//
// An item without a reminder of its own reminds at its start. Holds the item (sharing its
// calendar): build it once per item and ask it many times, from one thread at a time (it keeps
// what a rule with a COUNT gave at the first question).
class SeriesExpansion
{
public:
    explicit SeriesExpansion(const RepeatingItem &item);
    ~SeriesExpansion();
    SeriesExpansion(SeriesExpansion &&) noexcept;
    SeriesExpansion &operator=(SeriesExpansion &&) noexcept;

    const RepeatingItem &item() const;

    // The occurrences that start in [from, to), in start order.
    QList<Occurrence> occurrences(const QDateTime &from, const QDateTime &to) const;
    // Those that start on that local day.
    QList<Occurrence> occurrencesOn(const QDate &day) const;
    // The first reminder moment later than the moment, and its occurrence; nothing when the
    // series reminds no more.
    std::optional<ReminderMoment> nextReminderAfter(const QDateTime &moment) const;

    struct Parts;

private:
    std::unique_ptr<Parts> m_parts;
};

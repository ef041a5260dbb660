#pragma once

#include "missedreminders.h"
#include "occurrence.h"
#include "repeatingitem.h"
#include "seriesexpansion.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>

#include <optional>
#include <set>
#include <utility>
#include <vector>

// The repeating items as the running program follows them. Expanding a rule is dear (a look over
// a few thousand items takes a good part of a second), so each item's next reminder is kept and
// a tick compares only the earliest with the clock; an item is asked again only once its moment
// has been taken, and all of them after lookAfter(), which the scheduler calls when the items or
// the clock changed. The occurrences of the days the list has shown are kept the same way.
class RepeatingReminders
{
public:
    // Forgets every moment and day found before; nothing reminds until the next lookAfter().
    void setItems(const QList<RepeatingItem> &items);
    // The items read anew: one whose calendar reads as before keeps what was found of it (a rule
    // with a COUNT is dear to ask the first time); the others are asked at the next lookAfter().
    void update(const QList<RepeatingItem> &items);
    qsizetype size() const { return qsizetype(m_series.size()); }
    // The item of that UID; nullptr when there is none.
    const RepeatingItem *item(const QString &uid) const;

    // Each item's first reminder later than the moment; with onlyNew, only of the items that
    // update() did not keep.
    void lookAfter(const QDateTime &after, bool onlyNew = false);
    // The earliest reminder kept; invalid when none is kept.
    QDateTime nextMoment() const;
    // The earliest reminder kept itself; none when none is kept.
    std::optional<ReminderMoment> nextReminder() const;
    // The reminders due at `now` or before, earliest first; each item taken from is asked for
    // its next one after the moment taken, so that reminders passed in a sleep come one by one.
    std::vector<ReminderMoment> takeDue(const QDateTime &now);

    // The reminders after `since` up to and including `until`, by the moment they came, no
    // earlier than MissedReminders::MaxDaysBack days before `until`: each as the occurrence's
    // start and message, as a missed item is shown.
    std::vector<MissedReminder> missed(const QDateTime &since, const QDateTime &until) const;

    // The occurrences starting on that day, in time order.
    QList<Occurrence> occurrencesOn(const QDate &day) const;

    // What the alert says of an occurrence: its time of start, with its date when it starts on
    // another day than its reminder comes, then its message.
    static QString alertText(const ReminderMoment &reminder);

    // How many times a rule was asked since the items were set; for tests and benches.
    qint64 questions() const { return m_questions; }

private:
    void keep(std::size_t series, std::optional<ReminderMoment> next);

    std::vector<SeriesExpansion> m_series;
    std::vector<QByteArray> m_texts; // by series: its calendar as it was read
    std::vector<bool> m_asked;       // by series: its next reminder was looked for
    std::vector<std::optional<ReminderMoment>> m_next; // by series
    std::set<std::pair<qint64, std::size_t>> m_queue;  // msecs since the epoch, series
    mutable QHash<QDate, QList<Occurrence>> m_days;
    mutable qint64 m_questions = 0;
};

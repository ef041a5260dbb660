/*
 * Finds when repeating items remind next, what they missed in a window and which occurrences fall
 * on a day. Four vectors share one index per item: the series, its iCalendar text, whether it was
 * searched, and its next reminder. m_queue holds pairs of moment and index, so the earliest
 * reminder stands at its front. update() fills the vectors, lookAfter() must then search for the
 * next moments of new items, and takeDue() hands out those reached and searches on.
 */
#include "repeatingreminders.h"

#include <QLocale>

#include <algorithm>

namespace {

// A series that reminds every minute still ends a week's search.
constexpr int MaxMissedPerItem = 7 * 24 * 60;
// Days whose occurrences are kept: a month's worth of calendar clicks.
constexpr qsizetype MaxDaysKept = 62;

} // namespace

void RepeatingReminders::setItems(const QList<RepeatingItem> &items)
{
    m_series.clear();
    m_texts.clear();
    m_asked.clear();
    m_next.clear();
    m_questions = 0;
    update(items);
}

void RepeatingReminders::update(const QList<RepeatingItem> &items)
{
    QHash<QString, std::size_t> before;
    for (std::size_t i = 0; i < m_series.size(); ++i)
        before.insert(m_series[i].item().uid(), i);
    std::vector<SeriesExpansion> series;
    std::vector<QByteArray> texts;
    std::vector<bool> asked;
    std::vector<std::optional<ReminderMoment>> next;
    series.reserve(std::size_t(items.size()));
    bool same = std::size_t(items.size()) == m_series.size();
    for (const RepeatingItem &item : items) {
        QByteArray text = item.toICalendar();
        const auto old = before.constFind(item.uid());
        // The whole text is compared: an edit that changes it starts the series afresh, unasked
        // and without a next reminder.
        if (old != before.cend() && m_texts[*old] == text) {
            series.push_back(std::move(m_series[*old]));
            asked.push_back(m_asked[*old]);
            next.push_back(std::move(m_next[*old]));
        } else {
            series.emplace_back(item);
            asked.push_back(false);
            next.emplace_back();
            same = false;
        }
        texts.push_back(std::move(text));
    }
    m_series = std::move(series);
    m_texts = std::move(texts);
    m_asked = std::move(asked);
    m_next = std::move(next);
    // The indexes may have moved: with the first of three items deleted, the second goes from
    // index 1 to 0, and its old pair would point at the wrong series.
    m_queue.clear();
    for (std::size_t i = 0; i < m_next.size(); ++i) {
        if (m_next[i])
            m_queue.insert({m_next[i]->moment.toMSecsSinceEpoch(), i});
    }
    // A deleted item shows in the count, a new or edited one in the loop; a mere change of order
    // keeps the days.
    if (!same)
        m_days.clear();
}

const RepeatingItem *RepeatingReminders::item(const QString &uid) const
{
    for (const SeriesExpansion &series : m_series) {
        if (series.item().uid() == uid)
            return &series.item();
    }
    return nullptr;
}

void RepeatingReminders::keep(std::size_t series, std::optional<ReminderMoment> next)
{
    // The old pair is built from the old moment, so it must go before m_next is overwritten.
    if (m_next[series])
        m_queue.erase({m_next[series]->moment.toMSecsSinceEpoch(), series});
    m_next[series] = std::move(next);
    if (m_next[series])
        m_queue.insert({m_next[series]->moment.toMSecsSinceEpoch(), series});
}

void RepeatingReminders::lookAfter(const QDateTime &after, bool onlyNew)
{
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        // The mark is separate from m_next because a series that has ended has no next reminder
        // either, and would be searched again each time.
        if (onlyNew && m_asked[i])
            continue;
        ++m_questions;
        keep(i, m_series[i].nextReminderAfter(after));
        m_asked[i] = true;
    }
}

QDateTime RepeatingReminders::nextMoment() const
{
    return m_queue.empty() ? QDateTime() : m_next[m_queue.begin()->second]->moment;
}

std::optional<ReminderMoment> RepeatingReminders::nextReminder() const
{
    return m_queue.empty() ? std::nullopt : m_next[m_queue.begin()->second];
}

std::vector<ReminderMoment> RepeatingReminders::takeDue(const QDateTime &now)
{
    std::vector<ReminderMoment> due;
    const qint64 limit = now.toMSecsSinceEpoch();
    // Each item gives at most one reminder per call: a series left far behind (a long sleep)
    // comes one occurrence per tick instead of holding up this one.
    std::vector<std::size_t> taken;
    while (!m_queue.empty() && m_queue.begin()->first <= limit) {
        const std::size_t series = m_queue.begin()->second;
        m_queue.erase(m_queue.begin());
        due.push_back(*m_next[series]);
        m_next[series].reset();
        taken.push_back(series);
    }
    // Searches only once the queue holds nothing due: inside the loop above, a series whose next
    // moment is also due would be taken again in the same call. With reminders at 10:01, 10:02 and
    // 10:03 and now at 10:03, three calls give one each.
    for (std::size_t i = 0; i < taken.size(); ++i) {
        ++m_questions;
        keep(taken[i], m_series[taken[i]].nextReminderAfter(due[i].moment));
    }
    return due;
}

std::vector<MissedReminder> RepeatingReminders::missed(const QDateTime &since, const QDateTime &until) const
{
    std::vector<std::pair<QDateTime, MissedReminder>> found;
    if (!since.isValid() || !until.isValid() || since >= until)
        return {};
    // Cuts a long absence to its last MaxDaysBack days.
    const QDateTime from = std::max(since, until.addDays(-MissedReminders::MaxDaysBack));
    for (const SeriesExpansion &series : m_series) {
        QDateTime after = from;
        for (int n = 0; n < MaxMissedPerItem; ++n) {
            ++m_questions;
            const std::optional<ReminderMoment> next = series.nextReminderAfter(after);
            if (!next || next->moment > until)
                break;
            found.push_back({next->moment, {next->occurrence.start, next->occurrence.message}});
            after = next->moment;
        }
    }
    // Sorted by the moment of the reminder, which the result no longer carries, and not by the
    // start; equal moments keep the order of the items.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    std::vector<MissedReminder> missed;
    missed.reserve(found.size());
    for (auto &entry : found)
        missed.push_back(std::move(entry.second));
    return missed;
}

QList<Occurrence> RepeatingReminders::occurrencesOn(const QDate &day) const
{
    const auto kept = m_days.constFind(day);
    if (kept != m_days.cend())
        return *kept;
    QList<Occurrence> found;
    for (const SeriesExpansion &series : m_series) {
        ++m_questions;
        found += series.occurrencesOn(day);
    }
    std::stable_sort(found.begin(), found.end(),
                     [](const Occurrence &a, const Occurrence &b) { return a.start < b.start; });
    // Drops all the days at once, not just the oldest; those asked for again are computed anew.
    if (m_days.size() >= MaxDaysKept)
        m_days.clear();
    m_days.insert(day, found);
    return found;
}

QString RepeatingReminders::alertText(const ReminderMoment &reminder)
{
    const QDateTime &start = reminder.occurrence.start;
    // A start at 09:00 announced at 08:45 reads as 09:00; announced at 22:00 the evening before,
    // it also gets its weekday and date.
    const QString when = start.date() == reminder.moment.date()
                             ? start.toString(QStringLiteral("HH:mm"))
                             : QLocale().toString(start, QStringLiteral("ddd d MMM HH:mm"));
    return when + u' ' + reminder.occurrence.message;
}

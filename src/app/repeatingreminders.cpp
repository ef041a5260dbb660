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
    m_series.reserve(std::size_t(items.size()));
    for (const RepeatingItem &item : items)
        m_series.emplace_back(item);
    m_next.assign(m_series.size(), std::nullopt);
    m_queue.clear();
    m_days.clear();
    m_questions = 0;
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
    if (m_next[series])
        m_queue.erase({m_next[series]->moment.toMSecsSinceEpoch(), series});
    m_next[series] = std::move(next);
    if (m_next[series])
        m_queue.insert({m_next[series]->moment.toMSecsSinceEpoch(), series});
}

void RepeatingReminders::lookAfter(const QDateTime &after)
{
    m_queue.clear();
    m_next.assign(m_series.size(), std::nullopt);
    for (std::size_t i = 0; i < m_series.size(); ++i) {
        ++m_questions;
        keep(i, m_series[i].nextReminderAfter(after));
    }
}

QDateTime RepeatingReminders::nextMoment() const
{
    return m_queue.empty() ? QDateTime() : m_next[m_queue.begin()->second]->moment;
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
    if (m_days.size() >= MaxDaysKept)
        m_days.clear();
    m_days.insert(day, found);
    return found;
}

QString RepeatingReminders::alertText(const ReminderMoment &reminder)
{
    const QDateTime &start = reminder.occurrence.start;
    const QString when = start.date() == reminder.moment.date()
                             ? start.toString(QStringLiteral("HH:mm"))
                             : QLocale().toString(start, QStringLiteral("ddd d MMM HH:mm"));
    return when + u' ' + reminder.occurrence.message;
}

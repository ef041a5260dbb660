#include "reminderscheduler.h"

#include "alertpresenter.h"
#include "clock.h"
#include "clocktime.h"
#include "reminderalert.h"
#include "remindercalendar.h"
#include "reminderdaylist.h"
#include "remindersettings.h"
#include "remindertimer.h"
#include "repeatingreminders.h"
#include "watchedrecord.h"

#include <algorithm>
#include <exception>

namespace {

// A power cut loses at most this much of the record.
constexpr int RecordEverySeconds = 10 * 60;

// Switches the timer back on when the announcement is over, also if showing it failed.
class TimerOffWhile
{
public:
    explicit TimerOffWhile(ReminderTimer &timer)
        : m_timer(timer)
    {
        m_timer.setTimerEnabled(false);
    }
    ~TimerOffWhile() { m_timer.setTimerEnabled(true); }
    TimerOffWhile(const TimerOffWhile &) = delete;
    TimerOffWhile &operator=(const TimerOffWhile &) = delete;

private:
    ReminderTimer &m_timer;
};

} // namespace

ReminderScheduler::ReminderScheduler(const Clock &clock, ReminderDayList &dayList,
                                     ReminderCalendar &calendar, ReminderTimer &timer,
                                     ReminderAlert &alert)
    : m_clock(clock)
    , m_dayList(dayList)
    , m_calendar(calendar)
    , m_timer(timer)
    , m_alert(alert)
{
}

void ReminderScheduler::FindNextReminder()
{
    const QDateTime now = m_clock.now();
    try {
        loadDay(now.date());
        m_checkedUntil = now;
        search(now.time(), false);
        lookAgain(now);
    } catch (const std::exception &) {
        m_next.Index = 0;
    }
}

void ReminderScheduler::setRepeating(RepeatingReminders *repeating)
{
    m_repeating = repeating;
    m_repeatingRead = false;
}

std::optional<std::pair<QDateTime, QDateTime>> ReminderScheduler::repeatingMissedWaiting() const
{
    if (!m_repeatingMissedSince.isValid())
        return std::nullopt;
    return std::pair{m_repeatingMissedSince, m_repeatingMissedUntil};
}

void ReminderScheduler::repeatingItemsChanged(const std::vector<MissedReminder> *missedFound)
{
    if (!m_repeating)
        return;
    m_repeatingRead = true;
    const QDateTime now = m_clock.now();
    // Those read as before keep their next reminder.
    m_repeating->lookAfter(m_checkedUntil.isValid() && m_checkedUntil <= now ? m_checkedUntil : now, true);
    if (!m_repeatingMissedSince.isValid())
        return;
    std::vector<MissedReminder> missed;
    if (missedFound)
        missed = *missedFound;
    else
        addRepeatingMissed(missed, m_repeatingMissedSince, m_repeatingMissedUntil);
    m_repeatingMissedSince = m_repeatingMissedUntil = QDateTime();
    // The record has moved on since start-up wrote it; it stays.
    showMissed(missed, QDateTime());
}

void ReminderScheduler::lookAgain(const QDateTime &after)
{
    if (m_repeating && m_repeatingRead)
        m_repeating->lookAfter(after);
}

void ReminderScheduler::addRepeatingMissed(std::vector<MissedReminder> &missed, const QDateTime &since,
                                           const QDateTime &until) const
{
    if (!m_repeating || !m_repeatingRead)
        return;
    const std::vector<MissedReminder> more = m_repeating->missed(since, until);
    if (more.empty())
        return;
    missed.insert(missed.end(), more.begin(), more.end());
    std::stable_sort(missed.begin(), missed.end(),
                     [](const MissedReminder &a, const MissedReminder &b) { return a.due < b.due; });
}

void ReminderScheduler::announceRepeating(const QDateTime &now)
{
    if (!m_repeating || !m_repeatingRead)
        return;
    const QDateTime next = m_repeating->nextMoment();
    if (!next.isValid() || next > now)
        return;
    // Taken before they are shown: an alert that fails does not bring them back at every tick.
    const std::vector<ReminderMoment> due = m_repeating->takeDue(now);
    {
        TimerOffWhile off(m_timer);
        for (const ReminderMoment &reminder : due)
            m_alert.ShowReminder(RepeatingReminders::alertText(reminder));
    }
    if (missedRemindersOn())
        record(m_checkedUntil);
}

void ReminderScheduler::todayItemsChanged()
{
    if (!m_watchedDay.isValid() || m_checkedUntil.date() != m_watchedDay) {
        FindNextReminder();
        return;
    }
    // A row already due waits for the next tick; it and the rows after it have not been
    // announced yet. Searching from its minute may announce again an item of that same minute,
    // but skips none.
    QTime after = m_checkedUntil.time();
    bool atOrAfter = false;
    if (m_next.Index > 0) {
        const auto due = ClockTime::read(m_next.DueTime);
        if (due && *due <= after) {
            after = *due;
            atOrAfter = true;
        }
    }
    // The day stays the watched one: moving on to a new day is the tick's part.
    try {
        loadDay(m_watchedDay);
        search(after, atOrAfter);
    } catch (const std::exception &) {
        m_next.Index = 0;
    }
}

void ReminderScheduler::loadDay(const QDate &day)
{
    m_dayList.loadDay(day);
    m_watchedDay = day;
}

void ReminderScheduler::search(QTime after, bool atOrAfter)
{
    m_next.Index = 0;
    // The row count is read at every turn: it is the list as it stands that counts.
    while (m_next.Index < m_dayList.rowCount()) {
        ++m_next.Index;
        m_next.DueTime = m_dayList.rowTime(m_next.Index);
        const auto due = ClockTime::read(m_next.DueTime);
        if (!due)
            continue;
        // The first row of a new day is taken whatever its time, so that items passed while
        // the machine slept are still announced.
        if (m_next.DayRolledOver || *due > after || (atOrAfter && *due == after)) {
            m_next.DueMessage = m_dayList.rowMessage(m_next.Index);
            m_next.DayRolledOver = false;
            return;
        }
    }
    m_next.Index = 0;
}

std::optional<ReminderScheduler::Upcoming> ReminderScheduler::upcoming() const
{
    std::optional<Upcoming> next;
    if (m_next.Index > 0 && m_watchedDay.isValid()) {
        if (const auto due = ClockTime::read(m_next.DueTime))
            next = Upcoming{QDateTime(m_watchedDay, *due), AlertPresenter::dueLine(*due, m_next.DueMessage)};
    }
    if (m_repeating && m_repeatingRead) {
        const std::optional<ReminderMoment> reminder = m_repeating->nextReminder();
        if (reminder && (!next || reminder->moment < next->moment))
            next = Upcoming{reminder->moment, RepeatingReminders::alertText(*reminder)};
    }
    return next;
}

void ReminderScheduler::ShowReminder()
{
    // The cursor holds a time that reads; the alert says it beside the message.
    const auto due = ClockTime::read(m_next.DueTime);
    if (due)
        m_alert.ShowDueReminder(*due, m_next.DueMessage);
    else
        m_alert.ShowReminder(m_next.DueMessage);
}

void ReminderScheduler::Timer1_Timer()
{
    try {
        const QDateTime now = m_clock.now();
        std::vector<MissedReminder> missed;
        QDateTime missedUntil;

        if (m_watchedDay != now.date()) {
            // Onwards (midnight, a wake on a later day) the new day's first row is due whatever
            // its time. Backwards (the clock corrected, a time zone crossed westwards) that day
            // is taken up from now on: its earlier items were announced the first time round.
            const bool onwards = !m_watchedDay.isValid() || m_watchedDay < now.date();
            // What a sleep passed of the days left behind, shown before the new day's items.
            if (onwards && m_checkedUntil.isValid() && missedRemindersOn()) {
                missedUntil = QDateTime(now.date(), QTime(0, 0)).addMSecs(-1);
                missed = MissedReminders::find(m_checkedUntil, missedUntil, m_dayList);
                addRepeatingMissed(missed, m_checkedUntil, missedUntil);
            }
            loadDay(now.date());
            m_next.DayRolledOver = onwards;
            search(now.time(), false);
            m_calendar.followDay(now.date());
            // Onwards the new day's reminders come from its start, as its first row does.
            lookAgain(onwards ? QDateTime(now.date(), QTime(0, 0)).addMSecs(-1) : now);
        } else if (m_checkedUntil.isValid() && now < m_checkedUntil) {
            // Set back within the day: what comes from now on comes again.
            lookAgain(now);
        }
        m_checkedUntil = now;
        showMissed(missed, missedUntil);

        if (m_record && (!m_lastRecordTick.isValid() || m_lastRecordTick.secsTo(now) >= RecordEverySeconds
                         || now < m_lastRecordTick)) {
            m_lastRecordTick = now;
            if (missedRemindersOn())
                record(now);
        }

        announceRepeating(now);
        if (m_next.Index <= 0)
            return;
        const auto due = ClockTime::read(m_next.DueTime);
        if (!due || *due > now.time())
            return;
        announce();
    } catch (const std::exception &e) {
        qWarning("Reminder tick failed: %s", e.what());
    } catch (...) {
        qWarning("Reminder tick failed");
    }
}

void ReminderScheduler::announce()
{
    {
        // No tick may run while the alert is being shown.
        TimerOffWhile off(m_timer);
        ShowReminder();
    }
    if (missedRemindersOn())
        record(m_checkedUntil);

    // The next row is taken whatever its time: one already passed is announced at the next tick.
    ++m_next.Index;
    takeRowFromIndex();
}

void ReminderScheduler::takeRowFromIndex()
{
    while (m_next.Index <= m_dayList.rowCount()) {
        m_next.DueTime = m_dayList.rowTime(m_next.Index);
        if (ClockTime::read(m_next.DueTime)) {
            m_next.DueMessage = m_dayList.rowMessage(m_next.Index);
            return;
        }
        ++m_next.Index;
    }
    m_next.Index = 0;
}

void ReminderScheduler::setMissedReminders(const ReminderSettings *settings, WatchedRecord *record)
{
    m_settings = settings;
    m_record = record;
    m_lastRecordTick = QDateTime();
}

bool ReminderScheduler::missedRemindersOn() const
{
    return m_settings && m_record && m_settings->missedRemindersOn();
}

void ReminderScheduler::record(const QDateTime &moment)
{
    if (m_record && m_record->write(moment))
        m_lastRecordTick = m_clock.now();
}

void ReminderScheduler::RecordWatched(bool watching)
{
    if (!missedRemindersOn())
        return;
    const QDateTime now = m_clock.now();
    record(watching && m_checkedUntil.isValid() && m_checkedUntil <= now ? m_checkedUntil : now);
}

void ReminderScheduler::showMissed(const std::vector<MissedReminder> &missed, const QDateTime &until)
{
    if (missed.empty())
        return;
    {
        TimerOffWhile off(m_timer);
        for (const MissedReminder &item : missed)
            m_alert.ShowMissedReminder(item.due, item.message);
    }
    if (until.isValid())
        record(until);
}

void ReminderScheduler::ShowMissedReminders()
{
    if (!missedRemindersOn())
        return;
    const QDateTime now = m_clock.now();
    QString problem;
    const std::optional<QDateTime> recorded = m_record->read(&problem);
    if (!problem.isEmpty())
        qWarning("Missed reminders not looked for: %s", qPrintable(problem));
    else if (recorded && *recorded > now)
        qWarning("Missed reminders not looked for: the last moment watched, %s, lies ahead",
                 qPrintable(recorded->toString(Qt::ISODate)));
    try {
        if (recorded && *recorded <= now) {
            std::vector<MissedReminder> missed = MissedReminders::find(*recorded, now, m_dayList);
            if (m_repeating && !m_repeatingRead) {
                // Read after the event loop has started; shown then.
                m_repeatingMissedSince = *recorded;
                m_repeatingMissedUntil = now;
            }
            addRepeatingMissed(missed, *recorded, now);
            showMissed(missed, now);
        }
    } catch (const std::exception &e) {
        qWarning("Missed reminders could not be shown: %s", e.what());
    }
    record(now);
    FindNextReminder();
}

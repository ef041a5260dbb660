/*
 * One single-shot timer holds the next sync. Requests replace its deadline through planIn(); once
 * it fires, dueNow() marks a run as under way, and further requests are only kept as flags until
 * runFinished() turns them into the next delay. The owner must therefore answer each due() with
 * runFinished(), or nothing is planned again.
 */
#include "syncschedule.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

std::chrono::milliseconds SyncSchedule::retryDelay(int failures)
{
    using namespace std::chrono;
    // Failures 1, 2 and 5 give 30 s, 60 s and 480 s; the sixth would give 960 s and is cut to
    // Interval's 900 s. The clamp keeps the shift in range.
    const int doublings = std::clamp(failures - 1, 0, 10);
    return std::min<milliseconds>(seconds(30) * (1 << doublings), Interval);
}

SyncSchedule::SyncSchedule(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &SyncSchedule::dueNow);
}

void SyncSchedule::start()
{
    planIn(std::chrono::milliseconds(0));
}

void SyncSchedule::itemsChanged()
{
    if (m_running) {
        m_again = true;
        return;
    }
    // Coalesced: one sync ChangeDelay after the first change of a burst, or sooner when one was
    // due sooner; after a failure, not before the retry.
    std::chrono::milliseconds delay = ChangeDelay;
    // nextIn() has a value in both branches: no run is under way and the timer is active.
    if (m_failures > 0 && m_timer.isActive())
        delay = std::max(delay, *nextIn());
    else if (m_timer.isActive())
        delay = std::min(delay, *nextIn());
    planIn(delay);
}

void SyncSchedule::syncNow()
{
    if (m_running) {
        m_again = m_urgent = true;
        return;
    }
    planIn(std::chrono::milliseconds(0));
}

void SyncSchedule::runFinished(const SyncResult &result)
{
    m_running = false;
    if (result.ok) {
        m_failures = 0;
        // Hours and minutes in the user's way: some locales' short format holds seconds too.
        QString format = QLocale().timeFormat(QLocale::ShortFormat);
        format.remove(QRegularExpression(QStringLiteral("[:.]ss?")));
        m_status = QCoreApplication::translate("Sync", "Last synced %1")
                       .arg(QLocale().toString(result.finished.time(), format));
    } else {
        ++m_failures;
        m_status = QCoreApplication::translate("Sync", "Not synced: %1").arg(result.error);
    }

    std::chrono::milliseconds delay = result.ok ? std::chrono::milliseconds(Interval) : retryDelay(m_failures);
    // Urgent wins even after a failure, while a mere item change then leaves the retry delay
    // standing.
    if (m_urgent)
        delay = std::chrono::milliseconds(0);
    else if (m_again && result.ok)
        delay = ChangeDelay;
    m_again = m_urgent = false;
    planIn(delay);
}

std::optional<std::chrono::milliseconds> SyncSchedule::nextIn() const
{
    if (m_running || !m_timer.isActive())
        return std::nullopt;
    return std::chrono::duration_cast<std::chrono::milliseconds>(m_dueAt.remainingTimeAsDuration());
}

void SyncSchedule::dueNow()
{
    // Set before the signal, so that a directly connected slot calling back finds the run under
    // way.
    m_running = true;
    emit due();
}

void SyncSchedule::planIn(std::chrono::milliseconds delay)
{
    m_dueAt.setRemainingTime(delay);
    m_timer.start(delay);
}

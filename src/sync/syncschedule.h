#pragma once

#include "syncresult.h"

#include <QDeadlineTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// When to sync: at start, shortly after a change to the items (changes close together make one
// sync), every 15 minutes, and at once on "Sync now". After a failure the next try waits longer
// each time, up to the regular interval; a change to the items does not hurry it, "Sync now"
// does. Never two runs at once: what asks for a sync during a run gets one after it.
//
// It runs nothing itself: due() asks its owner to start a run, and runFinished() tells it how
// the run ended. status() is the line the program shows: when the last sync went through, or
// why the last one did not.
class SyncSchedule : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::minutes Interval{15};
    static constexpr std::chrono::seconds ChangeDelay{10};

    // The wait after this many failures in a row (1 and up): 30 s, doubling, at most Interval.
    static std::chrono::milliseconds retryDelay(int failures);

    explicit SyncSchedule(QObject *parent = nullptr);

    void start();
    void itemsChanged();
    void syncNow();
    void runFinished(const SyncResult &result);

    bool isRunning() const { return m_running; }
    // How long until the next run is due; none while one runs or before start().
    std::optional<std::chrono::milliseconds> nextIn() const;
    QString status() const { return m_status; }

signals:
    void due();

private:
    void dueNow();
    void planIn(std::chrono::milliseconds delay);

    QTimer m_timer;
    // When the timer is meant to fire: a coarse timer may fire a little late, and tells so in
    // its remaining time.
    QDeadlineTimer m_dueAt;
    bool m_running = false;
    bool m_again = false;    // asked for during the run
    bool m_urgent = false;   // by "Sync now"
    int m_failures = 0;
    QString m_status;
};

#pragma once

#include <QString>

// One sync at a time per data folder, whichever program runs it: an advisory lock (flock) on
// Sync.lock beside the items. Not the items' own lock, which each change to an item file takes
// for a moment: a sync waits on the network far longer than a dialog may wait for that one.
class SyncLock
{
public:
    explicit SyncLock(const QString &dataDirectory); // tries once, never waits
    ~SyncLock();
    SyncLock(const SyncLock &) = delete;
    SyncLock &operator=(const SyncLock &) = delete;

    bool isHeld() const { return m_fd >= 0; }
    QString error() const { return m_error; }

private:
    int m_fd = -1;
    QString m_error;
};

inline const QString SyncLockFileName = QStringLiteral("Sync.lock");

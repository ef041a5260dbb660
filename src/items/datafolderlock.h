#pragma once

#include "itemfileresult.h"

#include <QString>

#include <chrono>

class FileLayer;

// The lock that every writer of a data folder's item files holds for the whole of one change:
// reading the file, writing Temp.pdt, renaming it over the file. Writers holding it in turn
// never share Temp.pdt, and each reads the file as the one before left it, so no record is lost
// and no half-written file is renamed into place. Everything that changes item files takes it:
// the dialogs' procedures, the purge, and any other writer of this program (a second running
// copy, a command line, a sync). Readers need it not: a rename shows them the old file or the
// new one.
//
// It is an advisory lock (flock) on the file Items.lock in the data folder, created when missing
// and never removed. The system lets it go when its process ends, however it ends, so it cannot
// be left behind stale. The lock file is opened only to read, never through a symbolic link.
//
// Taking it waits for another writer at most a few seconds, so that the user interface is never
// held for long; then the change must not go on, and result() says why. A folder in which this
// user can make no file has no Items.lock to take either: then nothing is held and the change may
// go on; it fails on its own at Temp.pdt with its usual reason, as does any other writer's. The
// same where the file system keeps no locks (ENOLCK): the change goes on unlocked.
//
// Goes through FileLayer, like the procedures that change item files.
class DataFolderLock
{
public:
    static constexpr std::chrono::milliseconds DefaultWait{3000};

    explicit DataFolderLock(const QString &dataDirectory, std::chrono::milliseconds wait = DefaultWait);
    ~DataFolderLock(); // lets go
    DataFolderLock(const DataFolderLock &) = delete;
    DataFolderLock &operator=(const DataFolderLock &) = delete;

    // Whether the change may go on.
    explicit operator bool() const { return bool(m_result); }
    // Why it may not: another writer kept the lock for the whole wait, or the lock file cannot be
    // opened (a symbolic link in its place, say). Done when it may.
    ItemFileResult result() const { return m_result; }
    // Whether the lock is held; not when the folder takes no files.
    bool isHeld() const { return m_fd >= 0; }

private:
    FileLayer &m_layer;
    int m_fd = -1;
    ItemFileResult m_result;
};

// The lock file's name in the data folder.
inline const QString ItemsLockFileName = QStringLiteral("Items.lock");

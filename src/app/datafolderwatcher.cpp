/*
 * Reports through changed() that a file of interest in the data folder is no longer as last seen.
 * Notifications from the file system only start a short timer; when it runs out, check() compares
 * each file's stat data with the remembered signature. acknowledge() takes the present state as
 * known, while retarget() changes the set of files without forgetting a change still to be
 * reported.
 */
#include "datafolderwatcher.h"

#include <QFile>

#include <sys/stat.h>

DataFolderWatcher::DataFolderWatcher(const QString &dataDirectory, std::function<QStringList()> interest,
                                     QObject *parent)
    : QObject(parent)
    , m_dataDirectory(dataDirectory)
    , m_interest(std::move(interest))
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &DataFolderWatcher::check);
    connect(&m_watcher, &QFileSystemWatcher::directoryChanged, this, &DataFolderWatcher::schedule);
    connect(&m_watcher, &QFileSystemWatcher::fileChanged, this, &DataFolderWatcher::schedule);
    // Calls the interest function already during construction, so whatever it uses must be ready
    // by then.
    acknowledge();
}

void DataFolderWatcher::acknowledge()
{
    const QStringList names = m_interest();
    watch(names, false);
    m_seen.clear();
    for (const QString &name : names)
        m_seen.insert(name, signatureOf(name));
}

void DataFolderWatcher::retarget()
{
    const QStringList names = m_interest();
    watch(names, false);
    QHash<QString, Signature> seen;
    // A name already followed keeps its old signature. Taking a new one would swallow a change
    // that is still waiting for the timer.
    for (const QString &name : names)
        seen.insert(name, m_seen.contains(name) ? m_seen.value(name) : signatureOf(name));
    m_seen = std::move(seen);
}

// Not restarted by later events: a folder that never stays quiet is still checked.
void DataFolderWatcher::schedule()
{
    if (!m_settle.isActive())
        m_settle.start();
}

void DataFolderWatcher::check()
{
    const QStringList names = m_interest();
    // Watched again before the files are read: a change from here on raises a new check.
    watch(names, true);
    bool differs = false;
    QHash<QString, Signature> seen;
    for (const QString &name : names) {
        const Signature now = signatureOf(name);
        // A file that has just come to matter was read when it did.
        if (m_seen.contains(name) && m_seen.value(name) != now)
            differs = true;
        seen.insert(name, now);
    }
    // Stored before the signal goes out, so a slot that calls acknowledge() or retarget() works on
    // the new state and is not overwritten afterwards.
    m_seen = std::move(seen);
    if (differs)
        emit changed();
}

void DataFolderWatcher::watch(const QStringList &names, bool afresh)
{
    QStringList wanted{m_dataDirectory};
    for (const QString &name : names) {
        // A missing file cannot be watched; the watch on the folder reports its creation.
        if (signatureOf(name).exists)
            wanted << m_dataDirectory + u'/' + name;
    }
    QStringList unwanted;
    for (const QString &path : m_watcher.files() + m_watcher.directories()) {
        // Afresh drops every path so that it is added again below: a file replaced by renaming
        // another over it has a new inode, which the old watch does not follow.
        if (afresh || !wanted.contains(path))
            unwanted << path;
    }
    if (!unwanted.isEmpty())
        m_watcher.removePaths(unwanted);
    const QStringList watched = m_watcher.files() + m_watcher.directories();
    QStringList missing;
    for (const QString &path : wanted) {
        if (!watched.contains(path))
            missing << path;
    }
    if (!missing.isEmpty())
        m_watcher.addPaths(missing);
}

DataFolderWatcher::Signature DataFolderWatcher::signatureOf(const QString &name) const
{
    struct stat status {};
    // Any failure of stat counts as an absent file, not only a missing one.
    if (::stat(QFile::encodeName(m_dataDirectory + u'/' + name).constData(), &status) != 0)
        return {};
    Signature signature;
    signature.exists = true;
    signature.inode = qint64(status.st_ino);
    signature.size = qint64(status.st_size);
    // Whole nanoseconds: 5 s and 20 ns give 5000000020. The cast comes before the multiplication
    // so that it is done in 64 bits.
    signature.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
    signature.changed = qint64(status.st_ctim.tv_sec) * 1000000000 + status.st_ctim.tv_nsec;
    return signature;
}

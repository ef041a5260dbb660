/*
 * Takes the folder's sync lock on construction and gives it back on destruction, so the lock lasts
 * as long as the object.
 */
#include "synclock.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

SyncLock::SyncLock(const QString &dataDirectory)
{
    const QByteArray path = QFile::encodeName(dataDirectory + QLatin1Char('/') + SyncLockFileName);
    // O_NONBLOCK keeps the open from hanging on a FIFO of that name, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = ::open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = SyncLockFileName + QStringLiteral(": ") + qt_error_string(errno);
        return;
    }
    // Where the file system offers no locks, sync still goes on: isHeld() is then true without
    // one.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno != ENOLCK && errno != EOPNOTSUPP) {
        m_error = errno == EWOULDBLOCK
                      ? QCoreApplication::translate("Sync", "Another sync of this data folder is running")
                      : SyncLockFileName + QStringLiteral(": ") + qt_error_string(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

SyncLock::~SyncLock()
{
    if (m_fd < 0)
        return;
    ::flock(m_fd, LOCK_UN);
    ::close(m_fd);
}

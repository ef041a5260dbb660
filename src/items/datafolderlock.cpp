#include "datafolderlock.h"

#include "filelayer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace {

// Another writer's change takes a few milliseconds, most of them in flushing to the disk.
constexpr std::chrono::milliseconds RetryInterval{20};

ItemFileResult lockFileFailure(int error)
{
    const QString reason = error == ELOOP ? QCoreApplication::translate("ItemFile", "Is a symbolic link")
                                          : qt_error_string(error);
    return ItemFileResult::refused(ItemsLockFileName + QStringLiteral(": ") + reason, error);
}

} // namespace

DataFolderLock::DataFolderLock(const QString &dataDirectory, std::chrono::milliseconds wait)
    : m_layer(FileLayer::current())
{
    FileLayer &layer = m_layer;
    const QByteArray folder = QFile::encodeName(dataDirectory);
    const QByteArray path = QFile::encodeName(dataDirectory + QLatin1Char('/') + ItemsLockFileName);

    // O_NONBLOCK: a FIFO in the lock file's place must not hold the program.
    const int fd = layer.open(path.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int error = errno;
        if (layer.access(folder.constData(), W_OK) != 0)
            return; // no file can be made here, by this writer or through it
        m_result = lockFileFailure(error);
        return;
    }

    const QDeadlineTimer deadline(wait);
    while (layer.flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if (error == ENOLCK || error == EOPNOTSUPP) {
            // A network file system that keeps no locks: refusing every change there would
            // leave the user with no way to add an item; each change is still whole or nothing.
            layer.close(fd);
            return;
        }
        if (error != EWOULDBLOCK) {
            layer.close(fd);
            m_result = lockFileFailure(error);
            return;
        }
        if (deadline.hasExpired()) {
            layer.close(fd);
            m_result = ItemFileResult::refused(
                QCoreApplication::translate("ItemFile",
                                            "Another program is changing the item files; try again in a moment"),
                EWOULDBLOCK);
            return;
        }
        std::this_thread::sleep_for(std::min<std::chrono::nanoseconds>(RetryInterval, deadline.remainingTimeAsDuration()));
    }
    m_fd = fd;
}

DataFolderLock::~DataFolderLock()
{
    if (m_fd < 0)
        return;
    // Unlocked before the close: a child forked meanwhile shares the fd and would keep the lock.
    m_layer.flock(m_fd, LOCK_UN);
    m_layer.close(m_fd);
}

/*
 * Keeps one moment in a small text file and reads it back as a local date-time. Writing goes
 * through a temporary file beside the record that is renamed over it, so a reader meets the old
 * text or the new one, not a part. The object also remembers the last moment it wrote, which holds
 * back earlier ones; reading leaves that memory alone.
 */
#include "watchedrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString TempFileName = QStringLiteral("Watched.tmp");
// Seconds are enough: items fall due on the minute.
const QString Format = QStringLiteral("yyyy-MM-ddTHH:mm:ss");

bool writeAll(int fd, const QByteArray &data)
{
    qsizetype done = 0;
    // write may take fewer bytes than asked, so the loop goes on from done; a signal that
    // interrupts it only means another try.
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.constData() + done, size_t(data.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

WatchedRecord::WatchedRecord(const QString &dataDirectory)
    : m_path(QDir(dataDirectory).filePath(FileName))
{
}

std::optional<QDateTime> WatchedRecord::read(QString *problem) const
{
    QFile file(m_path);
    if (!file.exists())
        return std::nullopt;
    auto refuse = [&](const QString &why) -> std::optional<QDateTime> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!file.open(QIODevice::ReadOnly))
        return refuse(QStringLiteral("%1 cannot be read: %2").arg(m_path, file.errorString()));
    // A date-time is short; anything long is not one.
    const QString text = QString::fromUtf8(file.read(64)).trimmed();
    if (text.isEmpty())
        return refuse(QStringLiteral("%1 is empty").arg(m_path));
    QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
    if (!moment.isValid())
        return refuse(QStringLiteral("%1 does not hold a date and time").arg(m_path));
    // Written in local time; one with an offset means the same moment here.
    return moment.toLocalTime();
}

bool WatchedRecord::write(const QDateTime &moment)
{
    // Skipping counts as success: after 10:05 is written, 10:04 returns true and the file keeps
    // 10:05. Before this object's first write nothing is compared, not even the moment in the
    // file.
    if (!moment.isValid() || (m_lastWritten.isValid() && moment < m_lastWritten))
        return true;
    const QByteArray text = moment.toLocalTime().toString(Format).toLatin1() + '\n';
    const QByteArray temp = QFile::encodeName(QFileInfo(m_path).dir().filePath(TempFileName));
    const QByteArray target = QFile::encodeName(m_path);

    bool ok = false;
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd >= 0) {
        // Flushed before the rename, or a crash could leave the record's name on a file without
        // its text.
        ok = writeAll(fd, text) && ::fsync(fd) == 0;
        // close stands first so that the descriptor is released even when writing failed.
        ok = ::close(fd) == 0 && ok;
        ok = ok && ::rename(temp.constData(), target.constData()) == 0;
        // unlink may overwrite errno, which the warning below still needs.
        const int error = errno;
        if (!ok)
            ::unlink(temp.constData());
        errno = error;
    }
    if (!ok) {
        if (!m_warned)
            qWarning("The last moment watched cannot be kept in %s: %s", target.constData(), std::strerror(errno));
        m_warned = true;
        return false;
    }
    m_lastWritten = moment;
    return true;
}

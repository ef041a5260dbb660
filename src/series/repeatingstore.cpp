/*
 * Loads, saves and deletes repeating items as .ics files whose names fileName derives from the
 * UID. save and remove both take the data folder's lock, ask inTheWay whether the file there is
 * the same item, make the change and then flush the folder. load takes no lock; it sorts what it
 * finds into items and skipped files, so that one bad file does not stop the others.
 */
#include "repeatingstore.h"

#include "datafolderlock.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QUuid>

#include <fcntl.h>
#include <unistd.h>

namespace RepeatingStore {

namespace {

// Why the file at the path may not be written over, or nothing when it may.
std::optional<QString> inTheWay(const QString &path, const QString &uid)
{
    // The link test comes first because exists() follows links: one that points nowhere would pass
    // for a free place.
    const QFileInfo info(path);
    if (info.isSymLink())
        return QStringLiteral("a symbolic link is in the place of the item's file");
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        return QStringLiteral("something other than a file is in the place of the item's file");
    QFile file(path);
    if (info.size() > MaxFileBytes || !file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file there cannot be read as an item");
    QString error;
    // The file is read as an item before it is given up, so a damaged or foreign one is kept even
    // when its name fits.
    const auto held = RepeatingItem::fromICalendar(file.readAll(), &error);
    if (!held)
        return QStringLiteral("the file there is no item of this program (%1); it is left as it is").arg(error);
    if (held->uid() != uid)
        return QStringLiteral("the file there holds another item (%1)").arg(held->uid());
    return std::nullopt;
}

// After a rename the folder holds the new name only once its own entry is on the disk too.
void flushFolder(const QString &path)
{
    // A folder that cannot be opened is passed over, as the change itself has been made by then.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

QString folder(const QString &dataDirectory)
{
    return QDir(dataDirectory).filePath(FolderName);
}

QString fileName(const QString &uid)
{
    // At most 200 characters, the first of them not a dot. A UID with a slash, or a longer one,
    // becomes the 40 hex digits of its SHA-1.
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_@-][A-Za-z0-9._@-]{0,199}$"));
    if (safe.match(uid).hasMatch())
        return uid + QStringLiteral(".ics");
    return QString::fromLatin1(QCryptographicHash::hash(uid.toUtf8(), QCryptographicHash::Sha1).toHex())
           + QStringLiteral(".ics");
}

QString newUid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

Contents load(const QString &dataDirectory)
{
    Contents contents;
    const QDir dir(folder(dataDirectory));
    if (!dir.exists())
        return contents;
    // Reported apart from a missing folder, so that unreadable items are not taken for no items.
    if (!dir.isReadable()) {
        contents.listingError = QStringLiteral("the folder %1 cannot be listed").arg(dir.path());
        return contents;
    }
    QSet<QString> uids;
    // The fixed order decides which file wins when two hold one UID: of a.ics and b.ics, b.ics is
    // skipped.
    const QStringList names = dir.entryList({QStringLiteral("*.ics")}, QDir::Files, QDir::Name);
    for (const QString &name : names) {
        QFile file(dir.filePath(name));
        if (file.size() > MaxFileBytes) {
            contents.skipped.append({name, QStringLiteral("larger than %1 bytes").arg(MaxFileBytes)});
            continue;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            contents.skipped.append({name, file.errorString()});
            continue;
        }
        QString error;
        // The read has a bound of its own, in case the file has grown since its size was checked.
        auto item = RepeatingItem::fromICalendar(file.read(MaxFileBytes + 1), &error);
        if (!item) {
            contents.skipped.append({name, error});
            continue;
        }
        if (uids.contains(item->uid())) {
            contents.skipped.append({name, QStringLiteral("the UID of an item read before it: %1").arg(item->uid())});
            continue;
        }
        uids.insert(item->uid());
        contents.items.append(*item);
    }
    return contents;
}

ItemFileResult save(const QString &dataDirectory, const RepeatingItem &item)
{
    if (item.isNull())
        return ItemFileResult::refused(QStringLiteral("no item to write"), EINVAL);
    // The lock must live to the end of the function, so that no other holder of it can write
    // between the check and the commit.
    const DataFolderLock lock(dataDirectory);
    if (!lock)
        return lock.result();
    const QString directory = folder(dataDirectory);
    if (!QDir().mkpath(directory))
        return ItemFileResult::refused(QStringLiteral("the folder %1 cannot be made").arg(directory), EACCES);
    const QString path = QDir(directory).filePath(fileName(item.uid()));
    if (const auto why = inTheWay(path, item.uid()))
        return ItemFileResult::refused(*why, EEXIST);
    QSaveFile file(path);
    const QByteArray text = item.toICalendar();
    // QSaveFile writes to a temporary file, and commit puts it in place. If a step fails, the
    // later ones are not tried and the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return ItemFileResult::refused(file.errorString(), EIO);
    flushFolder(directory);
    return {};
}

ItemFileResult remove(const QString &dataDirectory, const QString &uid)
{
    const DataFolderLock lock(dataDirectory);
    if (!lock)
        return lock.result();
    const QString directory = folder(dataDirectory);
    const QString path = QDir(directory).filePath(fileName(uid));
    if (!QFileInfo::exists(path))
        return ItemFileResult::refused(QStringLiteral("no such item"), ENOENT);
    // The name alone is not enough to delete by: the file must also read as an item with this UID.
    if (const auto why = inTheWay(path, uid))
        return ItemFileResult::refused(*why, EEXIST);
    if (!QFile::remove(path))
        return ItemFileResult::refused(QStringLiteral("the file %1 cannot be deleted").arg(path), EACCES);
    flushFolder(directory);
    return {};
}

} // namespace RepeatingStore

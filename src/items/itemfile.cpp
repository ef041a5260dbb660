#include "itemfile.h"

#include "clocktime.h"
#include "datafolderlock.h"
#include "filelayer.h"
#include "itemfileformat.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>
#include <unistd.h>

namespace {

// readFile's error for a pipe, device or socket where the item file should be.
constexpr int NotRegularFile = -1;

QByteArray pathOf(const QString &dataDirectory, const QString &fileName)
{
    return QFile::encodeName(dataDirectory + QLatin1Char('/') + fileName);
}

// Closes on every path out.
class Fd
{
public:
    Fd(FileLayer &layer, int fd)
        : m_layer(layer), m_fd(fd)
    {
    }
    ~Fd()
    {
        if (m_fd >= 0)
            m_layer.close(m_fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Closes now, for callers that must know whether the close succeeded.
    bool close()
    {
        const int fd = m_fd;
        m_fd = -1;
        return m_layer.close(fd) == 0;
    }

private:
    FileLayer &m_layer;
    int m_fd;
};

struct FileBytes
{
    QByteArray bytes;
    bool truncated = false; // the file is longer than MaxFileBytes
    mode_t mode = 0666;
    uid_t owner = uid_t(-1); // none: the file is new
    gid_t group = gid_t(-1);
};

// Reads up to MaxFileBytes of a regular file. No value when it cannot be opened or read; error
// then holds errno (ENOENT when nothing stands at the path, ELOOP for a link when extraFlags
// holds O_NOFOLLOW). O_NONBLOCK keeps a FIFO in the file's place from blocking the program.
std::optional<FileBytes> readFile(FileLayer &layer, const QByteArray &path, int extraFlags = 0,
                                  int *error = nullptr)
{
    int ignored = 0;
    int &failure = error ? *error : ignored;
    Fd fd(layer, layer.open(path.constData(), O_RDONLY | O_NONBLOCK | extraFlags, 0));
    if (!fd.valid()) {
        failure = errno;
        return std::nullopt;
    }
    struct stat status {};
    if (layer.fstat(fd.get(), &status) != 0) {
        failure = errno;
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        failure = S_ISDIR(status.st_mode) ? EISDIR : NotRegularFile;
        return std::nullopt;
    }

    FileBytes result;
    result.mode = status.st_mode & 0777;
    result.owner = status.st_uid;
    result.group = status.st_gid;
    // One byte beyond the limit tells a file at the limit from a longer one. The size from
    // fstat is only a first guess: the file may grow while it is read.
    const qsizetype limit = ItemFileFormat::MaxFileBytes + 1;
    QByteArray buffer(std::clamp<qsizetype>(qsizetype(status.st_size) + 1, 1, limit), Qt::Uninitialized);
    qsizetype size = 0;
    while (size < limit) {
        if (size == buffer.size())
            buffer.resize(std::min(limit, buffer.size() * 2));
        const ssize_t n = layer.pread(fd.get(), buffer.data() + size, size_t(buffer.size() - size), off_t(size));
        if (n < 0) {
            failure = errno;
            return std::nullopt;
        }
        if (n == 0)
            break;
        size += n;
    }
    result.truncated = size > ItemFileFormat::MaxFileBytes;
    buffer.truncate(std::min<qsizetype>(size, ItemFileFormat::MaxFileBytes));
    result.bytes = std::move(buffer);
    return result;
}

ItemFileResult readFailure(int error)
{
    if (error == ELOOP)
        return ItemFileResult::refused(QCoreApplication::translate("ItemFile", "Is a symbolic link"));
    if (error == NotRegularFile)
        return ItemFileResult::refused(QCoreApplication::translate("ItemFile", "Not a regular file"));
    return ItemFileResult::fromErrno(error);
}

// A rename lasts through a power cut only once the folder holding it is flushed; until then the
// old file may come back, or none at all for a file the rename made. The change has been made
// when this runs and every reader sees it, so a failed flush is told but does not fail the change:
// a caller told otherwise would keep its old view of the file, and an Add tried again would
// store the item twice.
void syncFolder(FileLayer &layer, const QString &dataDirectory)
{
    Fd folder(layer, layer.open(QFile::encodeName(dataDirectory).constData(), O_RDONLY | O_DIRECTORY, 0));
    int error = folder.valid() ? 0 : errno;
    if (!error && layer.fsync(folder.get()) != 0)
        error = errno;
    // EINVAL: a file system that cannot flush a folder.
    if (error && error != EINVAL)
        qWarning("The data folder %s could not be flushed to the disk: %s", qPrintable(dataDirectory),
                 qPrintable(qt_error_string(error)));
}

// Flushes the new files that AppendNewItems renamed into place unflushed: one flush of the file
// system holding the folder instead of one per file. A failure is told, like syncFolder's.
void syncFileSystem(FileLayer &layer, const QString &dataDirectory)
{
    Fd folder(layer, layer.open(QFile::encodeName(dataDirectory).constData(), O_RDONLY | O_DIRECTORY, 0));
    if (folder.valid() && layer.syncfs(folder.get()) != 0)
        qWarning("The data folder %s could not be flushed to the disk: %s", qPrintable(dataDirectory),
                 qPrintable(qt_error_string(errno)));
}

bool writeAll(FileLayer &layer, int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = layer.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC; // nothing written and no reason given: the disk is full
            return false;
        }
        done += n;
    }
    return true;
}

// Writes the new content to the temporary file in full and flushes it, then renames it over the
// item file in one step and flushes the folder, so that a kill or a power cut at any moment
// leaves either the old file or the new one.
// Nothing is touched unless the item file was read whole and the program may write it: the
// rename needs only the folder's permission, and would otherwise replace a file that is
// read-only, locked or someone else's. A link is never followed, nor replaced by a plain file.
// All of it under the data folder's lock, so that the file is read as the last writer left it
// and Temp.pdt is this writer's alone until the rename.
// newContent gets the file's bytes and gives what the file is to hold, or nothing to leave it
// alone; a missing file is created only when createMissing is set, and then newContent gets no
// bytes. The caller holds the lock and flushes the folder afterwards.
// With flushNewLater, a file that did not exist is renamed into place unflushed, and the caller
// flushes the whole file system once at the end: a power cut before that may leave it empty,
// which loses nothing that was there before, and many new files cost one flush, not one each.
template<typename NewContent>
ItemFileResult rewriteLocked(FileLayer &layer, const QString &dataDirectory, const QString &fileName,
                             bool createMissing, NewContent newContent, bool flushNewLater = false)
{
    const QByteArray path = pathOf(dataDirectory, fileName);
    const QByteArray tempPath = pathOf(dataDirectory, TempFileName);

    int error = 0;
    std::optional<FileBytes> original = readFile(layer, path, O_NOFOLLOW, &error);
    if (!original) {
        if (error != ENOENT || !createMissing)
            return readFailure(error);
        original = FileBytes{};
    } else if (original->truncated) {
        return ItemFileResult::fromErrno(EFBIG);
    } else if (layer.access(path.constData(), W_OK) != 0) {
        return ItemFileResult::fromErrno(errno);
    }

    const std::optional<QByteArray> newBytes = newContent(original->bytes);
    if (!newBytes)
        return {};
    const QByteArray &content = *newBytes;

    // A leftover Temp.pdt is never read; removing it first lets the new one be created
    // exclusively, with the item file's permissions, and never through a link.
    if (layer.unlink(tempPath.constData()) != 0 && errno != ENOENT)
        return ItemFileResult::fromErrno(errno);
    Fd temp(layer, layer.open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                              original->mode));
    if (!temp.valid())
        return ItemFileResult::fromErrno(errno);
    if (original->owner != uid_t(-1)) {
        // The owner too where the program may (run as root), otherwise the group where it may;
        // the mode as it was, which creation masked with the umask. Neither is worth a failure.
        if (layer.fchown(temp.get(), original->owner, original->group) != 0)
            layer.fchown(temp.get(), uid_t(-1), original->group);
        layer.fchmod(temp.get(), original->mode);
    }
    const bool flush = !flushNewLater || original->owner != uid_t(-1);
    if (!writeAll(layer, temp.get(), content) || (flush && layer.fsync(temp.get()) != 0) || !temp.close()) {
        const int failure = errno;
        layer.unlink(tempPath.constData());
        return ItemFileResult::fromErrno(failure);
    }
    if (layer.rename(tempPath.constData(), path.constData()) != 0) {
        const int failure = errno;
        layer.unlink(tempPath.constData());
        return ItemFileResult::fromErrno(failure);
    }
    return {};
}

template<typename NewContent>
ItemFileResult rewrite(const QString &dataDirectory, const QString &fileName, bool createMissing,
                       NewContent newContent)
{
    const DataFolderLock lock(dataDirectory);
    if (!lock)
        return lock.result();
    FileLayer &layer = FileLayer::current();
    const ItemFileResult result = rewriteLocked(layer, dataDirectory, fileName, createMissing, newContent);
    if (result)
        syncFolder(layer, dataDirectory);
    return result;
}

// The file with its first item equal to target, in file order, put in the place of replacement:
// gone when that is empty. Every other line is copied byte for byte; the target's line is written
// anew, its other items each as a record of their own.
QByteArray rewriteFirst(const QByteArray &bytes, const Item &target, const QByteArray &replacement)
{
    QByteArray content;
    content.reserve(bytes.size() + 64);
    // Text that begins with a byte-order mark reads differently at the start of a file, where the
    // mark is the file's own and skipped: an empty line keeps it from moving there.
    const auto add = [&content](const QByteArray &text, bool inPlace) {
        if (content.isEmpty() && !inPlace && text.startsWith("\xEF\xBB\xBF"))
            content += "\r\n";
        content += text;
    };
    const QList<ItemFileFormat::Line> lines = ItemFileFormat::parse(bytes);
    bool found = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (found || !lines[i].items.contains(target)) {
            add(lines[i].bytes, i == 0);
            continue;
        }
        found = true;
        const qsizetype match = lines[i].items.indexOf(target);
        for (qsizetype j = 0; j < lines[i].items.size(); ++j)
            add(j == match ? replacement : ItemFileFormat::encodeReadRecord(lines[i].items[j]), false);
    }
    return content;
}

} // namespace

QList<Item> ReadItems(const QString &dataDirectory, const QString &fileName)
{
    const std::optional<FileBytes> file = readFile(FileLayer::current(), pathOf(dataDirectory, fileName));
    if (!file)
        return {};
    return ItemFileFormat::items(file->bytes, file->truncated);
}

ItemFileResult AppendItem(const QString &dataDirectory, const QString &fileName, const QString &time,
                          const QString &message)
{
    // Through the temporary file like the rewrites: appending in place could leave half a record
    // behind when the program is killed in the middle of the write.
    return rewrite(dataDirectory, fileName, true, [&](const QByteArray &bytes) {
        QByteArray content = bytes;
        // A last line without its line end (a damaged file) must not swallow the new record.
        if (!content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r'))
            content += "\r\n";
        content += ItemFileFormat::encodeRecord(time, message);
        return content;
    });
}

QList<ItemFileAdded> AppendNewItems(const QString &dataDirectory, const QList<ItemFileAddition> &additions)
{
    QList<ItemFileAdded> results(additions.size());
    const DataFolderLock lock(dataDirectory);
    if (!lock) {
        for (ItemFileAdded &added : results)
            added.result = lock.result();
        return results;
    }
    FileLayer &layer = FileLayer::current();
    const auto sameItem = [](const Item &a, const Item &b) {
        return a.Message == b.Message && ClockTime::read(a.Time) == ClockTime::read(b.Time);
    };
    bool changed = false;
    for (qsizetype i = 0; i < additions.size(); ++i) {
        ItemFileAdded &added = results[i];
        qsizetype count = 0;
        added.result = rewriteLocked(layer, dataDirectory, additions[i].fileName, true,
                                     [&](const QByteArray &bytes) -> std::optional<QByteArray> {
            QList<Item> held = ItemFileFormat::items(bytes);
            QByteArray content = bytes;
            if (!content.isEmpty() && !content.endsWith('\n') && !content.endsWith('\r'))
                content += "\r\n";
            for (const Item &item : additions[i].items) {
                if (std::any_of(held.cbegin(), held.cend(), [&](const Item &h) { return sameItem(h, item); })) {
                    ++added.present;
                    continue;
                }
                held.append(item);
                content += ItemFileFormat::encodeRecord(item.Time, item.Message);
                ++count;
            }
            if (count == 0)
                return std::nullopt;
            // Beyond these the reader would drop items that were reported added.
            if (held.size() > ItemFileFormat::MaxItemsPerFile || content.size() > ItemFileFormat::MaxFileBytes) {
                added.present = 0;
                count = -1;
                return std::nullopt;
            }
            return content;
        }, true);
        if (count < 0)
            added.result = ItemFileResult::fromErrno(EFBIG);
        else if (added.result)
            added.added = count;
        changed = changed || added.added > 0;
    }
    if (changed) {
        syncFolder(layer, dataDirectory);
        syncFileSystem(layer, dataDirectory);
    }
    return results;
}

ItemFileResult RemoveItem(const QString &dataDirectory, const QString &fileName, const QString &time,
                          const QString &message)
{
    return rewrite(dataDirectory, fileName, false, [&](const QByteArray &bytes) {
        return rewriteFirst(bytes, Item{time, message}, QByteArray());
    });
}

ItemFileResult ReplaceItem(const QString &dataDirectory, const QString &fileName, const QString &oldTime,
                           const QString &oldMessage, const QString &newTime, const QString &newMessage)
{
    return rewrite(dataDirectory, fileName, false, [&](const QByteArray &bytes) {
        return rewriteFirst(bytes, Item{oldTime, oldMessage}, ItemFileFormat::encodeRecord(newTime, newMessage));
    });
}

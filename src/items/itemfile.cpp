#include "itemfile.h"

#include "filelayer.h"
#include "itemfileformat.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <optional>

namespace {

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
};

// Reads up to MaxFileBytes of a regular file. No value when it cannot be opened or read.
// O_NONBLOCK keeps a FIFO in the file's place from blocking the program.
std::optional<FileBytes> readFile(FileLayer &layer, const QByteArray &path)
{
    Fd fd(layer, layer.open(path.constData(), O_RDONLY | O_NONBLOCK, 0));
    if (!fd.valid())
        return std::nullopt;
    struct stat status {};
    if (layer.fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return std::nullopt;

    FileBytes result;
    result.mode = status.st_mode & 0777;
    // One byte beyond the limit tells a file at the limit from a longer one. The size from
    // fstat is only a first guess: the file may grow while it is read.
    const qsizetype limit = ItemFileFormat::MaxFileBytes + 1;
    QByteArray buffer(std::clamp<qsizetype>(qsizetype(status.st_size) + 1, 1, limit), Qt::Uninitialized);
    qsizetype size = 0;
    while (size < limit) {
        if (size == buffer.size())
            buffer.resize(std::min(limit, buffer.size() * 2));
        const ssize_t n = layer.pread(fd.get(), buffer.data() + size, size_t(buffer.size() - size), off_t(size));
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        size += n;
    }
    result.truncated = size > ItemFileFormat::MaxFileBytes;
    buffer.truncate(std::min<qsizetype>(size, ItemFileFormat::MaxFileBytes));
    result.bytes = std::move(buffer);
    return result;
}

bool writeAll(FileLayer &layer, int fd, const QByteArray &bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = layer.write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// Writes the temporary file in full and flushes it, then renames it over the item file in one
// step, so that a crash at any moment leaves either the old file or the new one. Nothing is
// touched unless the item file was read whole.
template<typename Transform>
bool rewrite(const QString &dataDirectory, const QString &fileName, Transform transform)
{
    FileLayer &layer = FileLayer::current();
    const QByteArray path = pathOf(dataDirectory, fileName);
    const QByteArray tempPath = pathOf(dataDirectory, TempFileName);

    const std::optional<FileBytes> original = readFile(layer, path);
    if (!original || original->truncated)
        return false;

    QByteArray content;
    content.reserve(original->bytes.size() + 64);
    for (const ItemFileFormat::Line &line : ItemFileFormat::parse(original->bytes))
        transform(line, content);

    // A leftover Temp.pdt is never read; removing it first lets the new one be created
    // exclusively, with the item file's permissions, and never through a link.
    if (layer.unlink(tempPath.constData()) != 0 && errno != ENOENT)
        return false;
    Fd temp(layer, layer.open(tempPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW,
                              original->mode));
    if (!temp.valid())
        return false;
    if (!writeAll(layer, temp.get(), content) || layer.fsync(temp.get()) != 0 || !temp.close()) {
        layer.unlink(tempPath.constData());
        return false;
    }
    if (layer.rename(tempPath.constData(), path.constData()) != 0) {
        layer.unlink(tempPath.constData());
        return false;
    }
    return true;
}

} // namespace

QList<Item> ReadItems(const QString &dataDirectory, const QString &fileName)
{
    const std::optional<FileBytes> file = readFile(FileLayer::current(), pathOf(dataDirectory, fileName));
    if (!file)
        return {};
    return ItemFileFormat::items(file->bytes, file->truncated);
}

bool AppendItem(const QString &dataDirectory, const QString &fileName, const QString &time,
                const QString &message)
{
    FileLayer &layer = FileLayer::current();
    const QByteArray path = pathOf(dataDirectory, fileName);
    Fd fd(layer, layer.open(path.constData(), O_RDWR | O_APPEND | O_CREAT | O_NONBLOCK, 0666));
    if (!fd.valid())
        return false;
    struct stat status {};
    if (layer.fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;

    QByteArray record = ItemFileFormat::encodeRecord(time, message);
    // A last line without its line end (a damaged file) must not swallow the new record.
    if (status.st_size > 0) {
        char last = 0;
        if (layer.pread(fd.get(), &last, 1, status.st_size - 1) != 1)
            return false;
        if (last != '\n' && last != '\r')
            record.prepend("\r\n");
    }
    if (!writeAll(layer, fd.get(), record) || layer.fsync(fd.get()) != 0) {
        layer.ftruncate(fd.get(), status.st_size);
        return false;
    }
    return fd.close();
}

bool RemoveItem(const QString &dataDirectory, const QString &fileName, const QString &time,
                const QString &message)
{
    const Item target{time, message};
    return rewrite(dataDirectory, fileName, [&](const ItemFileFormat::Line &line, QByteArray &out) {
        if (!line.items.contains(target)) {
            out += line.bytes;
            return;
        }
        for (const Item &item : line.items) {
            if (item != target)
                out += ItemFileFormat::encodeRecord(item.Time, item.Message);
        }
    });
}

bool ReplaceItem(const QString &dataDirectory, const QString &fileName, const QString &oldTime,
                 const QString &oldMessage, const QString &newTime, const QString &newMessage)
{
    const Item target{oldTime, oldMessage};
    return rewrite(dataDirectory, fileName, [&](const ItemFileFormat::Line &line, QByteArray &out) {
        if (!line.items.contains(target)) {
            out += line.bytes;
            return;
        }
        for (const Item &item : line.items) {
            out += item == target ? ItemFileFormat::encodeRecord(newTime, newMessage)
                                  : ItemFileFormat::encodeRecord(item.Time, item.Message);
        }
    });
}

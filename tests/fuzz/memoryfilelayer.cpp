/*
 * Keeps files as byte buffers in two maps: m_files leads from a name to a shared buffer, m_open
 * from a descriptor to the same buffer with its position and flags. Because open() shares the
 * buffer, writes show under the name at once, while rename() and unlink() touch only the names.
 * Failing calls go through fail(), which sets errno and gives -1 as POSIX does.
 */
#include "memoryfilelayer.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace {

int fail(int error)
{
    errno = error;
    return -1;
}

} // namespace

int MemoryFileLayer::open(const char *path, int flags, mode_t)
{
    // Handled before the name lookup, so a folder needs no entry in m_files. Its record is not
    // writable: fsync() accepts it, write() refuses it.
    if (flags & O_DIRECTORY) {
        m_open[m_nextFd] = Open{std::make_shared<QByteArray>(), 0, false, false};
        return m_nextFd++;
    }
    auto found = m_files.find(path);
    if (found == m_files.end()) {
        if (!(flags & O_CREAT))
            return fail(ENOENT);
        found = m_files.emplace(path, std::make_shared<QByteArray>()).first;
    } else if ((flags & O_CREAT) && (flags & O_EXCL)) {
        return fail(EEXIST);
    }
    const int access = flags & O_ACCMODE;
    // Clears the shared buffer in place, so descriptors already open on this file see it empty
    // too.
    if ((flags & O_TRUNC) && access != O_RDONLY)
        found->second->clear();
    m_open[m_nextFd] = Open{found->second, 0, (flags & O_APPEND) != 0, access != O_RDONLY};
    return m_nextFd++;
}

ssize_t MemoryFileLayer::pread(int fd, void *buffer, size_t count, off_t offset)
{
    const auto found = m_open.find(fd);
    if (found == m_open.end() || offset < 0)
        return fail(EBADF);
    const QByteArray &bytes = *found->second.bytes;
    if (offset >= bytes.size())
        return 0;
    // A read near the end is short: 10 bytes, offset 8 and count 16 give 2.
    const size_t n = std::min<size_t>(count, size_t(bytes.size() - offset));
    std::memcpy(buffer, bytes.constData() + offset, n);
    return ssize_t(n);
}

ssize_t MemoryFileLayer::write(int fd, const void *buffer, size_t count)
{
    const auto found = m_open.find(fd);
    if (found == m_open.end() || !found->second.writable)
        return fail(EBADF);
    Open &file = found->second;
    QByteArray &bytes = *file.bytes;
    // Done at each write, so appended bytes land at the end even after another descriptor made the
    // file longer.
    if (file.append)
        file.position = bytes.size();
    // Only ever grows the buffer: 4 bytes, position 2 and count 5 make 7. A gap before the
    // position is filled with zeros.
    if (bytes.size() < file.position + qsizetype(count))
        bytes.resize(file.position + qsizetype(count), '\0');
    std::memcpy(bytes.data() + file.position, buffer, count);
    file.position += qsizetype(count);
    return ssize_t(count);
}

int MemoryFileLayer::fstat(int fd, struct stat *status)
{
    const auto found = m_open.find(fd);
    if (found == m_open.end())
        return fail(EBADF);
    *status = {};
    status->st_mode = S_IFREG | 0644;
    status->st_size = off_t(found->second.bytes->size());
    return 0;
}

int MemoryFileLayer::access(const char *path, int)
{
    return m_files.count(path) ? 0 : fail(ENOENT);
}

int MemoryFileLayer::fchmod(int fd, mode_t)
{
    return m_open.count(fd) ? 0 : fail(EBADF);
}

int MemoryFileLayer::fchown(int fd, uid_t, gid_t)
{
    return m_open.count(fd) ? 0 : fail(EBADF);
}

int MemoryFileLayer::ftruncate(int fd, off_t length)
{
    const auto found = m_open.find(fd);
    if (found == m_open.end() || !found->second.writable || length < 0)
        return fail(EBADF);
    // The position stays where it was, as in POSIX.
    found->second.bytes->resize(qsizetype(length), '\0');
    return 0;
}

int MemoryFileLayer::fsync(int fd)
{
    return m_open.count(fd) ? 0 : fail(EBADF);
}

int MemoryFileLayer::close(int fd)
{
    // Numbers are not reused, since m_nextFd only grows, so a closed descriptor stays invalid.
    return m_open.erase(fd) ? 0 : fail(EBADF);
}

int MemoryFileLayer::rename(const char *from, const char *to)
{
    const auto found = m_files.find(from);
    if (found == m_files.end())
        return fail(ENOENT);
    // Copied before the erase, which invalidates the iterator; this also keeps the file when both
    // names are equal.
    std::shared_ptr<QByteArray> bytes = found->second;
    m_files.erase(found);
    m_files[to] = bytes;
    return 0;
}

int MemoryFileLayer::unlink(const char *path)
{
    return m_files.erase(path) ? 0 : fail(ENOENT);
}

int MemoryFileLayer::flock(int fd, int)
{
    return m_open.count(fd) ? 0 : fail(EBADF);
}

void MemoryFileLayer::setFile(const std::string &path, const QByteArray &bytes)
{
    // A new buffer, not new content in the old one: descriptors opened earlier keep the former
    // bytes.
    m_files[path] = std::make_shared<QByteArray>(bytes);
}

bool MemoryFileLayer::exists(const std::string &path) const
{
    return m_files.count(path) != 0;
}

QByteArray MemoryFileLayer::file(const std::string &path) const
{
    const auto found = m_files.find(path);
    // A missing file and an empty one look alike here; exists() tells them apart.
    return found == m_files.end() ? QByteArray() : *found->second;
}

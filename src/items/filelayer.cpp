/*
 * Forwards each call to the system function of the same name or its near equivalent, and keeps
 * track of which layer is in use. The calls for opening, reading, writing and locking are repeated
 * when a signal interrupts them, so callers do not see EINTR from these. A Scope swaps the
 * installed pointer and restores it at its end.
 */
#include "filelayer.h"

#include <fcntl.h>
#include <cerrno>
#include <cstdio>
#include <sys/file.h>
#include <unistd.h>

namespace {

FileLayer &systemLayer()
{
    static FileLayer layer;
    return layer;
}

FileLayer *installed = nullptr;

} // namespace

int FileLayer::open(const char *path, int flags, mode_t mode)
{
    int fd;
    do {
        // Close-on-exec keeps a started program from inheriting the descriptor, and with it a
        // flock that would outlive its holder here.
        fd = ::open(path, flags | O_CLOEXEC, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

ssize_t FileLayer::pread(int fd, void *buffer, size_t count, off_t offset)
{
    ssize_t n;
    do {
        n = ::pread(fd, buffer, count, offset);
    } while (n < 0 && errno == EINTR);
    return n;
}

ssize_t FileLayer::write(int fd, const void *buffer, size_t count)
{
    ssize_t n;
    do {
        // A short write is not completed here; the count goes back to the caller, who must write
        // the rest.
        n = ::write(fd, buffer, count);
    } while (n < 0 && errno == EINTR);
    return n;
}

int FileLayer::fstat(int fd, struct stat *status)
{
    return ::fstat(fd, status);
}

int FileLayer::access(const char *path, int mode)
{
    return ::faccessat(AT_FDCWD, path, mode, AT_EACCESS);
}

int FileLayer::fchmod(int fd, mode_t mode)
{
    return ::fchmod(fd, mode);
}

int FileLayer::fchown(int fd, uid_t owner, gid_t group)
{
    return ::fchown(fd, owner, group);
}

int FileLayer::ftruncate(int fd, off_t length)
{
    return ::ftruncate(fd, length);
}

int FileLayer::fsync(int fd)
{
    return ::fsync(fd);
}

int FileLayer::syncfs(int fd)
{
    return ::syncfs(fd);
}

int FileLayer::close(int fd)
{
    // Not repeated on EINTR: Linux has released the descriptor by then, and a second close could
    // hit one newly opened under the same number.
    return ::close(fd);
}

int FileLayer::rename(const char *from, const char *to)
{
    return ::rename(from, to);
}

int FileLayer::unlink(const char *path)
{
    return ::unlink(path);
}

int FileLayer::flock(int fd, int operation)
{
    int result;
    do {
        result = ::flock(fd, operation);
    } while (result < 0 && errno == EINTR);
    return result;
}

FileLayer &FileLayer::current()
{
    return installed ? *installed : systemLayer();
}

FileLayer::Scope::Scope(FileLayer &layer)
    : m_previous(installed)
{
    // The layer is not owned and must outlive the scope. Nested scopes must end in reverse order,
    // as each restores the one it found.
    installed = &layer;
}

FileLayer::Scope::~Scope()
{
    installed = m_previous;
}

#pragma once

#include <sys/stat.h>
#include <sys/types.h>

// The few file-system calls that change or read item files, behind one seam so that tests can
// put a failing layer in place of the real one (a full disk, a failing flush, a refused rename).
// The calls mirror POSIX: paths are in the file system's encoding, fds are the layer's own,
// failures return -1 and set errno.
class FileLayer
{
public:
    virtual ~FileLayer() = default;

    virtual int open(const char *path, int flags, mode_t mode);
    virtual ssize_t pread(int fd, void *buffer, size_t count, off_t offset);
    virtual ssize_t write(int fd, const void *buffer, size_t count);
    virtual int fstat(int fd, struct stat *status);
    // Whether the program may write the file, with its effective ids, as faccessat(AT_EACCESS).
    virtual int access(const char *path, int mode);
    virtual int fchmod(int fd, mode_t mode);
    virtual int fchown(int fd, uid_t owner, gid_t group);
    virtual int ftruncate(int fd, off_t length);
    virtual int fsync(int fd);
    // Flushes the whole file system that holds fd, as syncfs(2).
    virtual int syncfs(int fd);
    virtual int close(int fd);
    virtual int rename(const char *from, const char *to);
    virtual int unlink(const char *path);
    // As flock(2): an advisory lock on the whole file, held until its last fd is closed.
    virtual int flock(int fd, int operation);

    // The layer the item-file procedures use: the real one unless a Scope put another in place.
    static FileLayer &current();

    // Puts a layer in place for the lifetime of the scope.
    class Scope
    {
    public:
        explicit Scope(FileLayer &layer);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        FileLayer *m_previous;
    };
};

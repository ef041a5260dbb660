#pragma once

#include "filelayer.h"

#include <QByteArray>

#include <map>
#include <memory>
#include <string>

// Item files in memory, so that a fuzzer can run the real read and rewrite procedures thousands
// of times a second without touching the disk. Enough of POSIX for those procedures: open with
// O_CREAT/O_EXCL/O_TRUNC/O_APPEND, positional reads, writes at the file position, rename over an
// existing name, unlink. An open file stays reachable through its fd after a rename or unlink.
// Any path opened with O_DIRECTORY is a folder, which holds nothing but can be flushed.
class MemoryFileLayer : public FileLayer
{
public:
    int open(const char *path, int flags, mode_t mode) override;
    ssize_t pread(int fd, void *buffer, size_t count, off_t offset) override;
    ssize_t write(int fd, const void *buffer, size_t count) override;
    int fstat(int fd, struct stat *status) override;
    // Every file held here is the program's own: writable, its mode and owner kept as they are.
    int access(const char *path, int mode) override;
    int fchmod(int fd, mode_t mode) override;
    int fchown(int fd, uid_t owner, gid_t group) override;
    int ftruncate(int fd, off_t length) override;
    int fsync(int fd) override;
    int close(int fd) override;
    int rename(const char *from, const char *to) override;
    int unlink(const char *path) override;
    // Granted at once: one writer at a time uses a layer.
    int flock(int fd, int operation) override;

    void setFile(const std::string &path, const QByteArray &bytes);
    bool exists(const std::string &path) const;
    QByteArray file(const std::string &path) const;

private:
    struct Open
    {
        std::shared_ptr<QByteArray> bytes;
        qsizetype position = 0;
        bool append = false;
        bool writable = false;
    };

    std::map<std::string, std::shared_ptr<QByteArray>> m_files;
    std::map<int, Open> m_open;
    int m_nextFd = 3;
};

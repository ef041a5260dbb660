#pragma once

#include "filelayer.h"

#include <cerrno>

// The real file system, but the rewrites after the first few are refused as on a full disk.
class RefuseAfter : public FileLayer
{
public:
    explicit RefuseAfter(int renames) : m_left(renames) {}

    int rename(const char *from, const char *to) override
    {
        if (m_left-- > 0)
            return FileLayer::rename(from, to);
        errno = ENOSPC;
        return -1;
    }

private:
    int m_left;
};

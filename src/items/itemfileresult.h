#pragma once

#include <QString>

#include <cerrno>

// What became of a change to an item file: either the file holds what was asked, or it was left
// as it was and the result says why, in the system's words.
class ItemFileResult
{
public:
    ItemFileResult() = default; // done

    // Left as it was, for the reason errno gives.
    static ItemFileResult fromErrno(int error);
    // Left as it was, for a reason in the program's own words; error() gives the closest code.
    static ItemFileResult refused(const QString &reason, int error = EPERM);

    explicit operator bool() const { return m_reason.isEmpty(); }
    int error() const { return m_error; }
    QString reason() const { return m_reason; }

private:
    int m_error = 0;
    QString m_reason;
};

// The notice for a failed change: what failed, then the file's full path and the reason.
QString itemFileFailureNotice(const QString &what, const QString &dataDirectory,
                              const QString &fileName, const ItemFileResult &result);

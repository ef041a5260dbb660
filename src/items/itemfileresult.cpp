/*
 * Builds the failed results of item file changes and words the notice about them.
 */
#include "itemfileresult.h"

#include <QDir>

#include <cerrno>

ItemFileResult ItemFileResult::fromErrno(int error)
{
    ItemFileResult result;
    // A zero here would leave error() saying 0 for a failure.
    result.m_error = error ? error : EIO;
    result.m_reason = qt_error_string(result.m_error);
    return result;
}

ItemFileResult ItemFileResult::refused(const QString &reason, int error)
{
    ItemFileResult result;
    result.m_error = error;
    // The reason must not be empty: operator bool looks at it alone and would report success.
    result.m_reason = reason;
    return result;
}

QString itemFileFailureNotice(const QString &what, const QString &dataDirectory,
                              const QString &fileName, const ItemFileResult &result)
{
    const QString path = QDir::toNativeSeparators(QDir(dataDirectory).filePath(fileName));
    return what + QStringLiteral("\n\n") + path + QStringLiteral(": ") + result.reason();
}

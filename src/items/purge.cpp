#include "purge.h"

#include "datafolderlock.h"
#include "datetext.h"
#include "filelayer.h"
#include "itemfilename.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

namespace Purge {

QString bound(const QDate &date)
{
    return ItemFileName(Daily, date);
}

bool isBelowBound(const QString &name, const QString &bound)
{
    // QString compares UTF-16 code units without locale rules; the bound is ASCII, so this is
    // the character-code order.
    return QString::compare(name, bound, Qt::CaseSensitive) < 0;
}

namespace {

// The names as the file system holds them. A name that is not valid in the file-name encoding
// (a file from a system with another code page) has no text that leads back to it, so deleting
// goes by these bytes.
std::vector<QByteArray> listNames(const QString &dataDirectory, QString *error)
{
    const QByteArray path = QFile::encodeName(dataDirectory);
    std::unique_ptr<DIR, int (*)(DIR *)> dir(::opendir(path.constData()), ::closedir);
    if (!dir) {
        if (error)
            *error = qt_error_string(errno);
        return {};
    }
    std::vector<QByteArray> names;
    while (const dirent *entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name.startsWith('.') || !name.endsWith(".pdt"))
            continue;
        struct stat status {};
        if (::fstatat(::dirfd(dir.get()), entry->d_name, &status, 0) != 0 || !S_ISREG(status.st_mode))
            continue;
        names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

QStringList listItemFiles(const QString &dataDirectory, QString *error)
{
    QStringList result;
    for (const QByteArray &name : listNames(dataDirectory, error))
        result.append(QFile::decodeName(name));
    return result;
}

QString recordedBound(const QString &dataDirectory)
{
    QFile file(dataDirectory + QLatin1Char('/') + BoundFileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromLatin1(file.read(64)).trimmed();
    // A dated file name, as bound() gives it; anything else is no bound.
    const bool dated = text.size() == 12 && text.endsWith(QLatin1String(".pdt"))
                       && std::all_of(text.cbegin(), text.cbegin() + 8, [](QChar c) { return c.isDigit(); });
    return dated ? text : QString();
}

Result purgeBefore(const QString &dataDirectory, const QDate &date)
{
    Result result;
    const QString limit = bound(date);
    const QByteArray directory = QFile::encodeName(dataDirectory);
    // A writer's change in progress would bring back a file deleted under it.
    const DataFolderLock lock(dataDirectory);
    FileLayer &layer = FileLayer::current();
    QString boundError;
    if (lock && isBelowBound(recordedBound(dataDirectory), limit)) {
        QSaveFile file(dataDirectory + QLatin1Char('/') + BoundFileName);
        if (!file.open(QIODevice::WriteOnly) || file.write(limit.toLatin1() + '\n') < 0 || !file.commit())
            boundError = file.errorString();
    }
    for (const QByteArray &rawName : listNames(dataDirectory, &result.listingError)) {
        const QString name = QFile::decodeName(rawName);
        if (!isBelowBound(name, limit))
            continue;
        if (!lock) {
            result.failed.append(Failure{name, lock.result().reason()});
            continue;
        }
        if (!boundError.isEmpty()) {
            result.failed.append(Failure{name, BoundFileName + QStringLiteral(": ") + boundError});
            continue;
        }
        const QByteArray path = directory + '/' + rawName;
        if (layer.unlink(path.constData()) == 0)
            result.deleted.append(name);
        else
            result.failed.append(Failure{name, qt_error_string(errno)});
    }
    return result;
}

QString question(const QDate &date)
{
    return QStringLiteral("Delete ALL Data earlier than ") + DateText::shortDate(date) + QLatin1Char('?');
}

QString doneMessage(const QDate &date)
{
    return QStringLiteral("All Data earlier than ") + DateText::shortDate(date)
           + QStringLiteral(" has been Deleted.");
}

QString failureReport(const Result &result)
{
    QStringList lines;
    if (!result.listingError.isEmpty())
        lines.append(QStringLiteral("The data folder could not be read: ") + result.listingError);
    if (!result.failed.isEmpty()) {
        lines.append(QStringLiteral("These files could not be deleted:"));
        for (const Failure &failure : result.failed)
            lines.append(failure.fileName + QStringLiteral(": ") + failure.reason);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace Purge

/*
 * Works out where the program's files lie, from the executable's folder, the environment and a
 * data folder chosen at run time. Whether the shared folder exists decides between the installed
 * layout and keeping everything beside the executable; the default data folder, help file and
 * module folder all follow that one test. prepareDataDirectory() only checks and returns a path:
 * it takes effect once it is handed to setDataDirectory(), and paths built earlier do not change.
 */
#include "appinfo.h"

#include "vantleinstall.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace AppInfo {

namespace {

const QString HelpFileName = QStringLiteral("Vantle.hlp");

// A local static is built at first use, so it is ready whatever the order of static
// initialisation. The reference lets the setter write to it; there is no lock.
QString &chosenDataDirectory()
{
    static QString path;
    return path;
}

// With ../share/qx-vantle as the relative part, /opt/v/bin gives /opt/v/share/qx-vantle.
QString sharedDirectory(const QString &executableDir)
{
    return QDir::cleanPath(executableDir + u'/' + QStringLiteral(VANTLE_SHARED_FROM_BINDIR));
}

// mkdir -p, each new folder private to the user as the XDG rules ask for data folders.
bool makeFolders(const QString &path, QString *error)
{
    QStringList missing;
    // Climbs to the nearest ancestor that exists. A dangling link does not count as existing, so
    // it is tested for separately and ends the climb too.
    for (QString p = path; !QFileInfo::exists(p) && !QFileInfo(p).isSymLink();) {
        // Prepending puts parents first: if only /a exists, /a/b/c gives /a/b, then /a/b/c, the
        // order mkdir needs.
        missing.prepend(p);
        const QString parent = QFileInfo(p).path();
        // The root is its own parent; without this the loop would not end there.
        if (parent == p)
            break;
        p = parent;
    }
    for (const QString &folder : std::as_const(missing)) {
        // EEXIST is accepted because another process may have made the folder since the climb. If
        // something else has that name, the caller's isDir() check catches it.
        if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0 && errno != EEXIST) {
            // Saved at once, since the calls that build the message may change errno.
            const int cause = errno;
            *error = QCoreApplication::translate("AppInfo", "the data folder %1 cannot be created: %2")
                         .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(cause)));
            return false;
        }
    }
    return true;
}

} // namespace

QString version()
{
    return QStringLiteral(VANTLE_VERSION_STRING);
}

QString DataDirectory()
{
    // An empty path means none was chosen, so setting an empty one brings back the executable's
    // folder.
    const QString &chosen = chosenDataDirectory();
    return chosen.isEmpty() ? QCoreApplication::applicationDirPath() : chosen;
}

void setDataDirectory(const QString &path)
{
    chosenDataDirectory() = path;
}

QString dataPath(const QString &fileName)
{
    return DataDirectory() + QLatin1Char('/') + fileName;
}

bool isInstalled(const QString &executableDir)
{
    return QFileInfo(sharedDirectory(executableDir)).isDir();
}

QString defaultDataDirectory(const QString &executableDir)
{
    if (!isInstalled(executableDir))
        return executableDir;
    // A relative XDG_DATA_HOME is ignored, as the XDG rules say.
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome))
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    return QDir::cleanPath(dataHome + u'/' + ProgramName);
}

QString prepareDataDirectory(const QString &path, QString *error)
{
    if (path.isEmpty()) {
        *error = QCoreApplication::translate("AppInfo", "the data folder may not be empty");
        return {};
    }
    // A relative path is resolved against the current folder now, so a later change of that folder
    // cannot move the data.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (!makeFolders(absolute, error))
        return {};
    const QFileInfo info(absolute);
    if (!info.isDir()) {
        *error = QCoreApplication::translate("AppInfo", "the data folder %1 is not a folder")
                     .arg(QDir::toNativeSeparators(absolute));
        return {};
    }
    // Every item added to a folder that cannot be written would be lost at the next reload.
    if (!info.isWritable() || !info.isExecutable()) {
        *error = QCoreApplication::translate("AppInfo", "the data folder %1 cannot be written")
                     .arg(QDir::toNativeSeparators(absolute));
        return {};
    }
    // Comes last because the canonical path, with links resolved, is empty for a path that does
    // not exist.
    return info.canonicalFilePath();
}

QString settingsFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + ProgramName
           + QStringLiteral("/settings.ini");
}

QString helpFilePath(const QString &executableDir)
{
    const QString folder = isInstalled(executableDir) ? sharedDirectory(executableDir) : executableDir;
    return folder + u'/' + HelpFileName;
}

QString helpFilePath()
{
    return helpFilePath(QCoreApplication::applicationDirPath());
}

QString moduleDirectory(const QString &executableDir)
{
    return isInstalled(executableDir)
               ? QDir::cleanPath(executableDir + u'/' + QStringLiteral(VANTLE_MODULE_FROM_BINDIR))
               : executableDir;
}

} // namespace AppInfo

#include <QFont>

namespace AppInfo {

void installFontSubstitutions()
{
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

} // namespace AppInfo

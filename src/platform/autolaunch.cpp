/*
 * Writes, removes and reads the desktop entry that starts the program at log-on. All three
 * operations work out the path anew from the environment and keep no state between calls. Enabling
 * replaces the entry whole, which also drops a Hidden key; disabling deletes it; the read looks
 * inside only for Hidden.
 */
#include "autolaunch.h"

#include "desktopentryexec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AutoLaunch {

namespace {

const QString EntryFileName = QStringLiteral("qx-vantle.desktop");

// exec goes in as it stands, so it must already be escaped as an Exec value: a raw line break in
// it would begin another key.
QByteArray entryText(const QString &exec)
{
    QString text;
    text += QLatin1String("[Desktop Entry]\n");
    text += QLatin1String("Type=Application\n");
    text += QLatin1String("Version=1.0\n");
    text += QLatin1String("Name=QX Vantle\n");
    text += QLatin1String("Comment=Reminders from the notification area\n");
    text += QLatin1String("Exec=") + exec + u'\n';
    text += QLatin1String("Terminal=false\n");
    return text.toUtf8();
}

// Desktops switch an autostart entry off by adding Hidden=true to it rather than deleting it.
bool hiddenByUser(QFile &file)
{
    // Keys count only inside the main group; a Hidden under another group heading is ignored.
    bool inMainGroup = false;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.startsWith('[')) {
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype eq = line.indexOf('=');
        // Spaces around the equals sign are allowed, so "Hidden = true" counts. The first Hidden
        // in the group decides.
        if (eq > 0 && line.left(eq).trimmed() == "Hidden") {
            const QByteArray value = line.mid(eq + 1).trimmed();
            return value == "true" || value == "1";
        }
    }
    return false;
}

} // namespace

QString autostartDirectory()
{
    QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (configHome.isEmpty() || !QDir::isAbsolutePath(configHome))
        configHome = QDir::homePath() + QLatin1String("/.config");
    return QDir::cleanPath(configHome + QLatin1String("/autostart"));
}

QString entryPath()
{
    return autostartDirectory() + u'/' + EntryFileName;
}

bool EnableAutoLaunch(const QString &exePath)
{
    // A relative name would be looked up in PATH, which may hold another program.
    if (!QDir::isAbsolutePath(exePath))
        return false;
    const auto exec = DesktopEntryExec::execValue({exePath});
    if (!exec)
        return false;

    // QSaveFile does not create missing folders, so this must come before the open.
    if (!QDir().mkpath(autostartDirectory()))
        return false;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = entryText(*exec);
    // After a short write, cancelling leaves any earlier entry untouched.
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool DisableAutoLaunch()
{
    const QString path = entryPath();
    // exists() follows links, so a dangling link needs its own test to be removed as well.
    if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
        return true;
    return QFile::remove(path);
}

bool autoLaunchEntryExists()
{
    const QString path = entryPath();
    if (!QFileInfo(path).isFile())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return !hiddenByUser(file);
}

} // namespace AutoLaunch

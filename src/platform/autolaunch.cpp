#include "autolaunch.h"

#include "desktopentryexec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace AutoLaunch {

namespace {

const QString EntryFileName = QStringLiteral("qx-vantle.desktop");

QByteArray entryText(const QString &exec)
{
    QString text;
    text += QLatin1String("[Desktop Entry]\n");
    text += QLatin1String("Type=Application\n");
    text += QLatin1String("Version=1.5\n");
    text += QLatin1String("Name=QX Vantle\n");
    text += QLatin1String("Comment=Reminders from the notification area\n");
    text += QLatin1String("Exec=") + exec + u'\n';
    text += QLatin1String("Terminal=false\n");
    return text.toUtf8();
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

    if (!QDir().mkpath(autostartDirectory()))
        return false;
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = entryText(*exec);
    if (file.write(text) != text.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool DisableAutoLaunch()
{
    const QString path = entryPath();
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
    return file.open(QIODevice::ReadOnly);
}

} // namespace AutoLaunch

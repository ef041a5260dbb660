/*
 * Keeps the sync account in one group of an INI settings file, leaving the file's other groups
 * alone. load and save use the same keys, and save and clear both end in finish, which reports
 * whether the file was written. An account that was never saved loads with empty fields, for which
 * isSet is false.
 */
#include "syncaccount.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {

const QString Group = QStringLiteral("sync");
const QString ServerKey = QStringLiteral("server");
const QString UserKey = QStringLiteral("user");
const QString CalendarKey = QStringLiteral("calendar");
const QString CalendarNameKey = QStringLiteral("calendarName");

bool finish(QSettings &settings, const QString &settingsFile, QString *error)
{
    // Writes now, so that status() can report a failure; left to the destructor, the write would
    // come too late for the caller to hear of it.
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (error)
        *error = QObject::tr("The settings file %1 could not be written").arg(QDir::toNativeSeparators(settingsFile));
    return false;
}

} // namespace

bool SyncAccount::isSet() const
{
    // The server address is not needed here: it may be empty while the account still counts as
    // set.
    return calendar.isValid() && !calendar.isEmpty() && !user.isEmpty();
}

SyncAccount SyncAccount::load(const QString &settingsFile)
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(Group);
    SyncAccount account;
    account.server = QUrl(settings.value(ServerKey).toString());
    account.user = settings.value(UserKey).toString();
    account.calendar = QUrl(settings.value(CalendarKey).toString());
    account.calendarName = settings.value(CalendarNameKey).toString();
    return account;
}

bool SyncAccount::save(const QString &settingsFile, QString *error) const
{
    QSettings settings(settingsFile, QSettings::IniFormat);
    settings.beginGroup(Group);
    // A password in an address is refused before it gets here; never written, whatever comes.
    settings.setValue(ServerKey, server.toString(QUrl::RemoveUserInfo));
    settings.setValue(UserKey, user);
    settings.setValue(CalendarKey, calendar.toString(QUrl::RemoveUserInfo));
    settings.setValue(CalendarNameKey, calendarName);
    settings.endGroup();
    return finish(settings, settingsFile, error);
}

bool SyncAccount::clear(const QString &settingsFile, QString *error)
{
    // Without a file there is nothing to remove, so this is a success and no file is created.
    if (!QFileInfo::exists(settingsFile))
        return true;
    QSettings settings(settingsFile, QSettings::IniFormat);
    // Removing the group's name takes every key below it.
    settings.remove(Group);
    return finish(settings, settingsFile, error);
}

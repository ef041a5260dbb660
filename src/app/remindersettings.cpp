/*
 * Reads and writes three alert choices as integers in an INI file. The getters and setters go
 * through read() and write(), and these through store(), which creates the QSettings at the first
 * call and keeps it for later ones. A value that a getter cannot use is replaced by a default, so
 * callers get a usable one whatever the file holds.
 */
#include "remindersettings.h"

#include "appinfo.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

#include <algorithm>

namespace {

const QString SoundKey = QStringLiteral("Alert/Sound");
const QString SnoozeKey = QStringLiteral("Alert/SnoozeMinutes");
const QString MissedKey = QStringLiteral("Alert/MissedReminders");

} // namespace

ReminderSettings::ReminderSettings(const QString &fileName)
    : m_fileName(fileName.isEmpty() ? AppInfo::settingsFile() : fileName)
{
}

// Defined here because the unique_ptr needs the complete QSettings type to delete it, and the
// header only declares that class.
ReminderSettings::~ReminderSettings() = default;

QSettings &ReminderSettings::store() const
{
    if (!m_store) {
        m_store = std::make_unique<QSettings>(m_fileName, QSettings::IniFormat);
        const QFileInfo file(m_fileName);
        // QSettings reads a file it cannot open as an empty one and says nothing.
        if (file.exists() && (!file.isFile() || !file.isReadable()))
            m_problem = QCoreApplication::translate("ReminderSettings", "The settings file %1 cannot be read.")
                            .arg(m_fileName);
        else if (m_store->status() == QSettings::FormatError)
            m_problem = QCoreApplication::translate("ReminderSettings", "The settings file %1 is damaged.")
                            .arg(m_fileName);
    }
    return *m_store;
}

int ReminderSettings::read(const QString &key, int fallback) const
{
    bool ok = false;
    // A missing key or text that is no number leaves ok false and gives the fallback; a stored 0
    // is a value and is returned.
    const int value = store().value(key).toInt(&ok);
    return ok ? value : fallback;
}

void ReminderSettings::write(const QString &key, int value)
{
    QSettings &settings = store();
    settings.setValue(key, value);
    // Writes the file now, so that status() below can tell of a failure at once.
    settings.sync();
    // The value stays in memory for this session even when the file refuses it.
    if (settings.status() != QSettings::NoError)
        m_problem = QCoreApplication::translate("ReminderSettings", "The settings could not be saved in %1.")
                        .arg(m_fileName);
}

bool ReminderSettings::soundOn() const
{
    return read(SoundKey, 1) != 0;
}

void ReminderSettings::setSoundOn(bool on)
{
    write(SoundKey, on ? 1 : 0);
}

int ReminderSettings::snoozeMinutes() const
{
    const int minutes = read(SnoozeKey, DefaultSnoozeMinutes);
    // A stored 20 gives 10, while 30 is among the choices and is returned as it is.
    return std::ranges::find(SnoozeChoices, minutes) != SnoozeChoices.end() ? minutes : DefaultSnoozeMinutes;
}

void ReminderSettings::setSnoozeMinutes(int minutes)
{
    if (std::ranges::find(SnoozeChoices, minutes) != SnoozeChoices.end())
        write(SnoozeKey, minutes);
}

bool ReminderSettings::missedRemindersOn() const
{
    return read(MissedKey, 0) != 0;
}

void ReminderSettings::setMissedRemindersOn(bool on)
{
    write(MissedKey, on ? 1 : 0);
}

QString ReminderSettings::problem() const
{
    return m_problem;
}

QString ReminderSettings::fileName() const
{
    return m_fileName;
}

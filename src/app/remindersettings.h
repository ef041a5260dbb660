#pragma once

#include <QString>

#include <array>
#include <memory>

class QSettings;

// The user's choices of the settings dialog, kept by QSettings in the user's configuration
// folder ($XDG_CONFIG_HOME/qx-vantle/settings.ini). Nothing is read before a value is first
// asked for. A file that cannot be read or written never stops the program: the defaults (or
// the values chosen in this session) are used and problem() says why.
class ReminderSettings
{
public:
    static constexpr int DefaultSnoozeMinutes = 10;
    static constexpr std::array<int, 5> SnoozeChoices{5, 10, 15, 30, 60};

    // An empty fileName picks the user's configuration file.
    explicit ReminderSettings(const QString &fileName = QString());
    ~ReminderSettings();

    ReminderSettings(const ReminderSettings &) = delete;
    ReminderSettings &operator=(const ReminderSettings &) = delete;

    // An event sound with each announcement; on by default.
    bool soundOn() const;
    void setSoundOn(bool on);

    // One of SnoozeChoices; anything else stored reads as the default.
    int snoozeMinutes() const;
    // A value not among SnoozeChoices is ignored.
    void setSnoozeMinutes(int minutes);

    // Announces at start the items that fell due while the program was not running; off by
    // default, as such items were never announced before.
    bool missedRemindersOn() const;
    void setMissedRemindersOn(bool on);

    // Empty, or why the settings file could not be read or written.
    QString problem() const;
    // The file the settings live in.
    QString fileName() const;

private:
    QSettings &store() const;
    void write(const QString &key, int value);
    int read(const QString &key, int fallback) const;

    QString m_fileName;
    mutable std::unique_ptr<QSettings> m_store;
    mutable QString m_problem;
};

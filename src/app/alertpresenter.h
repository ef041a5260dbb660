#pragma once

#include "reminderalert.h"

#include <QDate>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class AlertSound;
class Clock;
class DesktopNotifier;
class NoticeBox;
class ReminderSettings;
class frmMessage;

// Shows reminders in the alert window, one window at a time: the first reminder creates it,
// later ones are added to its text while it is open, and bring it to the top again. Each
// announcement plays the event sound unless the user turned it off.
// On Wayland each reminder is also a desktop notification, taken back when the alert closes;
// its Snooze and OK actions do what the alert's buttons do.
// Snooze stores every reminder the alert holds as a one-off item (see Snooze) and closes the
// alert; should the data folder refuse, the alert stays open with what was not stored.
class AlertPresenter : public QObject, public ReminderAlert
{
    Q_OBJECT

public:
    // By default the data folder of the program (AppInfo::DataDirectory), the system clock, the
    // user's settings and the standard notice box.
    explicit AlertPresenter(QObject *parent = nullptr);
    ~AlertPresenter() override;

    void ShowReminder(const QString &message) override;
    void ShowDueReminder(const QTime &due, const QString &message) override;
    void ShowMissedReminder(const QDateTime &due, const QString &message) override;

    // How a missed item reads in the alert.
    static QString missedLine(const QDateTime &due, const QString &message);
    // How a due item reads: "10:00 Dentist". A message that already begins with a time (a
    // repeating occurrence, one snoozed before) keeps it alone.
    static QString dueLine(const QTime &due, const QString &message);

    bool isAlertOpen() const { return m_alert != nullptr; }
    // The open alert window; nullptr when none is open.
    frmMessage *alertWindow() const { return m_alert; }
    // The reminders of the open alert, as they would come back after a snooze.
    QStringList heldMessages() const;

    // Puts off every reminder of the open alert; what the Snooze button does. Returns whether
    // all were stored.
    bool snooze(int minutes);

    // For tests: what stands in for the parts named above; none is taken over.
    void setDataDirectory(const QString &path) { m_dataDirectory = path; }
    void setClock(const Clock *clock) { m_clock = clock; }
    void setSettings(ReminderSettings *settings) { m_settings = settings; }
    void setNotices(NoticeBox *notices) { m_notices = notices; }
    void setSoundPlayer(std::function<void()> play) { m_playSound = std::move(play); }
    void setNotifier(DesktopNotifier *notifier);

signals:
    // The open alert has been closed; none is open now.
    void lastAlertClosed();
    // Snoozed reminders were added to the dated item file of that date.
    void itemsAdded(const QDate &date);

private:
    struct Held
    {
        QString shown;   // as the alert shows it
        QString message; // as it comes back
    };

    void announce(const Held &held);
    void forget(frmMessage *window);
    void playSound();
    void notificationAction(const QString &action);
    ReminderSettings &settings();
    QString shownText() const;

    frmMessage *m_alert = nullptr;
    QList<Held> m_held;
    DesktopNotifier *m_notifier = nullptr;
    QString m_dataDirectory;
    const Clock *m_clock = nullptr;
    ReminderSettings *m_settings = nullptr;
    std::unique_ptr<ReminderSettings> m_ownSettings;
    NoticeBox *m_notices = nullptr;
    std::function<void()> m_playSound;
    AlertSound *m_sound = nullptr;
};

#include "alertpresenter.h"

#include "alertsound.h"
#include "appicon.h"
#include "appinfo.h"
#include "clock.h"
#include "desktopnotifier.h"
#include "displayserver.h"
#include "frmmessage.h"
#include "noticebox.h"
#include "remindersettings.h"
#include "snooze.h"

#include "clocktime.h"

#include <QLocale>

AlertPresenter::AlertPresenter(QObject *parent)
    : QObject(parent)
{
    // No window stays on top there: the desktop's notifications do.
    if (DisplayServer::isWayland())
        setNotifier(new DesktopNotifier(AppIcon::create(), this));
}

AlertPresenter::~AlertPresenter() = default;

void AlertPresenter::setNotifier(DesktopNotifier *notifier)
{
    m_notifier = notifier;
    if (m_notifier)
        connect(m_notifier, &DesktopNotifier::actionInvoked, this,
                [this](quint32, const QString &action) { notificationAction(action); });
}

QString AlertPresenter::missedLine(const QDateTime &due, const QString &message)
{
    return tr("Missed: %1  %2").arg(QLocale().toString(due, QStringLiteral("ddd d MMM HH:mm")), message);
}

void AlertPresenter::ShowReminder(const QString &message)
{
    announce({message, message});
}

QString AlertPresenter::dueLine(const QTime &due, const QString &message)
{
    const QString first = message.section(u' ', 0, 0, QString::SectionSkipEmpty);
    if (ClockTime::read(first))
        return message;
    return ClockTime::format(due) + u' ' + message;
}

void AlertPresenter::ShowDueReminder(const QTime &due, const QString &message)
{
    // Snoozed, it comes back later still saying the time it was for.
    const QString line = dueLine(due, message);
    announce({line, line});
}

void AlertPresenter::ShowMissedReminder(const QDateTime &due, const QString &message)
{
    announce({missedLine(due, message), message});
}

void AlertPresenter::announce(const Held &held)
{
    if (m_alert) {
        // Never in place of a reminder the user may not have seen yet.
        m_alert->addMessage(held.shown);
    } else {
        auto *window = new frmMessage;
        connect(window, &frmMessage::closed, this, [this, window] { forget(window); });
        connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
        connect(window, &frmMessage::snoozeRequested, this, &AlertPresenter::snooze);
        window->setSnoozeMinutes(settings().snoozeMinutes());
        m_alert = window;
        m_alert->setMessage(held.shown);
    }
    m_held.append(held);
    // Set before a new window is first shown, so that it appears once, already on top.
    m_alert->setTopmost(true);
    // raise() and activateWindow() do nothing on Wayland; a window shown anew comes on top.
    if (DisplayServer::isWayland() && m_alert->isVisible())
        m_alert->hide();
    m_alert->show();
    m_alert->raise();
    m_alert->activateWindow();
    if (m_notifier)
        m_notifier->notify(held.shown, m_alert->snoozeMinutes());
    playSound();
}

void AlertPresenter::playSound()
{
    if (!settings().soundOn())
        return;
    if (m_playSound) {
        m_playSound();
        return;
    }
    // Made at the first announcement: the sound library costs nothing before.
    if (!m_sound)
        m_sound = new AlertSound(this);
    m_sound->play();
}

QStringList AlertPresenter::heldMessages() const
{
    QStringList messages;
    for (const Held &held : m_held)
        messages << held.message;
    return messages;
}

QString AlertPresenter::shownText() const
{
    QStringList lines;
    for (const Held &held : m_held)
        lines << held.shown;
    // As addMessage keeps them apart.
    return lines.join(QStringLiteral("\n\n"));
}

bool AlertPresenter::snooze(int minutes)
{
    if (!m_alert)
        return false;
    settings().setSnoozeMinutes(minutes);
    static const SystemClock systemClock;
    const QString folder = m_dataDirectory.isEmpty() ? AppInfo::DataDirectory() : m_dataDirectory;
    const QStringList messages = heldMessages();
    const Snooze::Result stored =
        Snooze::store(folder, (m_clock ? *m_clock : systemClock).now(), minutes, messages);
    if (stored.notStored.size() < messages.size())
        emit itemsAdded(stored.date);
    if (stored.result) {
        m_alert->dismiss();
        return true;
    }
    // What was stored comes back by itself; the alert keeps the rest, so nothing is lost.
    m_held = m_held.mid(messages.size() - stored.notStored.size());
    m_alert->setMessage(shownText());
    (m_notices ? *m_notices : NoticeBox::standard())
        .showNotice(m_alert, itemFileFailureNotice(tr("The reminder could not be snoozed."), folder,
                                                   stored.fileName, stored.result));
    return false;
}

void AlertPresenter::notificationAction(const QString &action)
{
    if (!m_alert)
        return;
    if (action == DesktopNotifier::SnoozeAction)
        snooze(m_alert->snoozeMinutes());
    else if (action == DesktopNotifier::OkAction)
        m_alert->dismiss();
}

ReminderSettings &AlertPresenter::settings()
{
    if (m_settings)
        return *m_settings;
    if (!m_ownSettings)
        m_ownSettings = std::make_unique<ReminderSettings>();
    return *m_ownSettings;
}

void AlertPresenter::forget(frmMessage *window)
{
    if (window != m_alert)
        return;
    m_alert = nullptr;
    m_held.clear();
    if (m_notifier)
        m_notifier->withdrawAll();
    emit lastAlertClosed();
}

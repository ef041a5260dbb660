#include "alertpresenter.h"

#include "appicon.h"
#include "desktopnotifier.h"
#include "displayserver.h"
#include "frmmessage.h"

#include <QLocale>

AlertPresenter::AlertPresenter(QObject *parent)
    : QObject(parent)
{
    // No window stays on top there: the desktop's notifications do.
    if (DisplayServer::isWayland())
        m_notifier = new DesktopNotifier(AppIcon::create(), this);
}

void AlertPresenter::ShowReminder(const QString &message)
{
    if (m_alert) {
        // Never in place of a reminder the user may not have seen yet.
        m_alert->addMessage(message);
    } else {
        auto *window = new frmMessage;
        connect(window, &frmMessage::closed, this, [this, window] { forget(window); });
        connect(window, &QObject::destroyed, this, [this, window] { forget(window); });
        m_alert = window;
        m_alert->setMessage(message);
    }
    // Set before a new window is first shown, so that it appears once, already on top.
    m_alert->setTopmost(true);
    // raise() and activateWindow() do nothing on Wayland; a window shown anew comes on top.
    if (DisplayServer::isWayland() && m_alert->isVisible())
        m_alert->hide();
    m_alert->show();
    m_alert->raise();
    m_alert->activateWindow();
    if (m_notifier)
        m_notifier->notify(message);
}

void AlertPresenter::ShowMissedReminder(const QDateTime &due, const QString &message)
{
    const QString when = QLocale().toString(due, QStringLiteral("ddd d MMM HH:mm"));
    ShowReminder(QStringLiteral("Missed: %1  %2").arg(when, message));
}

void AlertPresenter::forget(frmMessage *window)
{
    if (window != m_alert)
        return;
    m_alert = nullptr;
    if (m_notifier)
        m_notifier->withdrawAll();
    emit lastAlertClosed();
}

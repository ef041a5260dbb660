#include "alertpresenter.h"

#include "frmmessage.h"

AlertPresenter::AlertPresenter(QObject *parent)
    : QObject(parent)
{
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
    m_alert->show();
    m_alert->raise();
    m_alert->activateWindow();
}

void AlertPresenter::forget(frmMessage *window)
{
    if (window != m_alert)
        return;
    m_alert = nullptr;
    emit lastAlertClosed();
}

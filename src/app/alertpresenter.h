#pragma once

#include "reminderalert.h"

#include <QObject>

class DesktopNotifier;
class frmMessage;

// Shows reminders in the alert window, one window at a time: the first reminder creates it,
// later ones are added to its text while it is open, and bring it to the top again.
// On Wayland each reminder is also a desktop notification, taken back when the alert closes.
class AlertPresenter : public QObject, public ReminderAlert
{
    Q_OBJECT

public:
    explicit AlertPresenter(QObject *parent = nullptr);

    void ShowReminder(const QString &message) override;
    void ShowMissedReminder(const QDateTime &due, const QString &message) override;

    bool isAlertOpen() const { return m_alert != nullptr; }
    // The open alert window; nullptr when none is open.
    frmMessage *alertWindow() const { return m_alert; }

signals:
    // The open alert has been closed; none is open now.
    void lastAlertClosed();

private:
    void forget(frmMessage *window);

    frmMessage *m_alert = nullptr;
    DesktopNotifier *m_notifier = nullptr;
};

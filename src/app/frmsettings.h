#pragma once

#include <QDialog>

class NoticeBox;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class ReminderSettings;

// The settings dialog: the event sound on or off, the snooze time the alert starts with, and
// whether reminders missed while the program was not running are shown at start. OK stores
// the choices; Cancel and Esc leave them. A settings file that cannot be read or written is
// reported by one notice, after which the dialog works on the values in memory.
class frmSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmSettings(ReminderSettings &settings, NoticeBox *notices = nullptr, QWidget *parent = nullptr);

    void accept() override;

private:
    void reportProblem();

    ReminderSettings &m_settings;
    NoticeBox *m_notices;
    QCheckBox *chkSound;
    QLabel *lblSnooze;
    QComboBox *cboSnooze;
    QCheckBox *chkMissed;
    QDialogButtonBox *buttons;
};

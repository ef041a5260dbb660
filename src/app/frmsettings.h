#pragma once

#include "syncaccount.h"

#include <QDialog>
#include <QPointer>

class NoticeBox;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class ReminderSettings;
class SyncController;
class SyncService;

// The settings dialog: the event sound on or off, the snooze time the alert starts with,
// whether reminders missed while the program was not running are shown at start, and the
// calendar server the items sync with. OK stores the choices; Cancel and Esc leave them. A
// settings file that cannot be read or written is reported by one notice, after which the
// dialog works on the values in memory.
//
// The password goes to the keyring only, never back into the field: an empty field keeps the
// one stored. Where no keyring runs, OK says so and stores neither password nor account; the
// other choices are stored all the same.
class frmSettings : public QDialog
{
    Q_OBJECT

public:
    explicit frmSettings(ReminderSettings &settings, NoticeBox *notices = nullptr, QWidget *parent = nullptr,
                         SyncController *sync = nullptr);
    ~frmSettings() override;

    void accept() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool event(QEvent *event) override;

private:
    // As large as the choices need, as far as the screen has room; they scroll in the rest.
    // Once open, the dialog only grows, and stays on the screen.
    void fitToContents(bool growOnly);
    void reportProblem();
    void createServerGroup();
    void syncToggled(bool on);
    // Fills the calendar box from the server, with the typed user name and password.
    void findCalendars();
    void showSyncStatus();
    // The account the fields describe.
    SyncAccount typedAccount() const;
    // OK, once the password is in the keyring (or none was typed).
    void storeAccount();
    void setBusy(bool busy);
    // The sync module, loaded when first needed; nothing, with why in lblFind, where it cannot be.
    SyncService *syncService();

    ReminderSettings &m_settings;
    NoticeBox *m_notices;
    QPointer<SyncController> m_sync;
    SyncAccount m_account; // as stored when the dialog opened
    QString m_storedPassword; // from the keyring, for "Find calendars" with an empty field
    QPointer<QObject> m_finding; // the calendar search under way
    bool m_storing = false;

    QScrollArea *scrChoices = nullptr;
    QCheckBox *chkSound;
    QLabel *lblSnooze;
    QComboBox *cboSnooze;
    QCheckBox *chkMissed;
    QCheckBox *chkSync;
    QGroupBox *grpServer;
    QLabel *lblServer;
    QLineEdit *txtServer;
    QLabel *lblUser;
    QLineEdit *txtUser;
    QLabel *lblPassword;
    QLineEdit *txtPassword;
    QLabel *lblCalendar;
    QComboBox *cboCalendar;
    QPushButton *cmdFindCalendars;
    QLabel *lblFind;
    QPushButton *cmdSyncNow;
    QLabel *lblSyncStatus;
    QLabel *lblDeletions;
    QPushButton *cmdAcceptDeletions;
    QDialogButtonBox *buttons;
};

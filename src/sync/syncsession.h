#pragma once

#include "syncaccount.h"
#include "syncresult.h"

#include <QObject>
#include <QString>

class SyncPasswordStore;
class SyncRunThread;

// One sync of a data folder with the account's calendar: the password from the keyring on the
// caller's thread, then the run on a thread of its own (SyncRunThread). Deleting the session
// ends the run at its next step.
class SyncSession : public QObject
{
    Q_OBJECT

public:
    SyncSession(const QString &dataDirectory, const SyncAccount &account, QObject *parent = nullptr);
    ~SyncSession() override;

    void setAcceptDeletions(bool accept) { m_acceptDeletions = accept; }
    // Starts; finished() follows once, also when it could not start.
    void start();

signals:
    void finished(const SyncResult &result);

private:
    void passwordRead(const QString &error, const QString &password);
    void fail(const QString &error);

    QString m_dataDirectory;
    SyncAccount m_account;
    SyncPasswordStore *m_passwords = nullptr;
    SyncRunThread *m_run = nullptr;
    bool m_started = false;
    bool m_acceptDeletions = false;
};

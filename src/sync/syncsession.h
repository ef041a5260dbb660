#pragma once

#include "syncaccount.h"
#include "syncrun.h"

#include <QObject>
#include <QString>

#include <memory>

class CalDavClient;
class EventMapping;
class SyncPasswordStore;

// One sync of a data folder with the account's calendar: the password from the keyring, then a
// SyncRun over a CalDavClient with the program's iCalendar mapping.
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
    CalDavClient *m_client = nullptr;
    std::unique_ptr<EventMapping> m_mapping;
    SyncRun *m_run = nullptr;
    bool m_started = false;
    bool m_acceptDeletions = false;
};

#pragma once

#include "caldavcalendar.h"
#include "syncaccount.h"
#include "syncresult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

// What the sync module does for the program: everything that needs the network or the keyring.
// The program links only this interface and loads the module (SyncModule) when sync is used, so
// that a start with sync off loads neither the network library nor the keyring's.
//
// Every call answers through its callback once, later, on the caller's thread. What a call makes
// belongs to owner: once owner is gone, no answer comes.
class SyncService
{
public:
    using Finished = std::function<void(const SyncResult &result)>;
    using CalendarsFound = std::function<void(const QString &error, const QList<CalDavCalendar> &calendars)>;
    using PasswordRead = std::function<void(const QString &error, const QString &password)>;
    using PasswordWritten = std::function<void(const QString &error)>;

    virtual ~SyncService() = default;

    // One sync of the data folder with the account's calendar (SyncSession). acceptDeletions:
    // the user confirmed that what the server no longer lists was deleted there (SyncRun).
    virtual void startSession(const QString &dataDirectory, const SyncAccount &account, bool acceptDeletions,
                              QObject *owner, Finished done) = 0;
    // The user's calendars at that address. Deleting the object returned ends the search
    // without an answer.
    virtual QObject *findCalendars(const QUrl &server, const QString &user, const QString &password,
                                   QObject *owner, CalendarsFound done) = 0;
    // The account's password in the keyring (SyncPasswordStore).
    virtual void readPassword(const SyncAccount &account, QObject *owner, PasswordRead done) = 0;
    virtual void writePassword(const SyncAccount &account, const QString &password, QObject *owner,
                               PasswordWritten done) = 0;
};

#define SyncService_iid "org.qxvantle.SyncService/2"
Q_DECLARE_INTERFACE(SyncService, SyncService_iid)

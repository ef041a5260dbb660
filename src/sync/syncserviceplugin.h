/*
 * Makes the sync calls available as a Qt plugin: the IID in the metadata and Q_INTERFACES let a
 * loader cast the module's root object to SyncService without linking to this class. QObject
 * stands first among the bases because moc requires it.
 */
#pragma once

#include "syncservice.h"

#include <QObject>

// The sync module's side of SyncService, over SyncSession, CalDavClient and SyncPasswordStore.
class SyncServicePlugin : public QObject, public SyncService
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID SyncService_iid)
    Q_INTERFACES(SyncService)

public:
    void startSession(const QString &dataDirectory, const SyncAccount &account, bool acceptDeletions,
                      QObject *owner, Finished done) override;
    QObject *findCalendars(const QUrl &server, const QString &user, const QString &password, QObject *owner,
                           CalendarsFound done) override;
    void readPassword(const SyncAccount &account, QObject *owner, PasswordRead done) override;
    void writePassword(const SyncAccount &account, const QString &password, QObject *owner,
                       PasswordWritten done) override;
};

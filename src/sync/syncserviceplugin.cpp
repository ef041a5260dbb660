/*
 * Turns each of the four calls into one helper object parented to owner, which does the work and
 * reports through the caller's callback. The helper schedules its own deletion as it answers, so
 * the module keeps no state between calls.
 */
#include "syncserviceplugin.h"

#include "caldavclient.h"
#include "syncpasswordstore.h"
#include "syncsession.h"

void SyncServicePlugin::startSession(const QString &dataDirectory, const SyncAccount &account,
                                     bool acceptDeletions, QObject *owner, Finished done)
{
    auto *session = new SyncSession(dataDirectory, account, owner);
    session->setAcceptDeletions(acceptDeletions);
    connect(session, &SyncSession::finished, session, [session, done](const SyncResult &result) {
        // deleteLater, not delete, because the session is still emitting finished() here.
        // Scheduling it before done leaves no use of session after the callback, which could
        // delete owner and the session with it.
        session->deleteLater();
        done(result);
    });
    session->start();
}

QObject *SyncServicePlugin::findCalendars(const QUrl &server, const QString &user, const QString &password,
                                          QObject *owner, CalendarsFound done)
{
    auto *client = new CalDavClient(owner);
    client->setCredentials(user, password);
    client->discover(server, [client, done](const CalDavError &error, const QList<CalDavCalendar> &calendars) {
        client->deleteLater();
        done(error.failed() ? error.message : QString(), calendars);
    });
    // The pointer goes stale soon after the answer, when the event loop deletes the client; a
    // caller that keeps it must track that.
    return client;
}

void SyncServicePlugin::readPassword(const SyncAccount &account, QObject *owner, PasswordRead done)
{
    auto *store = new SyncPasswordStore(owner);
    store->read(account, [store, done](const QString &error, const QString &password) {
        store->deleteLater();
        done(error, password);
    });
}

void SyncServicePlugin::writePassword(const SyncAccount &account, const QString &password, QObject *owner,
                                      PasswordWritten done)
{
    auto *store = new SyncPasswordStore(owner);
    store->write(account, password, [store, done](const QString &error) {
        store->deleteLater();
        done(error);
    });
}

#pragma once

#include "caldavclient.h"
#include "syncdecision.h"
#include "syncresult.h"
#include "syncstate.h"

#include <QMap>
#include <QSet>
#include <QObject>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class EventMapping;
class SyncLock;

// One two-way sync of a data folder's items with one calendar. It reads the item files, asks the
// server only for what changed since the last run, compares both with the state of that run
// (SyncState, decideSync) and carries each change over. Local changes go through the item
// file procedures, each under the data folder's lock; server writes are conditional, and one
// refused because the event changed meanwhile is fetched and decided again.
//
// A run that fails half-way (no network, server gone, wrong password) keeps what it finished,
// loses nothing on either side, and leaves the sync token as it was, so the next run sees again
// everything it did not finish. The state is written after each change here and each write to
// the server, so that a run cut short anywhere (the program ended) resumes without doubling. One run at a time per data folder (SyncLock).
class SyncRun : public QObject
{
    Q_OBJECT

public:
    SyncRun(const QString &dataDirectory, const QUrl &calendar, CalDavClient *client,
            const EventMapping *mapping, QObject *parent = nullptr);
    ~SyncRun() override;

    // Off by default: a run whose server listing would delete most of the items the last sync
    // knew there (or all of them) stops before it changes anything, and says so. On: the user
    // has confirmed that they were deleted on the server.
    void setAcceptDeletions(bool accept);

    // Starts; finished() follows once, also for a run that could not start.
    void start();

signals:
    // After each write to either side: how many of the planned ones are done.
    void progressed(int done, int total);
    void finished(const SyncResult &result);

private:
    void listed(const CalDavListing &listing);
    void fetched(const QList<CalDavResource> &resources);
    void plan();
    void next();
    void carryOut(const QString &path);
    void written(const QString &path);
    bool keepState(); // saves the state now; false (and the run stopped) where it cannot
    void refetch(const QString &path);
    void stop(const QString &error);
    void finish();
    void relist();

    RemoteEvent remoteOf(const QByteArray &etag, const QByteArray &data, QString *uid) const;
    QString newPath(QString *uid) const;
    QString seriesPath(const SyncItem &item, QString *uid) const; // the event of a repeating item's UID
    bool addLocal(const SyncItem &item);
    bool removeLocal(const SyncItem &item);

    QString m_dataDirectory;
    QUrl m_calendar;
    CalDavClient *m_client;
    const EventMapping *m_mapping;
    std::unique_ptr<SyncLock> m_lock;

    SyncState m_state;
    QString m_newToken;
    QMap<QString, RemoteEvent> m_remote;       // the server now, by path
    QMap<QString, QString> m_remoteUids;       // UIDs of events fetched in this run
    QMap<QString, SyncItem> m_local;           // local items linked to a path
    QStringList m_queue;
    QMap<QString, int> m_attempts;             // decisions per path, against a server that keeps changing
    QStringList m_toFetch;
    QStringList m_fetching;                    // the paths of the multiget under way
    QSet<QString> m_unknown;                   // listed, but not read this time: nothing decided on them
    bool m_acceptDeletions = false;
    bool m_listingComplete = true;
    QSet<QString> m_written;                   // paths this run wrote on the server
    bool m_relisted = false;
    int m_total = 0;
    int m_done = 0;
    QString m_localError;                      // a local change that failed; the run goes on
    SyncResult m_result;
};

#pragma once

#include "syncaccount.h"
#include "syncresult.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class SyncSchedule;

// The running program's sync with its calendar server: while an account is set (SyncAccount in
// the settings file), a sync at start, shortly after the items change, at the schedule's
// interval and on "Sync now", each one run at a time and none of them waited for. While no
// account is set it does nothing at all: no timer, no network.
//
// Local files a run changes reach the window and the scheduler the way any other program's
// changes do: through the data folder's watcher.
class SyncController : public QObject
{
    Q_OBJECT

public:
    // Starts one sync; calls done once when it ended, also when it could not start. Whatever
    // it makes belongs to owner, so that it ends with the controller. acceptDeletions: the user
    // confirmed the deletions the last run held back.
    using RunStarter = std::function<void(const QString &dataDirectory, const SyncAccount &account, bool acceptDeletions,
                                          QObject *owner, std::function<void(const SyncResult &)> done)>;

    // Runs a SyncSession (keyring, CalDAV, the iCalendar mapping) in the sync module, loaded at
    // the first run; where it cannot be loaded, each run fails with the reason.
    SyncController(const QString &dataDirectory, const QString &settingsFile, QObject *parent = nullptr);
    SyncController(const QString &dataDirectory, const QString &settingsFile, RunStarter starter,
                   QObject *parent = nullptr);
    ~SyncController() override;

    // Reads the account; with one, the first sync is due at once.
    void start();
    // The account in the settings file was stored or cleared: follows it, with a sync at once
    // when one is set.
    void accountChanged();

    bool isOn() const { return m_account.isSet(); }
    const SyncAccount &account() const { return m_account; }
    bool isRunning() const { return m_running; }
    // "Last synced 10:42", why the last sync failed, "Syncing..." during one; empty while off.
    QString status() const { return m_status; }
    // Events of the last sync that stay on the server only, each once with why.
    QStringList unheld() const { return m_unheld; }
    // Items the last sync would have deleted here and held back for the user; 0 when none.
    int deletionsHeld() const { return m_deletionsHeld; }
    // How long until the next sync; none during one or while off.
    std::optional<std::chrono::milliseconds> nextIn() const;

public slots:
    // The items were changed, here or by anything else: the change goes up a moment later.
    void itemsChanged();
    void syncNow();
    // The user confirmed the deletions held back: one sync now that carries them out, as
    // "sync --accept-deletions" does. Nothing while none are held.
    void acceptDeletions();

signals:
    void statusChanged(const QString &status);
    // Sync was turned on or off.
    void availabilityChanged(bool on);

private:
    void follow(const SyncAccount &account);
    void runDue();
    void runEnded(const SyncResult &result);
    void setStatus(const QString &status);

    QString m_dataDirectory;
    QString m_settingsFile;
    RunStarter m_starter;
    SyncAccount m_account;
    std::unique_ptr<SyncSchedule> m_schedule; // only while on
    bool m_running = false;
    // A run started before sync was turned off or the account changed tells nothing.
    int m_generation = 0;
    QString m_status;
    QStringList m_unheld;
    int m_deletionsHeld = 0;
    bool m_acceptNext = false; // the next run carries out the deletions held back
};

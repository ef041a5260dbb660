#pragma once

#include "syncresult.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>

class CalDavClient;
class QThread;

// A SyncRun on a thread of its own, with a CalDavClient (and so a network access manager) of
// its own and the program's iCalendar mapping: the parse of a long listing, the mapping of
// thousands of events and the item files' reads and writes hold up nothing on the caller's
// thread, where the reminders' timer runs. The run takes the data folder's sync lock and
// writes its state after each step exactly as on any thread; item files are changed under the
// folder's own lock, which the dialogs take too.
//
// finished() comes once, on the caller's thread. Deleting this object before then ends the
// run at its next step and waits for that step: what the run finished is in its state.
class SyncRunThread : public QObject
{
    Q_OBJECT

public:
    SyncRunThread(const QString &dataDirectory, const QUrl &calendar, QObject *parent = nullptr);
    ~SyncRunThread() override;

    void setCredentials(const QString &user, const QString &password);
    void setAcceptDeletions(bool accept) { m_acceptDeletions = accept; }
    // Called on the run's thread with its client before the run starts (timeouts, extra CAs).
    void setClientSetup(std::function<void(CalDavClient &)> setup) { m_clientSetup = std::move(setup); }

    void start();

signals:
    void progressed(int done, int total);
    void finished(const SyncResult &result);

private:
    void runFinished(const SyncResult &result);

    QString m_dataDirectory;
    QUrl m_calendar;
    QString m_user;
    QString m_password;
    bool m_acceptDeletions = false;
    std::function<void(CalDavClient &)> m_clientSetup;
    QThread *m_thread = nullptr;
};

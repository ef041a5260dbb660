/*
 * Runs one sync in two steps: the password is read from the keyring, then folder, calendar and
 * credentials go to a run thread whose finished() is passed on as the session's own. A failure
 * before the thread starts comes out through the same signal.
 */
#include "syncsession.h"

#include "syncpasswordstore.h"
#include "syncrunthread.h"

#include <QTimer>

SyncSession::SyncSession(const QString &dataDirectory, const SyncAccount &account, QObject *parent)
    : QObject(parent), m_dataDirectory(dataDirectory), m_account(account)
{
}

SyncSession::~SyncSession() = default;

void SyncSession::start()
{
    if (m_started)
        return;
    // Not reset, even after a failure, so a session is good for one sync.
    m_started = true;
    if (!m_account.isSet()) {
        fail(tr("No calendar is set up for sync"));
        return;
    }
    m_passwords = new SyncPasswordStore(this);
    m_passwords->read(m_account, [this](const QString &error, const QString &password) {
        passwordRead(error, password);
    });
}

void SyncSession::passwordRead(const QString &error, const QString &password)
{
    if (!error.isEmpty()) {
        fail(error);
        return;
    }
    if (password.isEmpty()) {
        fail(tr("No password for %1@%2 in the keyring").arg(m_account.user, m_account.server.host()));
        return;
    }
    m_run = new SyncRunThread(m_dataDirectory, m_account.calendar, this);
    m_run->setCredentials(m_account.user, password);
    m_run->setAcceptDeletions(m_acceptDeletions);
    connect(m_run, &SyncRunThread::finished, this, &SyncSession::finished);
    m_run->start();
}

void SyncSession::fail(const QString &error)
{
    // Sent from the event loop, so that start() returns before finished() comes. With this as
    // context, a session deleted first sends nothing.
    QTimer::singleShot(0, this, [this, error] {
        SyncResult result;
        result.error = error;
        result.finished = QDateTime::currentDateTime();
        emit finished(result);
    });
}

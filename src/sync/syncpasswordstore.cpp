/*
 * Reads, writes and removes an account's password through asynchronous keyring jobs. Each call
 * builds its job with the same helper, so all three agree on service name and key, then connects
 * the callback before starting the job. An empty error string means success.
 */
#include "syncpasswordstore.h"

#include "appinfo.h"

#include <qt6keychain/keychain.h>

namespace {

// The whole server URL is part of the key, so one user on two ports of a host has two entries.
// Changing this format would orphan the passwords already stored.
QString keyOf(const SyncAccount &account)
{
    return account.user + u'@' + account.server.toString();
}

QString accountName(const SyncAccount &account)
{
    return account.user + u'@' + account.server.host();
}

template<typename JobType>
JobType *newJob(QObject *parent, const SyncAccount &account)
{
    auto *job = new JobType(AppInfo::ProgramName, parent);
    // The job deletes itself after it finishes, so the callbacks take what they need from it at
    // once and keep no pointer.
    job->setAutoDelete(true);
    // Some builds would otherwise keep the password in a plain file when no keyring answers.
    job->setInsecureFallback(false);
    job->setKey(keyOf(account));
    return job;
}

QString keyringError(const QKeychain::Job *job)
{
    // These errors concern the keyring itself, so the message says so first; others carry the
    // library's text alone.
    switch (job->error()) {
    case QKeychain::NoBackendAvailable:
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
    case QKeychain::OtherError:
        return QObject::tr("No keyring is available: %1").arg(job->errorString());
    default:
        return job->errorString();
    }
}

} // namespace

SyncPasswordStore::SyncPasswordStore(QObject *parent)
    : QObject(parent)
{
}

void SyncPasswordStore::read(const SyncAccount &account, ReadDone done)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(this, account);
    // The account and the callback are captured by value because the answer comes after this call
    // has returned. With the store as context, destroying it first means the callback does not
    // run.
    connect(job, &QKeychain::Job::finished, this, [account, done](QKeychain::Job *finishedJob) {
        auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(finishedJob);
        if (readJob->error() == QKeychain::EntryNotFound)
            done(tr("No password for %1 in the keyring").arg(accountName(account)), {});
        else if (readJob->error() != QKeychain::NoError)
            done(keyringError(readJob), {});
        else
            done({}, readJob->textData());
    });
    job->start();
}

void SyncPasswordStore::write(const SyncAccount &account, const QString &password, WriteDone done)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(this, account);
    job->setTextData(password);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *finishedJob) {
        done(finishedJob->error() == QKeychain::NoError ? QString() : keyringError(finishedJob));
    });
    job->start();
}

void SyncPasswordStore::remove(const SyncAccount &account, WriteDone done)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(this, account);
    connect(job, &QKeychain::Job::finished, this, [done](QKeychain::Job *finishedJob) {
        // An entry that was not there counts as removed, so removing twice is no error.
        const bool gone = finishedJob->error() == QKeychain::NoError || finishedJob->error() == QKeychain::EntryNotFound;
        done(gone ? QString() : keyringError(finishedJob));
    });
    job->start();
}

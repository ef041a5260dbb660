#include "syncpasswordstore.h"

#include "appinfo.h"

#include <qt6keychain/keychain.h>

#include <QLibrary>

namespace {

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
    job->setAutoDelete(true);
    // Some builds would otherwise keep the password in a plain file when no keyring answers.
    job->setInsecureFallback(false);
    job->setKey(keyOf(account));
    return job;
}

QString keyringError(const QKeychain::Job *job)
{
    switch (job->error()) {
    case QKeychain::AccessDeniedByUser:
    case QKeychain::AccessDenied:
        return QObject::tr("The keyring refused access: %1").arg(job->errorString());
    // No keyring on the session bus comes as OtherError, with the bus's words for it.
    case QKeychain::NoBackendAvailable:
    case QKeychain::OtherError:
        return QObject::tr("No keyring is available: %1").arg(job->errorString());
    default:
        return job->errorString();
    }
}

// Drops libsecret's cached connection to the keyring (the keychain library loads libsecret by
// itself, so it is reached the same way). False where there is none to drop.
bool forgetKeyringSession()
{
    using Disconnect = void (*)();
    const auto disconnect = reinterpret_cast<Disconnect>(QLibrary::resolve(QStringLiteral("secret-1"), 0, "secret_service_disconnect"));
    if (!disconnect)
        return false;
    disconnect();
    return true;
}

} // namespace

SyncPasswordStore::SyncPasswordStore(QObject *parent)
    : QObject(parent)
{
}

void SyncPasswordStore::read(const SyncAccount &account, ReadDone done)
{
    read(account, done, true);
}

void SyncPasswordStore::write(const SyncAccount &account, const QString &password, WriteDone done)
{
    write(account, password, done, true);
}

void SyncPasswordStore::remove(const SyncAccount &account, WriteDone done)
{
    remove(account, done, true);
}

void SyncPasswordStore::read(const SyncAccount &account, const ReadDone &done, bool mayRetry)
{
    auto *job = newJob<QKeychain::ReadPasswordJob>(this, account);
    run(job, [account, done](QKeychain::Job *finishedJob) {
        auto *readJob = static_cast<QKeychain::ReadPasswordJob *>(finishedJob);
        if (readJob->error() == QKeychain::EntryNotFound)
            done(tr("No password for %1 in the keyring").arg(accountName(account)), {});
        else if (readJob->error() != QKeychain::NoError)
            done(keyringError(readJob), {});
        else
            done({}, readJob->textData());
    }, mayRetry ? std::function<void()>([this, account, done] { read(account, done, false); }) : nullptr);
}

void SyncPasswordStore::write(const SyncAccount &account, const QString &password, const WriteDone &done, bool mayRetry)
{
    auto *job = newJob<QKeychain::WritePasswordJob>(this, account);
    job->setTextData(password);
    run(job, [done](QKeychain::Job *finishedJob) {
        done(finishedJob->error() == QKeychain::NoError ? QString() : keyringError(finishedJob));
    }, mayRetry ? std::function<void()>([this, account, password, done] { write(account, password, done, false); }) : nullptr);
}

void SyncPasswordStore::remove(const SyncAccount &account, const WriteDone &done, bool mayRetry)
{
    auto *job = newJob<QKeychain::DeletePasswordJob>(this, account);
    run(job, [done](QKeychain::Job *finishedJob) {
        const bool gone = finishedJob->error() == QKeychain::NoError || finishedJob->error() == QKeychain::EntryNotFound;
        done(gone ? QString() : keyringError(finishedJob));
    }, mayRetry ? std::function<void()>([this, account, done] { remove(account, done, false); }) : nullptr);
}

void SyncPasswordStore::run(QKeychain::Job *job, std::function<void(QKeychain::Job *)> finish,
                            std::function<void()> again)
{
    connect(job, &QKeychain::Job::finished, this, [this, finish, again](QKeychain::Job *finishedJob) {
        // libsecret keeps its session with the keyring for the life of the process: after the
        // keyring restarts, every call fails on that session until it is dropped.
        const bool failed = finishedJob->error() != QKeychain::NoError && finishedJob->error() != QKeychain::EntryNotFound;
        if (failed && again && forgetKeyringSession()) {
            again();
            return;
        }
        finish(finishedJob);
    });
    job->start();
}

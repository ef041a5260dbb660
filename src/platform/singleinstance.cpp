#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

const QByteArray OpenRequest = "open\n";
const QByteArray Accepted = "ok\n";
constexpr int ConnectMs = 500;
constexpr int AnswerMs = 3000;

} // namespace

QString SingleInstance::keyFor(const QString &canonicalDataDirectory)
{
    const QByteArray folder =
        QCryptographicHash::hash(QFile::encodeName(canonicalDataDirectory), QCryptographicHash::Sha256).toHex();
    return QStringLiteral("qx-vantle-%1-%2").arg(::getuid()).arg(QString::fromLatin1(folder.left(24)));
}

QString SingleInstance::runtimeDirectory()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SingleInstance::SingleInstance(const QString &folder, const QString &key, QObject *parent)
    : QObject(parent)
    , m_socketPath(folder + u'/' + key + QStringLiteral(".socket"))
    , m_lock(folder + u'/' + key + QStringLiteral(".lock"))
{
    // A lock is stale only when its process is gone, never by age: a copy may run for months.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

SingleInstance::~SingleInstance()
{
    m_server.close();
    if (m_lock.isLocked())
        m_lock.unlock();
}

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds patience)
{
    const QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Outcome::Running;
        }
        if (m_lock.error() == QLockFile::PermissionError || m_lock.error() == QLockFile::UnknownError) {
            m_error = tr("cannot create the lock file %1").arg(QDir::toNativeSeparators(m_lock.fileName()));
            return Outcome::Failed;
        }
        if (handOver())
            return Outcome::HandedOver;
        if (deadline.hasExpired()) {
            m_error = tr("another copy runs for this data folder but does not answer");
            return Outcome::Failed;
        }
        // The holder may have taken the lock a moment ago and not listen yet.
        QThread::msleep(50);
    }
}

void SingleInstance::listen()
{
    // Only the lock's holder gets here, so a socket left by a copy that died is ours to remove.
    QLocalServer::removeServer(m_socketPath);
    // Without the socket this copy still runs and still holds the lock: later starts cannot
    // hand over, but they cannot run a second copy either.
    if (!m_server.listen(m_socketPath)) {
        m_error = tr("later starts cannot reach this copy: %1: %2")
                      .arg(QDir::toNativeSeparators(m_socketPath), m_server.errorString());
    }
}

bool SingleInstance::handOver()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(ConnectMs))
        return false;
    socket.write(OpenRequest);
    if (!socket.waitForBytesWritten(AnswerMs))
        return false;
    QByteArray answer;
    QDeadlineTimer deadline(AnswerMs);
    while (!answer.endsWith('\n') && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.read(Accepted.size() - answer.size());
    return answer == Accepted;
}

void SingleInstance::serve()
{
    while (QLocalSocket *socket = m_server.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A request is one short line; anything longer or different is dropped unread.
            if (!socket->canReadLine()) {
                if (socket->bytesAvailable() > OpenRequest.size())
                    socket->abort();
                return;
            }
            const QByteArray line = socket->readLine(OpenRequest.size() + 1);
            if (line != OpenRequest) {
                socket->abort();
                return;
            }
            socket->write(Accepted);
            socket->flush();
            socket->disconnectFromServer();
            emit activationRequested();
        });
    }
}

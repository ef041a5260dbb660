#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace {

const QString LockName = QStringLiteral("Running.lock");
const QString SocketName = QStringLiteral("Running.socket");
const QByteArray OpenRequest = "open\n";
const QByteArray Accepted = "ok\n";
constexpr int ConnectMs = 500;
// A holder still starting answers within seconds; one that keeps the connection open this long
// without a word is hung, and waiting on would leave this start hanging with it.
constexpr std::chrono::seconds HungHolder{60};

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

SingleInstance::SingleInstance(const QString &canonicalDataDirectory, const QString &runtimeDirectory,
                               QObject *parent)
    : QObject(parent)
    , m_dataSocketPath(canonicalDataDirectory + u'/' + SocketName)
    , m_lock(canonicalDataDirectory + u'/' + LockName)
{
    if (!runtimeDirectory.isEmpty())
        m_runtimeSocketPath = runtimeDirectory + u'/' + keyFor(canonicalDataDirectory) + QStringLiteral(".socket");
    // A lock is stale only when its process is gone, never by age: a copy may run for months.
    // A lock taken on another host is never stale, since its process cannot be seen from here.
    m_lock.setStaleLockTime(0);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::serve);
}

SingleInstance::~SingleInstance()
{
    release();
}

QStringList SingleInstance::socketPaths() const
{
    QStringList paths{m_dataSocketPath};
    if (!m_runtimeSocketPath.isEmpty())
        paths << m_runtimeSocketPath;
    return paths;
}

SingleInstance::Outcome SingleInstance::start(std::chrono::milliseconds patience)
{
    QDeadlineTimer deadline(patience);
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Outcome::Running;
        }
        if (m_lock.error() == QLockFile::PermissionError || m_lock.error() == QLockFile::UnknownError) {
            m_error = tr("cannot create the lock file %1").arg(QDir::toNativeSeparators(m_lock.fileName()));
            return Outcome::Failed;
        }
        bool closed = false;
        for (const QString &path : socketPaths()) {
            const Reply reply = handOver(path);
            if (reply == Reply::Accepted)
                return Outcome::HandedOver;
            if (reply == Reply::Silent) {
                m_error = tr("another copy runs for this data folder (%1) but does not answer")
                              .arg(holderDescription());
                return Outcome::Failed;
            }
            if (reply == Reply::Closed) {
                closed = true;
                break;
            }
        }
        if (closed) {
            // The holder let go of the request: it is ending or gone, and the lock is free or
            // about to be. Take it, or ask whoever holds it then.
            deadline = QDeadlineTimer(patience);
            continue;
        }
        if (deadline.hasExpired()) {
            m_error = tr("another copy runs for this data folder (%1) but cannot be reached; "
                         "if it has ended, remove %2")
                          .arg(holderDescription(), QDir::toNativeSeparators(m_lock.fileName()));
            return Outcome::Failed;
        }
        // The holder may have taken the lock a moment ago and not listen yet.
        QThread::msleep(50);
    }
}

QString SingleInstance::holderDescription() const
{
    qint64 pid = 0;
    QString host;
    QString name;
    if (!m_lock.getLockInfo(&pid, &host, &name))
        return tr("unknown process");
    return host.isEmpty() ? tr("process %1").arg(pid) : tr("process %1 on %2").arg(pid).arg(host);
}

void SingleInstance::listen()
{
    QStringList failures;
    for (const QString &path : socketPaths()) {
        // Only the lock's holder gets here, so a socket left by a copy that died is ours to remove.
        QLocalServer::removeServer(path);
        if (m_server.listen(path))
            return;
        failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), m_server.errorString());
    }
    if (m_runtimeSocketPath.isEmpty())
        failures << tr("there is no runtime folder");
    // Without a socket this copy still runs and still holds the lock: later starts cannot hand
    // over, but they cannot run a second copy either.
    m_error = tr("later starts cannot reach this copy: %1").arg(failures.join(QStringLiteral("; ")));
}

SingleInstance::Reply SingleInstance::handOver(const QString &socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (!socket.waitForConnected(ConnectMs))
        return Reply::Unreachable;
    socket.write(OpenRequest);
    socket.flush();
    // A holder that is still starting answers once its event loop runs. Until then the request
    // waits in its queue; asking again would only queue another one. The connection stays open
    // as long as the holder lives, so it is the holder's end that ends the wait, unless it hangs.
    const QDeadlineTimer hung(HungHolder);
    QByteArray answer;
    while (answer.size() < Accepted.size() && socket.waitForReadyRead(int(hung.remainingTime())))
        answer += socket.read(Accepted.size() - answer.size());
    if (answer == Accepted)
        return Reply::Accepted;
    return hung.hasExpired() && socket.state() == QLocalSocket::ConnectedState ? Reply::Silent : Reply::Closed;
}

void SingleInstance::serve()
{
    if (m_serving)
        return;
    m_serving = true;
    // Starts that queued up while this copy was busy are taken in one go, with the requests they
    // have already sent, so that they open the window once.
    do {
        while (QLocalSocket *socket = m_server.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
            socket->waitForReadyRead(0);
        }
    } while (m_server.waitForNewConnection(0));
    m_serving = false;
}

void SingleInstance::answer(QLocalSocket *socket)
{
    // A request is one short line; anything longer or different is dropped unread. A copy that
    // is ending answers nothing, so that the asker runs a copy of its own.
    if (!m_server.isListening()) {
        socket->abort();
        return;
    }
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
    if (!m_activationQueued) {
        m_activationQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_activationQueued = false;
                emit activationRequested();
            },
            Qt::QueuedConnection);
    }
}

void SingleInstance::release()
{
    // The server goes first: a start that finds the lock free must not find this copy listening.
    // Requests already taken in are dropped, so their starts try again and find the lock free.
    if (m_server.isListening()) {
        for (QLocalSocket *socket : m_server.findChildren<QLocalSocket *>())
            socket->abort();
        m_server.close();
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

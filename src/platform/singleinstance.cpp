#include "singleinstance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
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

QString systemError(int cause)
{
    return QString::fromLocal8Bit(std::strerror(cause));
}

// The socket address of path; false when the path does not fit one.
bool socketAddress(const QString &path, sockaddr_un *address)
{
    const QByteArray name = QFile::encodeName(path);
    *address = {};
    address->sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, name.constData(), size_t(name.size()));
    return true;
}

int newSocket()
{
    return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
}

// Waits up to timeout for events on socket; false on timeout or error.
bool waitFor(int socket, short events, std::chrono::milliseconds timeout)
{
    pollfd entry{socket, events, 0};
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        const int ready = ::poll(&entry, 1, int(deadline.remainingTime()));
        if (ready > 0)
            return true;
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool sendAll(int socket, const QByteArray &bytes)
{
    for (qsizetype sent = 0; sent < bytes.size();) {
        const ssize_t n = ::send(socket, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
        if (n > 0)
            sent += n;
        else if (n < 0 && errno == EAGAIN && waitFor(socket, POLLOUT, std::chrono::milliseconds(ConnectMs)))
            continue;
        else if (n < 0 && errno == EINTR)
            continue;
        else
            return false;
    }
    return true;
}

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
        QString error;
        if (listenOn(path, &error))
            return;
        failures << QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), error);
    }
    if (m_runtimeSocketPath.isEmpty())
        failures << tr("there is no runtime folder");
    // Without a socket this copy still runs and still holds the lock: later starts cannot hand
    // over, but they cannot run a second copy either.
    m_error = tr("later starts cannot reach this copy: %1").arg(failures.join(QStringLiteral("; ")));
}

bool SingleInstance::listenOn(const QString &path, QString *error)
{
    sockaddr_un address;
    if (!socketAddress(path, &address)) {
        *error = tr("the path is too long for a socket");
        return false;
    }
    // The socket is made in a folder of the user's alone and moved into place once only the user
    // may connect to it, so that nobody else reaches it even for a moment. The folder's name is
    // short: the path inside it must fit a socket address wherever the final one does.
    QByteArray folder = QFile::encodeName(QFileInfo(path).path()) + "/.XXXXXX";
    if (!::mkdtemp(folder.data())) {
        *error = systemError(errno);
        return false;
    }
    const QString inside = QFile::decodeName(folder) + QStringLiteral("/s");
    sockaddr_un insideAddress;
    const int listener = newSocket();
    bool listening = listener >= 0 && socketAddress(inside, &insideAddress);
    listening = listening && ::bind(listener, reinterpret_cast<sockaddr *>(&insideAddress), sizeof insideAddress) == 0
                && ::listen(listener, SOMAXCONN) == 0 && ::chmod(insideAddress.sun_path, S_IRWXU) == 0;
    // Only the lock's holder gets here, so a socket left by a copy that died is ours to replace.
    listening = listening && ::rename(insideAddress.sun_path, address.sun_path) == 0;
    const int cause = errno;
    if (!listening)
        ::unlink(insideAddress.sun_path);
    ::rmdir(folder.constData());
    if (!listening) {
        if (listener >= 0)
            ::close(listener);
        *error = systemError(cause);
        return false;
    }
    m_listener = listener;
    m_serverPath = path;
    m_listenerNotifier = new QSocketNotifier(listener, QSocketNotifier::Read, this);
    connect(m_listenerNotifier, &QSocketNotifier::activated, this, &SingleInstance::serve);
    return true;
}

SingleInstance::Reply SingleInstance::handOver(const QString &socketPath)
{
    sockaddr_un address;
    if (!socketAddress(socketPath, &address))
        return Reply::Unreachable;
    const int socket = newSocket();
    if (socket < 0)
        return Reply::Unreachable;
    const auto closeSocket = qScopeGuard([socket] { ::close(socket); });
    // A holder whose queue of connections is full takes one in as soon as its event loop runs.
    const QDeadlineTimer connecting{std::chrono::milliseconds(ConnectMs)};
    for (;;) {
        if (::connect(socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
        if (errno == EINTR)
            continue;
        if (errno == EINPROGRESS) {
            int failure = 0;
            socklen_t length = sizeof failure;
            if (!waitFor(socket, POLLOUT, std::chrono::milliseconds(connecting.remainingTime()))
                || ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &failure, &length) != 0 || failure != 0)
                return Reply::Unreachable;
            break;
        }
        if (errno != EAGAIN || connecting.hasExpired())
            return Reply::Unreachable;
        QThread::msleep(10);
    }
    if (!sendAll(socket, OpenRequest))
        return Reply::Closed;
    // A holder that is still starting answers once its event loop runs. Until then the request
    // waits in its queue; asking again would only queue another one. The connection stays open
    // as long as the holder lives, so it is the holder's end that ends the wait, unless it hangs.
    const QDeadlineTimer hung(HungHolder);
    QByteArray answer;
    bool closed = false;
    while (answer.size() < Accepted.size()) {
        if (!waitFor(socket, POLLIN, std::chrono::milliseconds(hung.remainingTime()))) {
            closed = !hung.hasExpired();
            break;
        }
        char bytes[8];
        const ssize_t n = ::recv(socket, bytes, size_t(Accepted.size() - answer.size()), 0);
        if (n > 0) {
            answer.append(bytes, n);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            closed = true;
            break;
        }
    }
    if (answer == Accepted)
        return Reply::Accepted;
    return hung.hasExpired() && !closed ? Reply::Silent : Reply::Closed;
}

void SingleInstance::serve()
{
    // Starts that queued up while this copy was busy are taken in one go, with the requests they
    // have already sent, so that they open the window once.
    for (;;) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            break;
        }
        Request &request = m_requests[socket];
        request.notifier = new QSocketNotifier(socket, QSocketNotifier::Read, this);
        connect(request.notifier, &QSocketNotifier::activated, this, [this, socket] { receive(socket); });
        receive(socket);
    }
}

void SingleInstance::receive(int socket)
{
    const auto found = m_requests.find(socket);
    if (found == m_requests.end())
        return;
    QByteArray &received = found->second.received;
    bool ended = false;
    for (;;) {
        char bytes[512];
        const ssize_t n = ::recv(socket, bytes, sizeof bytes, 0);
        if (n > 0) {
            received.append(bytes, n);
            // A request is one short line; anything longer or different is dropped unread.
            if (received.size() > OpenRequest.size())
                break;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        ended = n == 0 || errno != EAGAIN;
        break;
    }
    const qsizetype end = received.indexOf('\n');
    if (end < 0) {
        if (ended || received.size() > OpenRequest.size())
            drop(socket);
        return;
    }
    if (received.left(end + 1) != OpenRequest) {
        drop(socket);
        return;
    }
    sendAll(socket, Accepted);
    drop(socket);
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

void SingleInstance::drop(int socket)
{
    const auto found = m_requests.find(socket);
    if (found == m_requests.end())
        return;
    delete found->second.notifier;
    ::close(socket);
    m_requests.erase(found);
}

void SingleInstance::release()
{
    // The server goes first: a start that finds the lock free must not find this copy listening.
    // Requests already taken in are dropped, so their starts try again and find the lock free.
    if (m_listener >= 0) {
        while (!m_requests.empty())
            drop(m_requests.begin()->first);
        delete m_listenerNotifier;
        m_listenerNotifier = nullptr;
        ::close(m_listener);
        m_listener = -1;
        ::unlink(QFile::encodeName(m_serverPath).constData());
        m_serverPath.clear();
    }
    if (m_lock.isLocked())
        m_lock.unlock();
}

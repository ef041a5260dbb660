#pragma once

#include <QByteArray>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>

class QSocketNotifier;

// One running copy per user and data folder. The first start holds Running.lock in the data
// folder and listens on a local socket; a later start finds the lock taken, asks the holder over
// the socket to show itself, and ends.
//
// The lock lives in the data folder, not in the runtime folder, because the runtime folder
// depends on the environment a start inherits: two starts that see different runtime folders
// must still see one lock. The socket lies beside the lock (Running.socket) wherever its path
// fits a socket address, so that every start finds it the same way; only for a data folder with
// a long path does it go to the runtime folder.
//
// The socket is a plain Unix socket, not a Qt network class: the network library and the ones it
// loads would cost every start, including the one at each log-on, time and memory.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Running,    // this process is the one copy: go on starting (errorString tells when
                    // later starts cannot reach it)
        HandedOver, // the running copy took the request: end with success
        Failed      // another copy holds the lock but cannot be reached
    };

    // The name of the socket in the runtime folder for this user and data folder.
    static QString keyFor(const QString &canonicalDataDirectory);
    // The user's private runtime folder ($XDG_RUNTIME_DIR, else a private folder Qt makes);
    // empty when there is none.
    static QString runtimeDirectory();

    // runtimeDirectory may be empty or unusable: the socket then stays in the data folder or,
    // where it does not fit there either, this copy runs without one.
    SingleInstance(const QString &canonicalDataDirectory, const QString &runtimeDirectory,
                   QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or hands over to its holder. A holder that has taken the lock but cannot be
    // reached is waited for up to patience. Once the request is sent, the answer is waited for
    // as long as the holder keeps the connection, however busy it is.
    Outcome start(std::chrono::milliseconds patience = std::chrono::seconds(10));
    QString errorString() const { return m_error; }

    // This copy is ending: it stops answering and gives up the lock, so that a start from now on
    // runs a copy of its own even while this process still waits for something (an open alert).
    void release();

    // Where this copy listens; empty when it does not.
    QString serverPath() const { return m_serverPath; }

signals:
    // Later starts asked this copy to open its main window. Starts that queued up while this
    // copy was busy ask once together.
    void activationRequested();

private:
    enum class Reply { Accepted, Closed, Unreachable, Silent };

    QStringList socketPaths() const;
    void listen();
    Reply handOver(const QString &socketPath);
    QString holderDescription() const;
    bool listenOn(const QString &path, QString *error);
    void serve();
    void receive(int socket);
    void drop(int socket);

    // A request taken in: its socket's watcher and what it has sent so far.
    struct Request
    {
        QSocketNotifier *notifier = nullptr;
        QByteArray received;
    };

    QString m_dataSocketPath;
    QString m_runtimeSocketPath;
    QLockFile m_lock;
    int m_listener = -1;
    QSocketNotifier *m_listenerNotifier = nullptr;
    QString m_serverPath;
    std::map<int, Request> m_requests;
    QString m_error;
    bool m_activationQueued = false;
};

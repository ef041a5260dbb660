#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

// One running copy per user and data folder. The first start holds a lock file and listens on a
// local socket, both in the user's private runtime folder; a later start finds the lock taken,
// asks the holder over the socket to show itself, and ends.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Outcome {
        Running,    // this process is the one copy: go on starting (errorString tells when
                    // later starts cannot reach it)
        HandedOver, // the running copy took the request: end with success
        Failed      // another copy holds the lock but does not answer
    };

    // The name of the lock and the socket for this user and data folder.
    static QString keyFor(const QString &canonicalDataDirectory);
    // The user's private runtime folder ($XDG_RUNTIME_DIR, else a private folder Qt makes).
    static QString runtimeDirectory();

    SingleInstance(const QString &folder, const QString &key, QObject *parent = nullptr);
    ~SingleInstance() override;

    // Takes the lock or hands over to its holder. Two starts at the same instant are told apart
    // by the lock; the loser waits up to patience for the winner to listen.
    Outcome start(std::chrono::milliseconds patience = std::chrono::seconds(10));
    QString errorString() const { return m_error; }

signals:
    // A later start asked this copy to open its main window.
    void activationRequested();

private:
    void listen();
    bool handOver();
    void serve();

    QString m_socketPath;
    QLockFile m_lock;
    QLocalServer m_server;
    QString m_error;
};

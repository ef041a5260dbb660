#pragma once

// A session bus of the test's own with, on demand, a real keyring on it: gnome-keyring-daemon
// with an unlocked login keyring (made by a non-empty password on its standard input) in a
// fresh HOME. The bus starts no service on request, so that "no keyring" really means none:
// a standard session bus would start one the moment a program asks for it.
//
// Sets HOME, the XDG folders and DBUS_SESSION_BUS_ADDRESS of the test process: create it before
// anything talks to the session bus.

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>

class TestKeyring
{
public:
    static bool isInstalled()
    {
        return !QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()
               && !QStandardPaths::findExecutable(QStringLiteral("gnome-keyring-daemon")).isEmpty();
    }

    ~TestKeyring()
    {
        stopKeyring();
        end(m_bus);
    }

    QString home() const { return m_home.path(); }

    // The bus, and the environment of a fresh user on it.
    bool startBus()
    {
        if (!m_home.isValid())
            return false;
        const QDir home(m_home.path());
        for (const char *folder : {".config", ".local/share", ".cache", "runtime"})
            home.mkpath(QLatin1String(folder));
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("HOME", QFile::encodeName(home.path()));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral(".local/share"))));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral(".cache"))));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath(QStringLiteral("runtime"))));
        // Which keyring the password library picks follows the desktop; the test's is none.
        qunsetenv("XDG_CURRENT_DESKTOP");
        qunsetenv("DESKTOP_SESSION");

        QFile config(m_config.filePath(QStringLiteral("bus.conf")));
        if (!m_config.isValid() || !config.open(QIODevice::WriteOnly))
            return false;
        config.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                     "<busconfig><type>session</type><listen>unix:tmpdir=/tmp</listen><auth>EXTERNAL</auth>\n"
                     "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
        config.close();
        m_bus.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--config-file=") + config.fileName(),
                                                    QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (!m_bus.waitForStarted())
            return false;
        const QDeadlineTimer deadline(10000);
        while (!m_bus.canReadLine() && m_bus.waitForReadyRead(int(deadline.remainingTime()))) {
        }
        m_address = QString::fromUtf8(m_bus.readLine()).trimmed();
        if (m_address.isEmpty())
            return false;
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
        return true;
    }

    // The keyring daemon, unlocked; true once it answers on the bus.
    bool startKeyring()
    {
        if (m_keyring.state() == QProcess::Running)
            return true;
        m_keyring.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGTERM); });
        m_keyring.setProcessChannelMode(QProcess::MergedChannels);
        m_keyring.start(QStringLiteral("gnome-keyring-daemon"),
                        {QStringLiteral("--foreground"), QStringLiteral("--unlock"),
                         QStringLiteral("--components=secrets")});
        if (!m_keyring.waitForStarted())
            return false;
        m_keyring.write("login keyring password\n");
        m_keyring.waitForBytesWritten(5000);
        m_keyring.closeWriteChannel();
        return waitForSecrets(true);
    }

    // Ends the daemon by its PID.
    void stopKeyring()
    {
        if (m_keyring.state() == QProcess::NotRunning)
            return;
        end(m_keyring);
        waitForSecrets(false);
    }

    QString keyringOutput() { return QString::fromLocal8Bit(m_keyring.readAll()); }

    // Every file under HOME that contains this text.
    QStringList filesHolding(const QByteArray &text) const
    {
        QStringList found;
        QDirIterator it(m_home.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                found.append(file.fileName());
        }
        return found;
    }

private:
    static void end(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(5000)) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    bool waitForSecrets(bool present) const
    {
        QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("testkeyring-probe"));
        const QDeadlineTimer deadline(10000);
        bool registered = !present;
        while (!deadline.hasExpired()) {
            registered = bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.secrets"));
            if (registered == present)
                break;
            QThread::msleep(20);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("testkeyring-probe"));
        return registered == present;
    }

    QTemporaryDir m_home;
    QTemporaryDir m_config;
    QProcess m_bus;
    QProcess m_keyring;
    QString m_address;
};

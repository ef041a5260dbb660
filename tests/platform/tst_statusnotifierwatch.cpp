/*
 * Checks StatusNotifierWatch against a fake watcher service on a private bus, so the desktop's own
 * tray plays no part. For each test, init opens a numbered connection for the fake, exports it and
 * takes the service name; the test makes its watch on a second connection, and cleanup drops both.
 * The number in m_round keeps one test from picking up the connection of another. Without a bus
 * m_watcher stays null, and the tests skip.
 */
#include "statusnotifierwatch.h"
#include "privatebus.h"
#include "testsupport.h"

#include <QDBusConnection>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThread>

#include <csignal>

namespace {

// A tray host's watcher service. It runs in a thread of its own, as a real one runs in its own
// process, so that the test can hold it up.
class FakeWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

public:
    bool hostRegistered() const { return m_host; }

public slots:
    void setHost(bool on)
    {
        // Set before the signal goes out, so that a client that reads the property on hearing it
        // gets the new value.
        m_host = on;
        if (on)
            emit StatusNotifierHostRegistered();
        else
            emit StatusNotifierHostUnregistered();
    }

signals:
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    bool m_host = true;
};

} // namespace

class tst_StatusNotifierWatch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void firstAnswerComesAfterStart();
    void followsTheHostAndTheWatcher();

private:
    QDBusConnection serverBus() const { return QDBusConnection(QStringLiteral("watcher%1").arg(m_round)); }
    QDBusConnection clientBus() const
    {
        // For a name already in use, connectToBus returns the open connection, so repeated calls
        // in one round share it.
        return QDBusConnection::connectToBus(m_address, QStringLiteral("client%1").arg(m_round));
    }

    PrivateBus m_bus;
    QString m_address;
    QThread m_serverThread;
    FakeWatcher *m_watcher = nullptr;
    int m_round = 0;
};

void tst_StatusNotifierWatch::initTestCase()
{
    if (!PrivateBus::isInstalled())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_bus.start());
    m_address = m_bus.address();
    m_serverThread.start();
}

void tst_StatusNotifierWatch::cleanupTestCase()
{
    // A QThread must not be destroyed while it runs, so its event loop is ended and then waited
    // for.
    m_serverThread.quit();
    m_serverThread.wait();
}

void tst_StatusNotifierWatch::init()
{
    if (m_address.isEmpty())
        return;
    ++m_round;
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("watcher%1").arg(m_round));
    QVERIFY(bus.isConnected());
    m_watcher = new FakeWatcher;
    // Only properties and signals are exported, so setHost cannot be called over the bus. The
    // object is exported and in its thread before the name is taken: a client that sees the
    // service can already ask it.
    QVERIFY(bus.registerObject("/StatusNotifierWatcher", m_watcher,
                               QDBusConnection::ExportAllProperties | QDBusConnection::ExportAllSignals));
    m_watcher->moveToThread(&m_serverThread);
    QVERIFY(bus.registerService("org.kde.StatusNotifierWatcher"));
}

void tst_StatusNotifierWatch::cleanup()
{
    if (!m_watcher)
        return;
    serverBus().unregisterObject("/StatusNotifierWatcher");
    serverBus().unregisterService("org.kde.StatusNotifierWatcher");
    QDBusConnection::disconnectFromBus(serverBus().name());
    QDBusConnection::disconnectFromBus(QStringLiteral("client%1").arg(m_round));
    // The object lives in the server thread, so the deletion is left to that thread's event loop.
    m_watcher->deleteLater();
    m_watcher = nullptr;
}

void tst_StatusNotifierWatch::firstAnswerComesAfterStart()
{
    if (!m_watcher)
        QSKIP("no bus");
    // The watcher service is busy: the program starts all the same, and learns of the host
    // when the answer comes.
    QSemaphore busy;
    // Queued to the server thread, which then blocks until the release below. A constructor that
    // waited for the reply would be held up, since the release comes after it.
    QMetaObject::invokeMethod(m_watcher, [&busy] { busy.acquire(); });
    StatusNotifierWatch watch(clientBus());
    QSignalSpy known(&watch, &StatusNotifierWatch::known);
    QSignalSpy changed(&watch, &StatusNotifierWatch::hostRegisteredChanged);
    QVERIFY(!watch.isKnown());
    QVERIFY(!watch.hostRegistered());
    busy.release();
    QTRY_VERIFY(watch.hostRegistered());
    QCOMPARE(changed.size(), 1);
    QCOMPARE(known.size(), 1);
    QVERIFY(watch.isKnown());
}

void tst_StatusNotifierWatch::followsTheHostAndTheWatcher()
{
    if (!m_watcher)
        QSKIP("no bus");
    StatusNotifierWatch watch(clientBus());
    QSignalSpy changed(&watch, &StatusNotifierWatch::hostRegisteredChanged);
    QTRY_VERIFY(watch.hostRegistered());
    // Drops the change from false to true made by the first answer, so that the counts below start
    // at zero.
    changed.clear();

    QMetaObject::invokeMethod(m_watcher, [this] { m_watcher->setHost(false); });
    QTRY_COMPARE(changed.size(), 1);
    QCOMPARE(changed.last().at(0).toBool(), false);
    QMetaObject::invokeMethod(m_watcher, [this] { m_watcher->setHost(true); });
    QTRY_COMPARE(changed.size(), 2);
    QCOMPARE(changed.last().at(0).toBool(), true);

    // The watcher service ends: no host, though none said it left.
    serverBus().unregisterService("org.kde.StatusNotifierWatcher");
    // The fake's m_host is still true here; the change comes from the loss of the name alone.
    QTRY_COMPARE(changed.size(), 3);
    QVERIFY(!watch.hostRegistered());
    QVERIFY(watch.isKnown());
}

VANTLE_TEST_MAIN(tst_StatusNotifierWatch)
#include "tst_statusnotifierwatch.moc"

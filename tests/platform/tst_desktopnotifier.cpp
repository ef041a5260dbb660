#include "desktopnotifier.h"
#include "privatebus.h"
#include "testsupport.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <QPixmap>
#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <cstdio>
#include <memory>
#include <utility>
#include <unistd.h>

namespace {

// A notification server that keeps what it was sent. It runs in a thread of its own, as a
// real server runs in its own process, so that it answers while the notifier waits.
class FakeNotificationServer : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct State
    {
        QMap<uint, QVariantList> open; // id -> Notify's arguments
        QList<uint> closedByClient;
        qsizetype held = 0;
    };

    State state() const
    {
        QMutexLocker lock(&m_mutex);
        return {m_open, m_closedByClient, m_held.size()};
    }
    void setBodyMarkup(bool on)
    {
        QMutexLocker lock(&m_mutex);
        m_bodyMarkup = on;
    }
    // While set, Notify answers only at release().
    void setHoldAnswers(bool on)
    {
        QMutexLocker lock(&m_mutex);
        m_holdAnswers = on;
    }
    // While set, CloseNotification takes the request and never answers, as a hung server.
    void setIgnoreCloses(bool on)
    {
        QMutexLocker lock(&m_mutex);
        m_ignoreCloses = on;
    }

public slots:
    QStringList GetCapabilities()
    {
        QMutexLocker lock(&m_mutex);
        return m_bodyMarkup ? QStringList{"body", "body-markup"} : QStringList{"body"};
    }

    uint Notify(const QString &appName, uint replacesId, const QString &appIcon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        QMutexLocker lock(&m_mutex);
        m_open.insert(++m_lastId, {appName, replacesId, appIcon, summary, body, actions, hints, timeout});
        if (m_holdAnswers) {
            setDelayedReply(true);
            m_connection = connection().name();
            m_held << message().createReply(m_lastId);
        }
        return m_lastId;
    }

    void CloseNotification(uint id)
    {
        QMutexLocker lock(&m_mutex);
        if (m_ignoreCloses)
            setDelayedReply(true);
        m_closedByClient << id;
        if (m_open.remove(id))
            emit NotificationClosed(id, 3);
    }

    void release()
    {
        QMutexLocker lock(&m_mutex);
        for (const QDBusMessage &answer : std::as_const(m_held))
            QDBusConnection(m_connection).send(answer);
        m_held.clear();
    }

    // As when the user picks an action: the server tells every client, then closes it.
    void invoke(uint id, const QString &action)
    {
        QMutexLocker lock(&m_mutex);
        emit ActionInvoked(id, action);
        m_open.remove(id);
        emit NotificationClosed(id, 2);
    }

    // As when the user dismisses it on the server's side.
    void dismiss(uint id)
    {
        QMutexLocker lock(&m_mutex);
        m_open.remove(id);
        emit NotificationClosed(id, 2);
    }

signals:
    void NotificationClosed(uint id, uint reason);
    void ActionInvoked(uint id, const QString &action);

private:
    mutable QMutex m_mutex;
    bool m_bodyMarkup = false;
    bool m_holdAnswers = false;
    bool m_ignoreCloses = false;
    QMap<uint, QVariantList> m_open;
    QList<uint> m_closedByClient;
    QList<QDBusMessage> m_held;
    uint m_lastId = 0;
    QString m_connection;
};

// Set in a copy of this test that plays the program ending, to the parent's bus address.
constexpr char ChildBus[] = "VANTLE_TEST_NOTIFIER_BUS";

QIcon testIcon()
{
    QPixmap pixmap(48, 48);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

} // namespace

class tst_DesktopNotifier : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void reminderFields_data();
    void reminderFields();
    void notifyShowsOnePerReminder();
    void withdrawAllTakesBackWhatIsStillShown();
    void withdrawBeforeTheServerAnswers();
    void withdrawDoesNotWaitForAHungServer();
    void withdrawalsReachTheServerWhenTheProgramEnds();
    void restartedServerKeepsOtherProgramsNotifications();
    void actionsOfItsOwnNotificationsOnly();

private:
    QDBusConnection clientBus() const;
    FakeNotificationServer *startServer(const QString &connectionName);
    void stopServer(const QString &connectionName);

    PrivateBus m_bus;
    QString m_address;
    QThread m_serverThread;
    // The round's server; a test may start others.
    FakeNotificationServer *m_server = nullptr;
    QList<std::pair<QString, FakeNotificationServer *>> m_servers;
    int m_round = 0;
};

void tst_DesktopNotifier::initTestCase()
{
    if (qEnvironmentVariableIsSet(ChildBus))
        return;
    if (!PrivateBus::isInstalled())
        QSKIP("dbus-daemon is not installed");
    QVERIFY(m_bus.start());
    m_address = m_bus.address();
    m_serverThread.start();
}

void tst_DesktopNotifier::cleanupTestCase()
{
    m_serverThread.quit();
    m_serverThread.wait();
}

// A fresh server on fresh connections for each test, so that none sees another's signals.
void tst_DesktopNotifier::init()
{
    if (m_address.isEmpty())
        return;
    ++m_round;
    m_server = startServer(QStringLiteral("server%1").arg(m_round));
    QVERIFY(m_server);
}

void tst_DesktopNotifier::cleanup()
{
    while (!m_servers.isEmpty())
        stopServer(m_servers.constFirst().first);
    m_server = nullptr;
    QDBusConnection::disconnectFromBus(QStringLiteral("client%1").arg(m_round));
    QDBusConnection::disconnectFromBus(QStringLiteral("other%1").arg(m_round));
}

FakeNotificationServer *tst_DesktopNotifier::startServer(const QString &connectionName)
{
    QDBusConnection serverBus = QDBusConnection::connectToBus(m_address, connectionName);
    if (!serverBus.isConnected())
        return nullptr;
    auto *server = new FakeNotificationServer;
    m_servers.append({connectionName, server});
    if (!serverBus.registerObject("/org/freedesktop/Notifications", server,
                                  QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals))
        return nullptr;
    // After registering, which gives the object a helper child.
    server->moveToThread(&m_serverThread);
    if (!serverBus.registerService("org.freedesktop.Notifications"))
        return nullptr;
    return server;
}

// As when the server ends: its name and its connection go.
void tst_DesktopNotifier::stopServer(const QString &connectionName)
{
    for (qsizetype i = 0; i < m_servers.size(); ++i) {
        if (m_servers.at(i).first != connectionName)
            continue;
        QDBusConnection(connectionName).unregisterObject("/org/freedesktop/Notifications");
        QDBusConnection(connectionName).unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus(connectionName);
        m_servers.takeAt(i).second->deleteLater();
        return;
    }
}

QDBusConnection tst_DesktopNotifier::clientBus() const
{
    return QDBusConnection::connectToBus(m_address, QStringLiteral("client%1").arg(m_round));
}

void tst_DesktopNotifier::reminderFields_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("bodyMarkup");
    QTest::addColumn<QString>("body");

    QTest::newRow("plain server") << "Call <b>Ann</b> & Bob" << false << "Call <b>Ann</b> & Bob";
    QTest::newRow("markup server escapes") << "Call <b>Ann</b> & Bob" << true
                                           << "Call &lt;b&gt;Ann&lt;/b&gt; &amp; Bob";
    QTest::newRow("entity stays as typed") << "Tom &amp; Jerry \"1 < 2\"" << true
                                           << "Tom &amp;amp; Jerry &quot;1 &lt; 2&quot;";
    QTest::newRow("accents and line") << QString::fromUtf8("Café à 10h") << true << QString::fromUtf8("Café à 10h");
}

void tst_DesktopNotifier::reminderFields()
{
    QFETCH(QString, message);
    QFETCH(bool, bodyMarkup);
    QFETCH(QString, body);

    const QImage image = testIcon().pixmap(48).toImage();
    const NotificationFields fields = DesktopNotifier::reminderFields(message, "qx-vantle", image, bodyMarkup, 15);
    QCOMPARE(fields.body, body);
    QCOMPARE(fields.appName, QStringLiteral("QX Vantle 2.0"));
    QCOMPARE(fields.summary, QStringLiteral("QX Vantle 2.0"));
    QCOMPARE(fields.appIcon, QStringLiteral("qx-vantle"));
    QCOMPARE(fields.replacesId, 0u);
    QCOMPARE(fields.expireTimeout, 0);
    // Key and label in turn: Snooze with the time it will use, and OK.
    QCOMPARE(fields.actions, QStringList({"snooze", "Snooze 15 min", "ok", "OK"}));
    // Critical urgency travels as a byte; any other type is ignored by servers.
    const QVariant urgency = fields.hints.value("urgency");
    QCOMPARE(urgency.metaType(), QMetaType::fromType<uchar>());
    QCOMPARE(urgency.value<uchar>(), uchar(2));
    QCOMPARE(fields.hints.value("desktop-entry").toString(), QStringLiteral("qx-vantle"));
    QCOMPARE(fields.arguments().size(), 8);
}

void tst_DesktopNotifier::notifyShowsOnePerReminder()
{
    if (!m_server)
        QSKIP("no bus");
    m_server->setBodyMarkup(true);
    DesktopNotifier notifier(testIcon(), clientBus());
    notifier.notify("Dentist <3pm>", 10);
    notifier.notify("Call Ann", 10);
    QTRY_COMPARE(notifier.shownCount(), 2);
    const auto open = m_server->state().open;
    QCOMPARE(open.size(), 2);

    const QVariantList first = open.first();
    QCOMPARE(first.at(0).toString(), QStringLiteral("QX Vantle 2.0"));
    QCOMPARE(first.at(4).toString(), QStringLiteral("Dentist &lt;3pm&gt;"));
    QCOMPARE(first.at(7).toInt(), 0);
    const QVariantMap hints = first.at(6).toMap();
    QCOMPARE(hints.value("urgency").value<uchar>(), uchar(2));
    // The icon arrives as the server's raw image of 48 x 48 RGBA pixels.
    const QDBusArgument image = hints.value("image-data").value<QDBusArgument>();
    QCOMPARE(image.currentSignature(), QStringLiteral("(iiibiiay)"));
    int width = 0, height = 0, stride = 0, bits = 0, channels = 0;
    bool alpha = false;
    QByteArray bytes;
    image.beginStructure();
    image >> width >> height >> stride >> alpha >> bits >> channels >> bytes;
    image.endStructure();
    QCOMPARE(width, 48);
    QCOMPARE(height, 48);
    QCOMPARE(bytes.size(), stride * height);
    QCOMPARE(channels, 4);
    QCOMPARE(bytes.left(4), QByteArray("\xff\x00\x00\xff", 4));
    QCOMPARE(open.last().at(4).toString(), QStringLiteral("Call Ann"));
}

void tst_DesktopNotifier::withdrawAllTakesBackWhatIsStillShown()
{
    if (!m_server)
        QSKIP("no bus");
    DesktopNotifier notifier(testIcon(), clientBus());
    notifier.notify("One", 10);
    notifier.notify("Two", 10);
    notifier.notify("Three", 10);
    QTRY_COMPARE(notifier.shownCount(), 3);
    QList<uint> ids = m_server->state().open.keys();

    // The user dismissed one on the server's side: it is not closed again.
    const uint dismissed = ids.takeFirst();
    QMetaObject::invokeMethod(m_server, [this, dismissed] { m_server->dismiss(dismissed); });
    QTRY_COMPARE(notifier.shownCount(), 2);

    notifier.withdrawAll();
    QCOMPARE(notifier.shownCount(), 0);
    QTRY_VERIFY(m_server->state().open.isEmpty());
    QList<uint> closed = m_server->state().closedByClient;
    std::sort(closed.begin(), closed.end());
    QCOMPARE(closed, ids);

    // A later reminder is shown again, and only it is withdrawn next time.
    notifier.notify("Four", 10);
    QTRY_COMPARE(notifier.shownCount(), 1);
    notifier.withdrawAll();
    QTRY_VERIFY(m_server->state().open.isEmpty());
    QCOMPARE(m_server->state().closedByClient.size(), 3);
}

void tst_DesktopNotifier::withdrawBeforeTheServerAnswers()
{
    if (!m_server)
        QSKIP("no bus");
    DesktopNotifier notifier(testIcon(), clientBus());
    QSignalSpy shown(&notifier, &DesktopNotifier::notificationShown);

    // Withdrawn while the server is asked what it can show: it is never sent.
    notifier.notify("Early", 10);
    notifier.withdrawAll();

    // Withdrawn after the server took it, before its answer came: closed when the answer comes.
    m_server->setHoldAnswers(true);
    notifier.notify("Held", 10);
    QTRY_COMPARE(m_server->state().held, 1);
    notifier.withdrawAll();
    m_server->setHoldAnswers(false);
    QMetaObject::invokeMethod(m_server, &FakeNotificationServer::release);
    QTRY_VERIFY(m_server->state().open.isEmpty());

    notifier.notify("Late", 10);
    QTRY_COMPARE(shown.size(), 1);
    const auto open = m_server->state().open;
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().at(4).toString(), QStringLiteral("Late"));
    QCOMPARE(notifier.shownCount(), 1);
    for (const QVariantList &call : m_server->state().open)
        QVERIFY(call.at(4).toString() != QStringLiteral("Early"));
}

void tst_DesktopNotifier::withdrawDoesNotWaitForAHungServer()
{
    if (!m_server)
        QSKIP("no bus");
    DesktopNotifier notifier(testIcon(), clientBus());
    for (const char *message : {"One", "Two", "Three"})
        notifier.notify(message, 10);
    QTRY_COMPARE(notifier.shownCount(), 3);

    // A server that never answers would otherwise hold up the caller, the alert's OK button,
    // for the call's whole timeout (2 s) per notification: returning within one such timeout
    // for three of them is only possible without waiting for any answer.
    m_server->setIgnoreCloses(true);
    QElapsedTimer clock;
    clock.start();
    notifier.withdrawAll();
    QVERIFY2(clock.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(clock.elapsed())));
    QCOMPARE(notifier.shownCount(), 0);
    QTRY_COMPARE(m_server->state().closedByClient.size(), 3);
}

void tst_DesktopNotifier::withdrawalsReachTheServerWhenTheProgramEnds()
{
    // The program's part: the last alert's OK ends the program when its main window is gone,
    // and the notifier is the last to go before the process ends.
    if (const QByteArray bus = qgetenv(ChildBus); !bus.isEmpty()) {
        {
            DesktopNotifier notifier(testIcon(), QDBusConnection::connectToBus(QString::fromUtf8(bus), "child"));
            notifier.notify("One", 10);
            notifier.notify("Two", 10);
            QTRY_COMPARE(notifier.shownCount(), 2);
            notifier.withdrawAll();
        }
        std::fflush(stdout);
        ::_exit(0);
    }
    if (!m_server)
        QSKIP("no bus");
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(ChildBus, m_address);
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QCoreApplication::applicationFilePath(), {"withdrawalsReachTheServerWhenTheProgramEnds"});
    QVERIFY(program.waitForFinished(30000));
    QCOMPARE(program.exitCode(), 0);
    QTRY_VERIFY(m_server->state().open.isEmpty());
    QCOMPARE(m_server->state().closedByClient.size(), 2);
}

void tst_DesktopNotifier::restartedServerKeepsOtherProgramsNotifications()
{
    if (!m_server)
        QSKIP("no bus");
    DesktopNotifier notifier(testIcon(), clientBus());
    QSignalSpy shown(&notifier, &DesktopNotifier::notificationShown);
    notifier.notify("Before", 10);
    notifier.notify("Also before", 10);
    QTRY_COMPARE(shown.size(), 2);

    // The server ends and starts anew, counting its ids from 1 again; another program's
    // notifications take the ids this notifier had.
    stopServer(QStringLiteral("server%1").arg(m_round));
    m_server = nullptr;
    FakeNotificationServer *restarted = startServer(QStringLiteral("restarted%1").arg(m_round));
    QVERIFY(restarted);
    QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("other%1").arg(m_round));
    for (const char *message : {"Other one", "Other two"}) {
        QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications",
                                                           "/org/freedesktop/Notifications",
                                                           "org.freedesktop.Notifications", "Notify");
        call.setArguments(DesktopNotifier::reminderFields(message, {}, {}, false, 10).arguments());
        QCOMPARE(other.call(call).type(), QDBusMessage::ReplyMessage);
    }

    notifier.notify("After", 10);
    QTRY_COMPARE(shown.size(), 3);
    // The bus tells of the new owner before the new server's answer comes.
    QCOMPARE(notifier.shownCount(), 1);
    notifier.withdrawAll();
    QTRY_COMPARE(restarted->state().closedByClient, QList<uint>{shown.at(2).at(0).toUInt()});
    QCOMPARE(restarted->state().open.size(), 2);
}

// An action reaches the notifier whose notification it was, once; the same signal for another
// program's notification, or for one already withdrawn, is none of its business.
void tst_DesktopNotifier::actionsOfItsOwnNotificationsOnly()
{
    if (!m_server)
        QSKIP("no bus");
    DesktopNotifier notifier(testIcon(), clientBus());
    QSignalSpy actions(&notifier, &DesktopNotifier::actionInvoked);
    QSignalSpy shown(&notifier, &DesktopNotifier::notificationShown);
    notifier.notify("Mine", 10);
    QTRY_COMPARE(shown.size(), 1);
    const uint mine = shown.at(0).at(0).toUInt();

    QDBusConnection other = QDBusConnection::connectToBus(m_address, QStringLiteral("other%1").arg(m_round));
    QDBusMessage call = QDBusMessage::createMethodCall("org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                                       "org.freedesktop.Notifications", "Notify");
    call.setArguments(DesktopNotifier::reminderFields("Theirs", {}, {}, false, 10).arguments());
    const uint theirs = other.call(call).arguments().value(0).toUInt();
    QVERIFY(theirs != 0 && theirs != mine);

    QMetaObject::invokeMethod(m_server, [this, theirs] { m_server->invoke(theirs, "snooze"); });
    QMetaObject::invokeMethod(m_server, [this, mine] { m_server->invoke(mine, "snooze"); });
    QTRY_COMPARE(actions.size(), 1);
    QCOMPARE(actions.at(0).at(0).toUInt(), mine);
    QCOMPARE(actions.at(0).at(1).toString(), QStringLiteral("snooze"));
    QTRY_COMPARE(notifier.shownCount(), 0);

    // Closed by the action: a late second click is not taken.
    QMetaObject::invokeMethod(m_server, [this, mine] { m_server->invoke(mine, "ok"); });
    notifier.notify("Next", 10);
    QTRY_COMPARE(shown.size(), 2);
    QCOMPARE(actions.size(), 1);
}

VANTLE_TEST_MAIN(tst_DesktopNotifier)
#include "tst_desktopnotifier.moc"

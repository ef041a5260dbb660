/*
 * Runs whole sync sessions against a real local server, with the password taken from a real
 * keyring, and checks the result, the calendar and the item folder afterwards. storePassword and
 * runSession turn the asynchronous store and session into blocking calls, so a test reads from top
 * to bottom. Each test gets a new folder with one item, but server and keyring are started once
 * and shared: what one test uploads or stores is still there for the next. The refusal test
 * therefore has to stay declared before the one that uploads, as it expects an empty calendar.
 */
#include "itemfile.h"
#include "radicaleserver.h"
#include "syncpasswordstore.h"
#include "syncsession.h"
#include "testkeyring.h"

#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

const QString Day = QStringLiteral("20260310.pdt");

// Blocks for up to 20 s until the keyring answers and returns that answer: empty means stored, and
// the preset text comes back when none arrives.
QString storePassword(const SyncAccount &account, const QString &password)
{
    SyncPasswordStore store;
    QString error = QStringLiteral("no answer");
    bool done = false;
    store.write(account, password, [&](const QString &answer) {
        error = answer;
        done = true;
    });
    (void)QTest::qWaitFor([&done] { return done; }, 20000);
    return error;
}

// Runs a session to its end; also checks that it ends once.
SyncResult runSession(const QString &dir, const SyncAccount &account)
{
    SyncSession session(dir, account);
    QSignalSpy finished(&session, &SyncSession::finished);
    session.start();
    // wait() counts only emissions that come after it is called, so the session has to emit
    // finished later, from the event loop; one emitted inside start() would end here as "no
    // answer" after 30 s.
    if (!finished.wait(30000))
        return SyncResult{false, QStringLiteral("no answer"), {}, {}, 0, 0, 0, 0};
    // Keeps events running a little longer, so that a second finished signal would reach the spy
    // and be counted.
    QTest::qWait(50);
    if (finished.size() != 1)
        return SyncResult{false, QStringLiteral("finished %1 times").arg(finished.size()), {}, {}, 0, 0, 0, 0};
    return finished.first().first().value<SyncResult>();
}

} // namespace

class tst_SyncSession : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!TestKeyring::isInstalled() || !RadicaleServer::isInstalled())
            QSKIP("gnome-keyring-daemon or radicale is not installed");
        QVERIFY(m_keyring.startBus());
        QVERIFY2(m_keyring.startKeyring(), qPrintable(m_keyring.keyringOutput()));
        QVERIFY2(m_server.start(), qPrintable(m_server.output()));
        QVERIFY(m_server.makeCalendar(QStringLiteral("work"), QStringLiteral("Work")));
    }

    void init()
    {
        // emplace() destroys the previous test's folder, files included, before it makes the new
        // one.
        m_data.emplace();
        QVERIFY(m_data->isValid());
        QVERIFY(AppendItem(m_data->path(), Day, QStringLiteral("09:30"), QStringLiteral("Dentist")));
    }

    // Nothing is sent without a password, and the items stay as they are.
    void refusedWithoutPassword_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("calendar");
        QTest::addColumn<QString>("error");
        QTest::newRow("none stored") << QStringLiteral("nobody") << true
                                     << QStringLiteral("No password for nobody@127.0.0.1 in the keyring");
        QTest::newRow("no account") << QString() << false << QStringLiteral("No calendar is set up for sync");
    }
    void refusedWithoutPassword()
    {
        QFETCH(QString, user);
        QFETCH(bool, calendar);
        QFETCH(QString, error);
        const SyncAccount account{m_server.url(), user, calendar ? m_server.calendarUrl() : QUrl(), QStringLiteral("Work")};
        const SyncResult result = runSession(m_data->path(), account);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, error);
        QCOMPARE(m_server.events().size(), 0);
        QCOMPARE(ReadItems(m_data->path(), Day).size(), 1);
    }

    // The password from the keyring reaches the server, the real mapping the calendar.
    void syncsWithStoredPassword()
    {
        const SyncAccount account{m_server.url(), RadicaleServer::User, m_server.calendarUrl(), QStringLiteral("Work")};
        QCOMPARE(storePassword(account, RadicaleServer::Password), QString());
        SyncResult result = runSession(m_data->path(), account);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded, 1);
        const QList<QByteArray> events = m_server.events();
        QCOMPARE(events.size(), 1);
        QVERIFY(events.first().contains("SUMMARY:Dentist"));

        // A wrong password stored: told, nothing changed on either side.
        QCOMPARE(storePassword(account, QStringLiteral("wrong")), QString());
        // Gives the failing session something to upload: the server must stay at one event while
        // the folder holds two items.
        QVERIFY(AppendItem(m_data->path(), Day, QStringLiteral("10:00"), QStringLiteral("Call")));
        result = runSession(m_data->path(), account);
        QVERIFY(!result.ok);
        QVERIFY2(result.error.contains(QLatin1String("password"), Qt::CaseInsensitive), qPrintable(result.error));
        QCOMPARE(m_server.events().size(), 1);
        QCOMPARE(ReadItems(m_data->path(), Day).size(), 2);
    }

private:
    TestKeyring m_keyring;
    RadicaleServer m_server;
    std::optional<QTemporaryDir> m_data;
};

QTEST_GUILESS_MAIN(tst_SyncSession)
#include "tst_syncsession.moc"

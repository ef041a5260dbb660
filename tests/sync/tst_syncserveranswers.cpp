#include "calendarserver.h"
#include "icaleventmapping.h"
#include "itemfile.h"
#include "syncrun.h"
#include "syncitems.h"
#include "testsupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

// Sync against answers that real servers give now and then, from the small server of the tests:
// whatever the sync does not understand must never cost an item.

namespace {

const QString Day = QStringLiteral("20260310.pdt");

QByteArray phoneEvent(const QString &uid, const QString &start, const QString &summary)
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                          "DTSTAMP:20260101T000000Z\r\nDTSTART:%2\r\nSUMMARY:%3\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, start, summary)
        .toUtf8();
}

} // namespace

class tst_SyncServerAnswers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void notUnderstoodIsNotDeleted_data();
    void notUnderstoodIsNotDeleted();
    void massDeletionWaitsForConfirmation_data();
    void massDeletionWaitsForConfirmation();
    void credentialsStayWithTheOrigin_data();
    void credentialsStayWithTheOrigin();
    void answerTooLarge();
    void endedWhileAWriteHangs();

private:
    SyncResult sync(bool acceptDeletions = false);
    // The names of the events on the server, by path.
    QStringList eventPaths() { return m_server.events().keys(); }

    CalendarServer m_server;
    IcalEventMapping m_mapping;
    CalDavClient *m_client = nullptr;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SyncServerAnswers::init()
{
    QVERIFY(m_server.start());
    m_client = new CalDavClient(this);
    m_client->setCredentials(QStringLiteral("ann"), QStringLiteral("pw"));
    m_client->setTimeout(std::chrono::seconds(10));
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_SyncServerAnswers::cleanup()
{
    m_server.stop();
    delete m_client;
    m_client = nullptr;
}

SyncResult tst_SyncServerAnswers::sync(bool acceptDeletions)
{
    SyncRun run(m_dir->path(), m_server.url(), m_client, &m_mapping);
    run.setAcceptDeletions(acceptDeletions);
    SyncResult result;
    result.error = QStringLiteral("the run never finished");
    QEventLoop loop;
    connect(&run, &SyncRun::finished, &loop, [&](const SyncResult &r) {
        result = r;
        loop.quit();
    });
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    return result;
}

void tst_SyncServerAnswers::notUnderstoodIsNotDeleted_data()
{
    // How the server answers after both items went up; "%port" and "%first" stand for the
    // server's port and the path of the first event.
    QTest::addColumn<QString>("bend");
    QTest::addColumn<bool>("ok"); // whether the run goes through

    QTest::newRow("absolute hrefs with the default port") << R"({"hrefPrefix": "http://127.0.0.1:80"})" << true;
    QTest::newRow("https hrefs from behind a proxy") << R"({"hrefPrefix": "https://127.0.0.1"})" << true;
    QTest::newRow("hrefs of another host") << R"({"hrefPrefix": "http://127.0.0.9:%port"})" << true;
    QTest::newRow("an ETag in a 404 propstat") << R"({"noEtag": ["%first"]})" << true;
    QTest::newRow("a 404 in the multiget for a changed event") << R"({"multiget404": ["%first"]})" << true;
    QTest::newRow("an empty listing") << R"({"emptyListing": true})" << false;
}

void tst_SyncServerAnswers::notUnderstoodIsNotDeleted()
{
    QFETCH(QString, bend);
    QFETCH(bool, ok);
    const QString dir = m_dir->path();
    QVERIFY(AppendItem(dir, Day, "09:30", "Dentist"));
    QVERIFY(AppendItem(dir, Day, "10:00", "Bank"));
    SyncResult result = sync();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(eventPaths().size(), 2);
    const QStringList items = itemsOf(dir);

    // The phone writes the first event again (a new stamp, the same item), so that it is fetched.
    const QString first = eventPaths().first();
    const QByteArray rewritten = m_server.events().value(first).toString().toUtf8().replace("DTSTAMP:2000", "DTSTAMP:2026");
    QVERIFY(rewritten.contains("DTSTAMP:2026"));
    QVERIFY(m_server.putEvent(first.section(QLatin1Char('/'), -1), rewritten));
    const QString bends = QString(bend).replace("%port", QString::number(m_server.port())).replace("%first", first);
    QVERIFY(m_server.bend(QJsonDocument::fromJson(bends.toUtf8()).object()));

    result = sync();
    QCOMPARE(result.ok, ok);
    QCOMPARE(result.deletedHere, 0);
    QCOMPARE(itemsOf(dir), items);
    if (!ok)
        QVERIFY2(result.error.contains("nothing was deleted") && result.deletionsHeld == 2, qPrintable(result.error));

    // Understood again: nothing was lost, and nothing is doubled.
    QVERIFY(m_server.bend({{"hrefPrefix", ""}, {"noEtag", QJsonArray()}, {"multiget404", QJsonArray()}, {"emptyListing", false}}));
    result = sync();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.deletedHere + result.deletedOnServer + result.uploaded, 0);
    QCOMPARE(itemsOf(dir), items);
    QCOMPARE(eventPaths().size(), 2);
}

void tst_SyncServerAnswers::massDeletionWaitsForConfirmation_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("deletedOnServer");
    QTest::addColumn<bool>("held");

    QTest::newRow("one of four") << 4 << 1 << false;
    QTest::newRow("two of four") << 4 << 2 << false;
    QTest::newRow("three of four") << 4 << 3 << true;
    QTest::newRow("the only one") << 1 << 1 << true;
}

void tst_SyncServerAnswers::massDeletionWaitsForConfirmation()
{
    QFETCH(int, items);
    QFETCH(int, deletedOnServer);
    QFETCH(bool, held);
    const QString dir = m_dir->path();
    for (int i = 0; i < items; ++i)
        QVERIFY(AppendItem(dir, Day, QStringLiteral("1%1:00").arg(i), QStringLiteral("Item %1").arg(i)));
    QVERIFY(sync().ok);

    // Deleted on the server, as by a phone.
    QNetworkAccessManager network;
    for (const QString &path : eventPaths().mid(0, deletedOnServer)) {
        QNetworkReply *reply = network.sendCustomRequest(QNetworkRequest(m_server.url(path)), "DELETE");
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 204);
        delete reply;
    }

    SyncResult result = sync();
    QCOMPARE(result.ok, !held);
    QCOMPARE(result.deletedHere, held ? 0 : deletedOnServer);
    QCOMPARE(result.deletionsHeld, held ? deletedOnServer : 0);
    QCOMPARE(itemsOf(dir).size(), held ? items : items - deletedOnServer);
    if (!held)
        return;
    // Held until confirmed, however often it runs; then deleted.
    QVERIFY(!sync().ok);
    QCOMPARE(itemsOf(dir).size(), items);
    result = sync(true);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.deletedHere, deletedOnServer);
    QCOMPARE(itemsOf(dir).size(), items - deletedOnServer);
}

void tst_SyncServerAnswers::credentialsStayWithTheOrigin_data()
{
    QTest::addColumn<QString>("otherHost");
    QTest::newRow("another loopback address") << "127.0.0.2";
    QTest::newRow("another port") << "127.0.0.1";
}

// A server that sends the request on to another origin (where any local user may listen) never
// gets the password, neither while calendars are looked for nor in a sync; the sync is refused
// with a message that names it, and nothing here changes.
void tst_SyncServerAnswers::credentialsStayWithTheOrigin()
{
    QFETCH(QString, otherHost);
    CalendarServer other;
    QVERIFY(other.start(otherHost));
    const QString dir = m_dir->path();
    QVERIFY(AppendItem(dir, Day, "09:30", "Dentist"));
    QVERIFY(sync().ok);
    const QStringList items = itemsOf(dir);
    const QString otherOrigin = QStringLiteral("http://%1:%2").arg(otherHost).arg(other.port());
    QVERIFY(m_server.bend({{"redirect", otherOrigin}}));

    CalDavError error;
    QList<CalDavCalendar> calendars;
    QEventLoop loop;
    m_client->discover(m_server.url(QStringLiteral("/")), [&](const CalDavError &e, const QList<CalDavCalendar> &found) {
        error = e;
        calendars = found;
        loop.quit();
    });
    loop.exec();
    QVERIFY(error.failed());
    QVERIFY2(error.message.contains(otherOrigin.mid(7)), qPrintable(error.message));
    QVERIFY(calendars.isEmpty());

    const SyncResult result = sync();
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(otherOrigin.mid(7)), qPrintable(result.error));
    QCOMPARE(itemsOf(dir), items);
    for (const QJsonValue &request : other.log())
        QVERIFY2(!request[QStringLiteral("authorization")].toBool(), qPrintable(request[QStringLiteral("path")].toString()));
}

// An answer beyond the bound fails the sync with a clear message, before it is all in memory,
// and changes nothing.
void tst_SyncServerAnswers::answerTooLarge()
{
    const QString dir = m_dir->path();
    QVERIFY(AppendItem(dir, Day, "09:30", "Dentist"));
    QVERIFY(sync().ok);
    const QStringList items = itemsOf(dir);
    m_client->setMaxAnswerSize(1024 * 1024);
    QVERIFY(m_server.bend({{"hugeListing", 3 * 1024 * 1024}, {"emptyListing", true}}));
    const SyncResult result = sync(true);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("too large"), qPrintable(result.error));
    QCOMPARE(itemsOf(dir), items);
    QCOMPARE(m_server.events().size(), 1);
}

// A change from the phone comes down, then the upload of a new item hangs and the program ends
// (quit, session over, kill): the next run knows what came down, and nothing is doubled.
void tst_SyncServerAnswers::endedWhileAWriteHangs()
{
    const QString dir = m_dir->path();
    // "0.ics" is listed before any event of the program's own (a UUID's name).
    QVERIFY(m_server.putEvent("0.ics", phoneEvent("phone", "20260310T093000", "Dentist")));
    QVERIFY(sync().ok);
    QVERIFY(m_server.putEvent("0.ics", phoneEvent("phone", "20260310T094500", "Dentist")));
    QVERIFY(AppendItem(dir, Day, "12:00", "Lunch"));
    QVERIFY(m_server.bend({{"hangPut", true}}));
    {
        SyncRun run(dir, m_server.url(), m_client, &m_mapping);
        bool ended = false;
        QEventLoop loop;
        connect(&run, &SyncRun::progressed, &loop, [&] { QTimer::singleShot(500, &loop, &QEventLoop::quit); });
        connect(&run, &SyncRun::finished, &loop, [&] {
            ended = true;
            loop.quit();
        });
        run.start();
        loop.exec();
        QVERIFY(!ended); // still waiting for the server: ended here
    }
    QCOMPARE(itemsOf(dir), (QStringList{Day + " 09:45 Dentist", Day + " 12:00 Lunch"}));

    QVERIFY(m_server.bend({{"hangPut", false}}));
    const SyncResult result = sync();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(itemsOf(dir), (QStringList{Day + " 09:45 Dentist", Day + " 12:00 Lunch"}));
    QCOMPARE(m_server.events().size(), 2);
}

VANTLE_TEST_MAIN(tst_SyncServerAnswers)
#include "tst_syncserveranswers.moc"

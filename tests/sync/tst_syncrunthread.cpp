#include "caldavclient.h"
#include "calendarserver.h"
#include "itemfile.h"
#include "syncitems.h"
#include "syncrunthread.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

// The sync on a thread of its own, against the small server of the tests: the same outcome as
// on the caller's thread, and a run ended half-way (the program quit) doubles nothing.

namespace {

// Events as a phone writes them, each its own item: "Phone i" on a day of March at a minute.
QJsonObject phoneEvents(int count)
{
    QJsonObject events;
    for (int i = 0; i < count; ++i) {
        const QString uid = QStringLiteral("phone-%1").arg(i);
        events.insert(uid + QStringLiteral(".ics"),
                      QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                                     "DTSTAMP:20260101T000000Z\r\nDTSTART:%2\r\nSUMMARY:Phone %3\r\n"
                                     "END:VEVENT\r\nEND:VCALENDAR\r\n")
                          .arg(uid, QDateTime(QDate(2026, 3, 1 + i % 28), QTime(i / 60 % 24, i % 60))
                                        .toString(QStringLiteral("yyyyMMdd'T'hhmmss")))
                          .arg(i));
    }
    return events;
}

void addLocalItems(const QString &dir, int count)
{
    for (int i = 0; i < count; ++i)
        QVERIFY(AppendItem(dir, QStringLiteral("202604%1.pdt").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
                           QStringLiteral("%1:%2").arg(i / 60 % 24, 2, 10, QLatin1Char('0')).arg(i % 60, 2, 10, QLatin1Char('0')),
                           QStringLiteral("Here %1").arg(i)));
}

} // namespace

class tst_SyncRunThread : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void runsOnItsOwnThread();
    void endedHalfWay_data();
    void endedHalfWay();

private:
    std::unique_ptr<SyncRunThread> newRun(QThread **clientThread = nullptr);
    SyncResult runToEnd();

    CalendarServer m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_SyncRunThread::init()
{
    QVERIFY(m_server.start());
    m_dir = std::make_unique<QTemporaryDir>();
}

void tst_SyncRunThread::cleanup()
{
    m_server.stop();
}

std::unique_ptr<SyncRunThread> tst_SyncRunThread::newRun(QThread **clientThread)
{
    auto run = std::make_unique<SyncRunThread>(m_dir->path(), m_server.url());
    run->setCredentials(QStringLiteral("ann"), QStringLiteral("pw"));
    run->setClientSetup([clientThread](CalDavClient &client) {
        client.setTimeout(std::chrono::seconds(20));
        if (clientThread)
            *clientThread = QThread::currentThread();
    });
    return run;
}

SyncResult tst_SyncRunThread::runToEnd()
{
    const std::unique_ptr<SyncRunThread> run = newRun();
    QSignalSpy finished(run.get(), &SyncRunThread::finished);
    run->start();
    if (!finished.wait(60000))
        return SyncResult{false, QStringLiteral("the run never finished"), {}, {}, 0, 0, 0, 0, 0};
    return finished.first().first().value<SyncResult>();
}

// Both ways at once, the client on another thread, the answers on this one.
void tst_SyncRunThread::runsOnItsOwnThread()
{
    QVERIFY(m_server.putEvents(phoneEvents(250)));
    addLocalItems(m_dir->path(), 50);

    QThread *clientThread = nullptr;
    const std::unique_ptr<SyncRunThread> run = newRun(&clientThread);
    QList<QThread *> answeredOn;
    connect(run.get(), &SyncRunThread::finished, this, [&answeredOn] { answeredOn << QThread::currentThread(); });
    connect(run.get(), &SyncRunThread::progressed, this, [&answeredOn] { answeredOn << QThread::currentThread(); });
    QSignalSpy finished(run.get(), &SyncRunThread::finished);
    run->start();
    QVERIFY(finished.wait(60000));
    const SyncResult result = finished.first().first().value<SyncResult>();
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.downloaded, 250);
    QCOMPARE(result.uploaded, 50);
    QVERIFY(clientThread && clientThread != QThread::currentThread());
    QCOMPARE(answeredOn.count(QThread::currentThread()), answeredOn.size());
    QCOMPARE(answeredOn.size(), 301);
    QCOMPARE(itemsOf(m_dir->path()).size(), 300);
    QCOMPARE(m_server.events().size(), 300);
    QTest::qWait(50);
    QCOMPARE(finished.size(), 1);
}

void tst_SyncRunThread::endedHalfWay_data()
{
    QTest::addColumn<int>("stepsBefore"); // steps done when the program quits; -1: at once
    QTest::newRow("at once") << -1;
    QTest::newRow("after the first step") << 1;
    QTest::newRow("half-way") << 150;
}

// The program quits during a sync: the run stops between two steps, with no crash, and the
// next sync finishes what it left without doubling an item or an event.
void tst_SyncRunThread::endedHalfWay()
{
    QFETCH(int, stepsBefore);
    QVERIFY(m_server.putEvents(phoneEvents(150)));
    addLocalItems(m_dir->path(), 150);
    {
        std::unique_ptr<SyncRunThread> run = newRun();
        int done = 0;
        connect(run.get(), &SyncRunThread::progressed, this, [&done](int steps) { done = steps; });
        run->start();
        if (stepsBefore > 0)
            QTRY_VERIFY_WITH_TIMEOUT(done >= stepsBefore, 30000);
        run.reset();
    }

    const SyncResult result = runToEnd();
    QVERIFY2(result.ok, qPrintable(result.error));
    QStringList items = itemsOf(m_dir->path());
    QCOMPARE(items.size(), 300);
    items.removeDuplicates();
    QCOMPARE(items.size(), 300);
    QStringList summaries;
    for (const QJsonValue &event : m_server.events())
        summaries << event.toString().section(QStringLiteral("SUMMARY:"), 1).section(QStringLiteral("\r\n"), 0, 0);
    QCOMPARE(summaries.size(), 300);
    summaries.removeDuplicates();
    QCOMPARE(summaries.size(), 300);
    // Nothing left to do.
    const SyncResult again = runToEnd();
    QVERIFY2(again.ok, qPrintable(again.error));
    QCOMPARE(again.uploaded + again.downloaded + again.deletedHere + again.deletedOnServer, 0);
}

QTEST_GUILESS_MAIN(tst_SyncRunThread)
#include "tst_syncrunthread.moc"

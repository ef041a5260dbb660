/*
 * Checks when a schedule asks for the next sync and what it says about the last one, with no sync
 * behind it. A test brings the schedule into a run by waiting for due(), hands runFinished() a
 * made-up result, then reads nextIn() or status(). The schedule counts as running from due() until
 * runFinished(), so the two have to alternate.
 */
#include "syncschedule.h"
#include "testsupport.h"

#include <QSignalSpy>

using namespace std::chrono;
using namespace std::chrono_literals;

// Lets the data tables hold milliseconds as a column type, for addColumn and QFETCH.
Q_DECLARE_METATYPE(milliseconds)

namespace {

// Brings the schedule into a run: "Sync now" and its due().
bool enterRun(SyncSchedule &schedule)
{
    // wait() counts what arrives while it waits, so due() has to come from the event loop after
    // syncNow() has returned. Emitted inside that call, it would leave this waiting out the 5
    // seconds and returning false.
    QSignalSpy due(&schedule, &SyncSchedule::due);
    schedule.syncNow();
    return due.wait(5000) && schedule.isRunning();
}

SyncResult ended(bool ok, const QString &error = {})
{
    SyncResult result;
    result.ok = ok;
    result.error = error;
    // A fixed time, so that the status text can be compared; the 5 seconds would show if the text
    // held them.
    result.finished = QDateTime(QDate(2026, 3, 10), QTime(10, 42, 5));
    return result;
}

// Within the second or so that passes between planning and asking.
bool near(std::optional<milliseconds> actual, milliseconds expected)
{
    // An expected 30 s accepts anything above 28 s up to 30 s; with nothing planned the answer is
    // false.
    return actual && *actual <= expected && *actual > expected - 2s;
}

} // namespace

class tst_SyncSchedule : public QObject
{
    Q_OBJECT

private slots:
    void retryDelay_data();
    void retryDelay();
    void startIsDueAtOnce();
    void afterARun_data();
    void afterARun();
    void changesAreCoalesced();
    void status();
};

void tst_SyncSchedule::retryDelay_data()
{
    QTest::addColumn<int>("failures");
    QTest::addColumn<milliseconds>("expected");
    QTest::newRow("first") << 1 << milliseconds(30s);
    QTest::newRow("second") << 2 << milliseconds(1min);
    QTest::newRow("fifth") << 5 << milliseconds(8min);
    // The delay doubles from 30 s: the fifth failure gives 30 s * 16 = 8 min, the sixth would give
    // 16 min and is held at 15.
    QTest::newRow("sixth: the regular interval") << 6 << milliseconds(15min);
    QTest::newRow("hundredth") << 100 << milliseconds(15min);
}

void tst_SyncSchedule::retryDelay()
{
    QFETCH(int, failures);
    QFETCH(milliseconds, expected);
    QCOMPARE(SyncSchedule::retryDelay(failures), expected);
}

void tst_SyncSchedule::startIsDueAtOnce()
{
    SyncSchedule schedule;
    QSignalSpy due(&schedule, &SyncSchedule::due);
    schedule.start();
    QVERIFY(due.wait(5000));
    QVERIFY(schedule.isRunning());
    // During a run no next time is planned.
    QVERIFY(!schedule.nextIn());

    // Asked again during the run: nothing starts beside it.
    schedule.syncNow();
    schedule.itemsChanged();
    QTest::qWait(50);
    QCOMPARE(due.size(), 1);
}

void tst_SyncSchedule::afterARun_data()
{
    QTest::addColumn<int>("failuresBefore");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("duringRun"); // "", "change" or "now"
    QTest::addColumn<milliseconds>("expected");

    QTest::newRow("went through") << 0 << true << "" << milliseconds(SyncSchedule::Interval);
    QTest::newRow("failed") << 0 << false << "" << milliseconds(30s);
    // One failure before and this one make two in a row, hence the second delay.
    QTest::newRow("failed again") << 1 << false << "" << milliseconds(1min);
    QTest::newRow("went through after failures") << 3 << true << "" << milliseconds(SyncSchedule::Interval);
    QTest::newRow("items changed during the run") << 0 << true << "change" << milliseconds(SyncSchedule::ChangeDelay);
    // A change does not bring the retry forward, whereas "Sync now" in the next row does.
    QTest::newRow("failed, items changed during it") << 1 << false << "change" << milliseconds(1min);
    QTest::newRow("failed, Sync now during it") << 1 << false << "now" << milliseconds(0);
}

void tst_SyncSchedule::afterARun()
{
    QFETCH(int, failuresBefore);
    QFETCH(bool, ok);
    QFETCH(QString, duringRun);
    QFETCH(milliseconds, expected);

    SyncSchedule schedule;
    // syncNow() starts each run without waiting for the retry, and the count of failures survives
    // it.
    for (int i = 0; i < failuresBefore; ++i) {
        QVERIFY(enterRun(schedule));
        schedule.runFinished(ended(false, "no network"));
    }
    QVERIFY(enterRun(schedule));
    if (duringRun == QLatin1String("change"))
        schedule.itemsChanged();
    else if (duringRun == QLatin1String("now"))
        schedule.syncNow();
    schedule.runFinished(ended(ok, ok ? QString() : QStringLiteral("no network")));
    QVERIFY(!schedule.isRunning());
    QVERIFY2(near(schedule.nextIn(), expected), qPrintable(QString::number(schedule.nextIn().value_or(-1ms).count())));
}

void tst_SyncSchedule::changesAreCoalesced()
{
    SyncSchedule schedule;
    QVERIFY(enterRun(schedule));
    schedule.runFinished(ended(true));

    schedule.itemsChanged();
    const std::optional<milliseconds> first = schedule.nextIn();
    QVERIFY(near(first, SyncSchedule::ChangeDelay));
    schedule.itemsChanged(); // the burst's sync is not put off
    QVERIFY(schedule.nextIn() <= first);

    // After a failure a change waits for the retry.
    QVERIFY(enterRun(schedule));
    schedule.runFinished(ended(false, "no network"));
    schedule.itemsChanged();
    // The run before this failure went through, so it counts as the first: 30 s.
    QVERIFY(near(schedule.nextIn(), 30s));
}

void tst_SyncSchedule::status()
{
    SyncSchedule schedule;
    QVERIFY(enterRun(schedule));
    schedule.runFinished(ended(true));
    QCOMPARE(schedule.status(), QStringLiteral("Last synced 10:42"));
    // The C locale's short time holds the seconds.
    const QLocale before;
    QLocale::setDefault(QLocale::c());
    QVERIFY(enterRun(schedule));
    schedule.runFinished(ended(true));
    // Put back before the comparison, because a failing QCOMPARE returns at once and would skip
    // it.
    QLocale::setDefault(before);
    QCOMPARE(schedule.status(), QStringLiteral("Last synced 10:42"));
    QVERIFY(enterRun(schedule));
    schedule.runFinished(ended(false, "No connection to 127.0.0.1: Connection refused"));
    QCOMPARE(schedule.status(), QStringLiteral("Not synced: No connection to 127.0.0.1: Connection refused"));
}

VANTLE_TEST_MAIN(tst_SyncSchedule)
#include "tst_syncschedule.moc"

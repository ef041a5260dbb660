/*
 * Runs SyncController against a temporary settings file and, in place of real sync sessions,
 * FakeRuns, which records each start and holds the run open until the test ends it. A test saves
 * an account, starts the controller, waits for the run to begin, then calls finish with a chosen
 * result and looks at status, signals and the time to the next run. Turning the event loop before
 * a count is compared gives an unwanted extra run the chance to show itself. The last test leaves
 * FakeRuns out and uses the controller's default run starter with a module path that does not
 * exist.
 */
#include "synccontroller.h"
#include "syncmodule.h"
#include "syncschedule.h"
#include "testsupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace std::chrono_literals;

namespace {

// Stands in for the sync session: keeps each run's callback until the test ends the run.
struct FakeRuns
{
    // Callbacks of runs not yet ended, oldest first: the starter appends, finish takes from the
    // front. The other members only grow, so they still tell of runs that are over.
    QList<std::function<void(const SyncResult &)>> pending;
    QList<SyncAccount> accounts;
    QList<bool> acceptedDeletions;
    int started = 0;

    SyncController::RunStarter starter()
    {
        // The lambda keeps a pointer to this FakeRuns. Tests declare it before the controller, so
        // that it is destroyed after the controller that holds the starter.
        return [this](const QString &, const SyncAccount &account, bool acceptDeletions, QObject *,
                      std::function<void(const SyncResult &)> done) {
            ++started;
            accounts << account;
            acceptedDeletions << acceptDeletions;
            pending << std::move(done);
        };
    }
    // Ends the oldest open run with the given result. At least one run must be pending, because
    // takeFirst may not be called on an empty list; hence the tests first wait for the start
    // count.
    void finish(bool ok, const QString &error = {}, const QStringList &unheld = {}, int deletionsHeld = 0)
    {
        SyncResult result;
        result.ok = ok;
        result.error = error;
        result.unheld = unheld;
        result.deletionsHeld = deletionsHeld;
        // A fixed time makes the status text predictable: 10:42:05 is shown as "Last synced
        // 10:42", without the seconds.
        result.finished = QDateTime(QDate(2026, 3, 10), QTime(10, 42, 5));
        // The callback leaves the list before it is called, so a run started from inside it would
        // be appended without disturbing this one.
        pending.takeFirst()(result);
    }
};

SyncAccount account()
{
    SyncAccount account;
    account.server = QUrl(QStringLiteral("https://dav.example.org/"));
    account.user = QStringLiteral("ann");
    account.calendar = QUrl(QStringLiteral("https://dav.example.org/ann/work/"));
    account.calendarName = QStringLiteral("Work");
    return account;
}

// Lets timers that are due now fire.
void turnEventLoop()
{
    // One pass may post events or start zero timers that only a later pass handles, hence more
    // than one.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class tst_SyncController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void offRunsNothing();
    void runAtStartAndStatus_data();
    void runAtStartAndStatus();
    void changesAreCoalesced();
    void askedDuringARunComesAfterIt();
    void turnedOffDuringARun();
    void heldDeletionsAcceptedOnce();
    void missingModuleIsTheStatus();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    // Valid only after init() has made the folder.
    QString settingsFile() const { return m_dir->filePath(QStringLiteral("settings.ini")); }
};

void tst_SyncController::init()
{
    // Qt Test calls init() before each test function and each data row. Replacing the pointer
    // deletes the previous folder, so an account saved by one test cannot switch sync on in the
    // next.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SyncController::offRunsNothing()
{
    FakeRuns runs;
    SyncController controller(m_dir->path(), settingsFile(), runs.starter());
    QSignalSpy status(&controller, &SyncController::statusChanged);
    controller.start();
    controller.itemsChanged();
    controller.syncNow();
    turnEventLoop();
    QCOMPARE(runs.started, 0);
    QVERIFY(!controller.isOn());
    // An empty value means that no run is planned.
    QVERIFY(!controller.nextIn());
    QVERIFY(controller.status().isEmpty());
    QCOMPARE(status.count(), 0);
}

void tst_SyncController::runAtStartAndStatus_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("expected");
    QTest::newRow("went through") << true << QStringLiteral("Last synced 10:42");
    QTest::newRow("failed") << false << QStringLiteral("Not synced: The server refused the password.");
}

void tst_SyncController::runAtStartAndStatus()
{
    QFETCH(bool, ok);
    QFETCH(QString, expected);
    QVERIFY(account().save(settingsFile()));
    FakeRuns runs;
    SyncController controller(m_dir->path(), settingsFile(), runs.starter());
    QSignalSpy status(&controller, &SyncController::statusChanged);
    controller.start();
    QVERIFY(controller.isOn());
    // QTRY_COMPARE keeps the event loop turning until the count matches, so it does not matter
    // whether start() begins the run itself or leaves it to a timer.
    QTRY_COMPARE(runs.started, 1);
    QCOMPARE(runs.accounts.first().calendar, account().calendar);
    QCOMPARE(controller.status(), QStringLiteral("Syncing..."));
    QVERIFY(controller.isRunning());

    // Both rows pass the same error and the same unheld item. The successful run must therefore
    // ignore the error text, and the failed one must ignore the item.
    runs.finish(ok, QStringLiteral("The server refused the password."), {QStringLiteral("Yoga: repeats on weekdays")});
    QCOMPARE(controller.status(), expected);
    // Two changes in all: to "Syncing..." and then to the outcome.
    QCOMPARE(status.count(), 2);
    QCOMPARE(status.last().first().toString(), expected);
    QVERIFY(!controller.isRunning());
    // A failed run says nothing of what the server holds.
    QCOMPARE(controller.unheld().size(), ok ? 1 : 0);
    // Retried, or synced again at the interval; nothing before.
    QVERIFY(controller.nextIn() > (ok ? 14min : 20s));
    turnEventLoop();
    QCOMPARE(runs.started, 1);
}

void tst_SyncController::changesAreCoalesced()
{
    QVERIFY(account().save(settingsFile()));
    FakeRuns runs;
    SyncController controller(m_dir->path(), settingsFile(), runs.starter());
    controller.start();
    QTRY_COMPARE(runs.started, 1);
    // The first run has to end before the changes come; a change during a run is a different case,
    // tested in askedDuringARunComesAfterIt.
    runs.finish(true);

    for (int i = 0; i < 3; ++i)
        controller.itemsChanged();
    const auto next = controller.nextIn();
    // nextIn() counts down, so the lower bound leaves two seconds for a slow machine between the
    // last change and the question.
    QVERIFY(next && *next <= SyncSchedule::ChangeDelay && *next > SyncSchedule::ChangeDelay - 2s);
    turnEventLoop();
    QCOMPARE(runs.started, 1);
}

void tst_SyncController::askedDuringARunComesAfterIt()
{
    QVERIFY(account().save(settingsFile()));
    FakeRuns runs;
    SyncController controller(m_dir->path(), settingsFile(), runs.starter());
    controller.start();
    QTRY_COMPARE(runs.started, 1);
    // Never two at once.
    controller.syncNow();
    controller.itemsChanged();
    turnEventLoop();
    QCOMPARE(runs.started, 1);
    runs.finish(true);
    QTRY_COMPARE(runs.started, 2);
}

void tst_SyncController::turnedOffDuringARun()
{
    QVERIFY(account().save(settingsFile()));
    FakeRuns runs;
    SyncController controller(m_dir->path(), settingsFile(), runs.starter());
    QSignalSpy availability(&controller, &SyncController::availabilityChanged);
    controller.start();
    QTRY_COMPARE(runs.started, 1);
    QCOMPARE(availability.count(), 1);

    // The file is cleared first because accountChanged() carries no account: the controller has to
    // find out from the settings that there is none.
    QVERIFY(SyncAccount::clear(settingsFile()));
    controller.accountChanged();
    QVERIFY(!controller.isOn());
    QCOMPARE(availability.count(), 2);
    QCOMPARE(availability.last().first().toBool(), false);
    QVERIFY(controller.status().isEmpty());
    // The run that was under way ends unheard; nothing more is planned.
    runs.finish(false, QStringLiteral("Timed out."));
    QVERIFY(controller.status().isEmpty());
    QVERIFY(!controller.nextIn());
    controller.itemsChanged();
    turnEventLoop();
    QCOMPARE(runs.started, 1);
}

// The user's confirmation carries out the deletions of one run, the one it starts; without
// deletions held back it starts nothing.
void tst_SyncController::heldDeletionsAcceptedOnce()
{
    QVERIFY(account().save(settingsFile()));
    FakeRuns runs;
    SyncController controller(m_dir->path(), settingsFile(), runs.starter());
    controller.start();
    QTRY_COMPARE(runs.started, 1);
    controller.acceptDeletions(); // during a run, none are held yet
    runs.finish(true);
    controller.acceptDeletions();
    turnEventLoop();
    QCOMPARE(runs.started, 1);

    controller.syncNow();
    QTRY_COMPARE(runs.started, 2);
    // The last argument is the number of deletions held back, which is what gives the next
    // acceptDeletions() something to confirm.
    runs.finish(false, QStringLiteral("The calendar no longer lists 3 of the 4 events."), {}, 3);
    QCOMPARE(controller.deletionsHeld(), 3);
    controller.acceptDeletions();
    QTRY_COMPARE(runs.started, 3);
    // The count drops to 0 once the confirmed run has started, before its result is in.
    QCOMPARE(controller.deletionsHeld(), 0);
    runs.finish(true);

    controller.syncNow();
    QTRY_COMPARE(runs.started, 4);
    // Runs in order: at start, asked for, confirmed, asked for again. Permission goes to the third
    // and is gone by the fourth.
    QCOMPARE(runs.acceptedDeletions, (QList<bool>{false, false, true, false}));
}

// The real run starter where the sync module is not installed: sync tells why, runs nothing
// else, and tries again later as after any failure.
void tst_SyncController::missingModuleIsTheStatus()
{
    const QString missing = m_dir->filePath(SyncModule::FileName);
    // The path has to be set before the controller starts, since the first run already looks for
    // the module there.
    SyncModule::setFilePath(missing);
    QVERIFY(account().save(settingsFile()));
    SyncController controller(m_dir->path(), settingsFile());
    controller.start();
    QTRY_VERIFY2(controller.status().contains(QStringLiteral("module %1 is missing").arg(missing)),
                 qPrintable(controller.status()));
    QVERIFY(!controller.isRunning());
    QVERIFY(controller.isOn());
    // The same lower bound as for the failed run in runAtStartAndStatus.
    QVERIFY(controller.nextIn() > 20s);
}

VANTLE_TEST_MAIN(tst_SyncController)
#include "tst_synccontroller.moc"

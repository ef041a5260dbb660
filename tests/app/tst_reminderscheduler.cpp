/*
 * Drives ReminderScheduler with a clock set by hand and checks what it announces, when, and what
 * it records as the last moment watched. Desk stands in for the day list, the calendar, the timer
 * and, in many tests, the alert; its clock is the scheduler's too, so an alert is stamped with the
 * time of the tick that showed it. A search must choose the next reminder before ticks can
 * announce it. Moving the clock without ticks plays sleep or an open window. Watch adds the
 * settings and the record file that missed reminders need.
 */
#include "alertpresenter.h"
#include "clock.h"
#include "clocktime.h"
#include "frmmessage.h"
#include "item.h"
#include "reminderalert.h"
#include "remindercalendar.h"
#include "reminderdaylist.h"
#include "reminderscheduler.h"
#include "remindersettings.h"
#include "remindertimer.h"
#include "testsupport.h"
#include "watchedrecord.h"

#include <QFile>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <algorithm>
#include <stdexcept>

namespace {

const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime at(const QString &text)
{
    // The format has no milliseconds; a test that needs them adds them afterwards. In debug builds
    // the assert stops at a mistyped time instead of letting an invalid one into the clock.
    const QDateTime result = QDateTime::fromString(text, DateTimeFormat);
    Q_ASSERT(result.isValid());
    return result;
}

// The main window as the scheduler sees it: item files by date, the calendar's selected date,
// the items of the day the scheduler loaded, the timer, and an alert that records what it shows
// and when.
class Desk : public ReminderDayList, public ReminderCalendar, public ReminderTimer,
             public ReminderAlert
{
public:
    ManualClock clock;
    QMap<QDate, QList<Item>> files;
    // Set by the tests at a load or search and by followDay() otherwise. After a midnight passed
    // in ticks it matches the loaded day only if the scheduler told the calendar.
    QDate selected;
    QDate loaded;
    QList<Item> rows;
    bool timerOn = true;
    QStringList log; // timer switches and alerts, in order
    QStringList announced; // "yyyy-MM-dd HH:mm:ss message"
    // Mutable because the row getters are const in the interface. The count lets scenario() see
    // whether a tick touched the list at all.
    mutable int reads = 0;
    mutable int readsOutside = 0;

    // "yyyy-MM-dd time|message"; rows keep the order in which they are filed.
    void file(const QString &entry)
    {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        const QDate date = QDate::fromString(entry.left(10), Qt::ISODate);
        files[date].append(Item{entry.mid(11, bar - 11), entry.mid(bar + 1)});
    }

    // As the new item dialog does it: the item goes in its place by time, in the file only; the
    // scheduler sees it at its next load.
    void add(const QString &entry)
    {
        const qsizetype bar = entry.indexOf(QLatin1Char('|'));
        const QDate date = QDate::fromString(entry.left(10), Qt::ISODate);
        const Item item{entry.mid(11, bar - 11), entry.mid(bar + 1)};
        QList<Item> &items = files[date];
        qsizetype place = 0;
        while (place < items.size()) {
            // The search stops at the first later time, so an item goes behind those of its own
            // minute: 10:00 added to 09:00, 10:00, 11:00 lands third. Rows with unreadable times
            // are stepped over. The added item's own time must be readable, as it is used without
            // a check.
            const auto time = ClockTime::read(items[place].Time);
            if (time && *time > *ClockTime::read(item.Time))
                break;
            ++place;
        }
        items.insert(place, item);
    }

    void loadDay(const QDate &date) override
    {
        loaded = date;
        // A copy, so what add() puts into the files afterwards does not show in these rows until
        // the day is loaded again. A date with nothing filed gives an empty list.
        rows = files.value(date);
    }

    int rowCount() const override
    {
        ++reads;
        return int(rows.size());
    }
    QString rowTime(int row) const override { return rowAt(row).Time; }
    QString rowMessage(int row) const override { return rowAt(row).Message; }

    void followDay(const QDate &date) override { selected = date; }

    void setTimerEnabled(bool enabled) override
    {
        timerOn = enabled;
        log << (enabled ? "on" : "off");
    }

    void ShowReminder(const QString &message) override
    {
        log << "show";
        announced << clock.now().toString(DateTimeFormat) + QLatin1Char(' ') + message;
    }
    // "<now> missed <due> message"
    void ShowMissedReminder(const QDateTime &due, const QString &message) override
    {
        log << "missed";
        announced << clock.now().toString(DateTimeFormat) + QStringLiteral(" missed ")
                         + due.toString(DateTimeFormat) + QLatin1Char(' ') + message;
    }

private:
    Item rowAt(int row) const
    {
        ++reads;
        // Rows count from 1. A row outside the list gives an empty item and is counted instead of
        // ending the test at once, and scenario() then requires that count to be 0.
        if (row < 1 || row > rows.size()) {
            ++readsOutside;
            return {};
        }
        return rows[row - 1];
    }
};

class ThrowingAlert : public ReminderAlert
{
public:
    int calls = 0;
    void ShowReminder(const QString &) override
    {
        // Counted before the throw, so a failed attempt shows up as well and a second try can be
        // told from none.
        ++calls;
        throw std::runtime_error("no display");
    }
    void ShowMissedReminder(const QDateTime &, const QString &) override
    {
        ++calls;
        throw std::runtime_error("no display");
    }
};

// The data folder's record and the settings file of one test; missed reminders on unless told.
struct Watch
{
    // Declared first because the settings and the record take their paths from it. Members are
    // destroyed in reverse order, so the folder also outlives both.
    QTemporaryDir dir;
    ReminderSettings settings{dir.filePath(QStringLiteral("settings.ini"))};
    WatchedRecord record{dir.path()};

    explicit Watch(bool on = true) { settings.setMissedRemindersOn(on); }

    // "<none>" when there is no record.
    QString recorded() const
    {
        QFile file(record.filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed()
                                              : QStringLiteral("<none>");
    }
    void setRecorded(const QByteArray &text)
    {
        // Writes the bytes as they are, past WatchedRecord, so that a test can plant an empty or
        // damaged record. Opening for writing alone drops what the file held before.
        QFile file(record.filePath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// A run of the program as start-up makes it: the load's search, then the missed reminders.
void startRun(ReminderScheduler &scheduler, Desk &desk, Watch &watch)
{
    desk.selected = desk.clock.today();
    scheduler.nextReminder().Index = 0;
    scheduler.FindNextReminder();
    // Settings and record are handed over after the first search, so that search runs without
    // them. ShowMissedReminders() comes last, as it needs both.
    scheduler.setMissedReminders(&watch.settings, &watch.record);
    scheduler.ShowMissedReminders();
}

void runSeconds(ReminderScheduler &scheduler, Desk &desk, int seconds)
{
    for (; seconds > 0; --seconds) {
        // The clock moves before the tick, so N seconds from 10:00:00 give ticks at 10:00:01 up to
        // and including 10:00:00 plus N. The starting second itself gets no tick.
        desk.clock.advance(1);
        scheduler.Timer1_Timer();
    }
}

} // namespace

class tst_ReminderScheduler : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
    void sameTimeAddsTextInOneWindow();
    void failingAlertLeavesTimerRunning();
    void missedAtStart_data();
    void missedAtStart();
    void startedAgainShowsNothingTwice();
    void missedAcrossMidnight_data();
    void missedAcrossMidnight();
    void failingMissedAlertIsTriedOnce();
    void recordFollowsWhatWasWatched();
    void settingOffWritesNothing();
};

void tst_ReminderScheduler::scenario_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("items");
    // tick | run N (N seconds, a tick each) | set <date time> (no ticks: the window is open or
    // the machine sleeps; or the clock is set) | add <item> (unseen until the next search) |
    // change <item> (added, and the scheduler told) | minimise
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("announced");
    // The row waiting at the end of the script, counted from 1, or 0 when none is left.
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("rolledOver");

    QTest::newRow("started after the first items: only later ones")
        << "2001-03-05 10:00:30"
        << QStringList{"2001-03-05 09:00|Nine", "2001-03-05 10:00|Ten",
                       "2001-03-05 10:30|Half past ten"}
        << QStringList{"tick", "run 3600"}
        << QStringList{"2001-03-05 10:30:00 Half past ten"} << 0 << false;

    QTest::newRow("started a second early: first tick at the time")
        << "2001-03-05 09:59:59" << QStringList{"2001-03-05 10:00|Ten"}
        << QStringList{"tick", "run 5"} << QStringList{"2001-03-05 10:00:00 Ten"} << 0 << false;

    // One tick announces one reminder, so two in the same minute need two ticks: First at
    // 10:00:00, Second at 10:00:01. Third, in row 3, is then the one waiting.
    QTest::newRow("same time: second one tick later")
        << "2001-03-05 09:59:58"
        << QStringList{"2001-03-05 10:00|First", "2001-03-05 10:00|Second",
                       "2001-03-05 10:05|Third"}
        << QStringList{"run 10"}
        << QStringList{"2001-03-05 10:00:00 First", "2001-03-05 10:00:01 Second"} << 3 << false;

    // No tick comes between 09:00:00 and the search at 10:15:00, so 09:30 and 10:00 go by unseen.
    // A search on the same day looks only after now and finds 11:00.
    QTest::newRow("passed while the window was open: Minimise looks only later")
        << "2001-03-05 09:00:00"
        << QStringList{"2001-03-05 09:30|Passed", "2001-03-05 10:00|Also passed",
                       "2001-03-05 11:00|Later"}
        << QStringList{"set 2001-03-05 10:15:00", "minimise", "run 3600"}
        << QStringList{"2001-03-05 11:00:00 Later"} << 0 << false;

    QTest::newRow("empty day list") << "2001-03-05 10:00:00" << QStringList{}
                                    << QStringList{"run 120"} << QStringList{} << 0 << false;

    // The item for 10:05 is in the file before its time, but after B no row is left to wait for
    // and ticks alone do not load the day again. It stays unannounced although the script runs to
    // 10:11:59.
    QTest::newRow("after the last row nothing until a search")
        << "2001-03-05 09:59:59" << QStringList{"2001-03-05 10:00|A", "2001-03-05 10:01|B"}
        << QStringList{"run 120", "add 2001-03-05 10:05|Added later", "run 600"}
        << QStringList{"2001-03-05 10:00:00 A", "2001-03-05 10:01:00 B"} << 0 << false;

    QTest::newRow("midnight: item at 00:00 at the first tick of the day")
        << "2001-03-05 23:59:58"
        << QStringList{"2001-03-05 23:00|Yesterday", "2001-03-06 00:00|Midnight",
                       "2001-03-06 00:01|One past"}
        << QStringList{"run 90"}
        << QStringList{"2001-03-06 00:00:00 Midnight", "2001-03-06 00:01:00 One past"} << 0
        << false;

    QTest::newRow("midnight: first row chosen, waits for its time")
        << "2001-03-05 23:59:59" << QStringList{"2001-03-06 08:00|Eight"}
        << QStringList{"run 1", "set 2001-03-06 07:59:58", "run 3"}
        << QStringList{"2001-03-06 08:00:00 Eight"} << 0 << false;

    // A new day starts at its first row, not at now. The tick at 10:00:00 takes Eight, the next
    // one Nine, though both are past, and Eleven waits for its own time. This is what sets a new
    // day apart from a search within the same day.
    QTest::newRow("wakes at 10:00 on a later day")
        << "2001-03-05 22:00:00"
        << QStringList{"2001-03-07 08:00|Eight", "2001-03-07 09:00|Nine",
                       "2001-03-07 11:00|Eleven"}
        << QStringList{"tick", "set 2001-03-07 10:00:00", "tick", "run 3601"}
        << QStringList{"2001-03-07 10:00:00 Eight", "2001-03-07 10:00:01 Nine",
                       "2001-03-07 11:00:00 Eleven"}
        << 0 << false;

    // The new day has no row to choose, so DayRolledOver stays set for a later search; the next
    // case shows what that is for.
    QTest::newRow("rollover onto an empty day keeps the flag")
        << "2001-03-05 23:59:59" << QStringList{"2001-03-05 09:00|Old"}
        << QStringList{"run 5"} << QStringList{} << 0 << true;

    // Because the flag is still set, the search at 10:00 takes the 08:00 item although it has
    // passed. Finding it clears the flag. Without the rollover the same search would look only
    // after 10:00.
    QTest::newRow("rollover onto an empty day, earlier item added, Minimise")
        << "2001-03-05 23:59:59" << QStringList{}
        << QStringList{"run 1", "set 2001-03-06 10:00:00", "add 2001-03-06 08:00|Added",
                       "minimise", "tick"}
        << QStringList{"2001-03-06 10:00:00 Added"} << 0 << false;

    // Going back a day is not treated as a new day: 08:00 is before the clock's 09:00 and stays
    // silent, while 09:15 is still to come.
    QTest::newRow("clock set back a day: that day's items from then on")
        << "2001-03-06 09:00:00"
        << QStringList{"2001-03-05 08:00|Monday early", "2001-03-05 09:15|Monday",
                       "2001-03-06 09:30|Tuesday"}
        << QStringList{"set 2001-03-05 09:00:00", "run 1800"}
        << QStringList{"2001-03-05 09:15:00 Monday"} << 0 << false;

    // Going back, the 16th is searched from 23:58 on, so its morning item is left alone. Passing
    // midnight again is a real rollover, and the item at 00:00 is announced at its first tick. Row
    // 2 of the 17th, at 23:59, is left waiting.
    QTest::newRow("clock steps back over midnight, then passes it again")
        << "2001-03-17 23:58:50"
        << QStringList{"2001-03-16 09:00|16th morning", "2001-03-16 23:59|16th late",
                       "2001-03-17 00:00|17th midnight", "2001-03-17 23:59|17th late"}
        << QStringList{"tick", "set 2001-03-16 23:58:40", "run 90"}
        << QStringList{"2001-03-16 23:59:00 16th late", "2001-03-17 00:00:00 17th midnight"} << 2
        << false;

    // The change is told at 10:00:00, the very moment the item is due, and must not count as
    // passed. The next tick, at 10:00:01, announces it. The new item took row 1, so Later has
    // moved to row 2.
    QTest::newRow("added in the minute it falls due")
        << "2001-03-05 09:59:58" << QStringList{"2001-03-05 11:00|Later"}
        << QStringList{"run 1", "set 2001-03-05 10:00:00", "change 2001-03-05 10:00|Added at ten",
                       "run 3"}
        << QStringList{"2001-03-05 10:00:01 Added at ten"} << 2 << false;

    // After Eight, Nine is still waiting although its time is past. Telling the scheduler of a
    // change must keep that waiting row; a plain search for times after 10:00 would drop it.
    QTest::newRow("added while passed rows wait their tick")
        << "2001-03-06 22:00:00"
        << QStringList{"2001-03-07 08:00|Eight", "2001-03-07 09:00|Nine", "2001-03-07 11:00|Eleven"}
        << QStringList{"tick", "set 2001-03-07 10:00:00", "tick", "change 2001-03-07 12:00|Noon",
                       "run 7201"}
        << QStringList{"2001-03-07 10:00:00 Eight", "2001-03-07 10:00:01 Nine",
                       "2001-03-07 11:00:00 Eleven", "2001-03-07 12:00:00 Noon"}
        << 0 << false;

    // The counterpart of the case above: 09:00 was not waiting before the change, so adding it at
    // 10:00 does not bring it up.
    QTest::newRow("added for earlier today: not announced")
        << "2001-03-05 10:00:00" << QStringList{"2001-03-05 11:00|Eleven"}
        << QStringList{"tick", "change 2001-03-05 09:00|Nine", "run 3600"}
        << QStringList{"2001-03-05 11:00:00 Eleven"} << 0 << false;

    QTest::newRow("unreadable row passed over by the step")
        << "2001-03-05 09:29:59"
        << QStringList{"2001-03-05 09:30|A", "2001-03-05 junk|Bad", "2001-03-05 10:00|C"}
        << QStringList{"run 1900"}
        << QStringList{"2001-03-05 09:30:00 A", "2001-03-05 10:00:00 C"} << 0 << false;

    QTest::newRow("unreadable first row passed over after midnight")
        << "2001-03-05 23:59:59"
        << QStringList{"2001-03-06 junk|Bad", "2001-03-06 00:00|Zero"}
        << QStringList{"run 3"} << QStringList{"2001-03-06 00:00:00 Zero"} << 0 << false;

    // Rows that cannot be read count as no rows at all, so the flag stays set just as on an empty
    // day.
    QTest::newRow("only unreadable rows after midnight keep the flag")
        << "2001-03-05 23:59:59" << QStringList{"2001-03-06 25:00|Bad", "2001-03-06 |Empty"}
        << QStringList{"run 3"} << QStringList{} << 0 << true;
}

void tst_ReminderScheduler::scenario()
{
    QFETCH(QString, start);
    QFETCH(QStringList, items);
    QFETCH(QStringList, script);
    QFETCH(QStringList, announced);
    QFETCH(int, index);
    QFETCH(bool, rolledOver);

    Desk desk;
    desk.clock.set(at(start));
    for (const QString &entry : items)
        desk.file(entry);
    // One Desk plays the day list, the calendar, the timer and the alert, which is why its log can
    // show timer switches and alerts in one order.
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);

    // As the main window's load does it.
    desk.selected = desk.clock.today();
    scheduler.nextReminder().Index = 0;
    scheduler.FindNextReminder();
    desk.setTimerEnabled(true);
    // Drops the switching on from the setup, so that the log holds nothing but what the ticks and
    // searches cause.
    desk.log.clear();

    int quietTicksThatRead = 0;
    auto tick = [&] {
        // A tick comes every second, so one that announces nothing and stays on the same day must
        // not read any row. Reads made by a search or a change fall outside this measurement,
        // since those are called directly from the script.
        const int reads = desk.reads;
        const qsizetype shown = desk.announced.size();
        const QDate day = desk.loaded;
        scheduler.Timer1_Timer();
        if (desk.announced.size() == shown && desk.loaded == day && desk.reads != reads)
            ++quietTicksThatRead;
    };

    for (const QString &step : script) {
        const QString verb = step.section(QLatin1Char(' '), 0, 0);
        const QString rest = step.section(QLatin1Char(' '), 1);
        if (verb == "tick") {
            tick();
        } else if (verb == "run") {
            for (int i = rest.toInt(); i > 0; --i) {
                desk.clock.advance(1);
                tick();
            }
        } else if (verb == "set") {
            desk.clock.set(at(rest));
        } else if (verb == "add") {
            desk.add(rest);
        } else if (verb == "change") {
            desk.add(rest);
            scheduler.todayItemsChanged();
        } else if (verb == "minimise") {
            desk.selected = desk.clock.today();
            scheduler.FindNextReminder();
        } else {
            QFAIL(qPrintable("unknown step " + step));
        }
    }

    QCOMPARE(desk.announced, announced);
    QCOMPARE(scheduler.nextReminder().Index, index);
    QCOMPARE(scheduler.nextReminder().DayRolledOver, rolledOver);
    QCOMPARE(quietTicksThatRead, 0);
    QCOMPARE(desk.readsOutside, 0);
    // Today's items are watched, and the calendar has followed the day.
    QCOMPARE(desk.loaded, desk.clock.today());
    QCOMPARE(desk.selected, desk.loaded);
    // The timer is off exactly while each alert is being shown.
    QStringList aroundEachAlert;
    // Two alerts must give off, show, on, off, show, on. A timer left on during an alert, or
    // switched without one, breaks the pattern.
    for (qsizetype i = 0; i < announced.size(); ++i)
        aroundEachAlert << "off" << "show" << "on";
    QCOMPARE(desk.log, aroundEachAlert);
    QVERIFY(desk.timerOn);
}

void tst_ReminderScheduler::sameTimeAddsTextInOneWindow()
{
    Desk desk;
    desk.clock.set(at("2001-03-05 09:59:59"));
    desk.file("2001-03-05 10:00|First");
    desk.file("2001-03-05 10:00|Second");
    AlertPresenter alerts;
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, alerts);
    scheduler.FindNextReminder();

    scheduler.Timer1_Timer();
    QVERIFY(!alerts.isAlertOpen());

    desk.clock.advance(1);
    scheduler.Timer1_Timer();
    // A QPointer turns null when the window is deleted, so a window that closed itself would fail
    // the checks below instead of leaving a dangling pointer.
    QPointer<frmMessage> window = alerts.alertWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    // Each says its time: the second comes a tick later than its own minute.
    QCOMPARE(window->message(), QStringLiteral("10:00 First"));

    desk.clock.advance(1);
    scheduler.Timer1_Timer();
    QCOMPARE(alerts.alertWindow(), window.data());
    QCOMPARE(window->message(), QStringLiteral("10:00 First\n\n10:00 Second"));
    QVERIFY(window->isVisible());
    QVERIFY(window->isTopmost());
    // Comparing the presenter's pointer would not reveal an extra window left open beside it, so
    // the visible message windows of the whole application are counted.
    const QWidgetList windows = QApplication::topLevelWidgets();
    QCOMPARE(std::count_if(windows.begin(), windows.end(),
                           [](QWidget *w) { return qobject_cast<frmMessage *>(w) && w->isVisible(); }),
             1);
    delete window;
}

void tst_ReminderScheduler::failingAlertLeavesTimerRunning()
{
    Desk desk;
    desk.clock.set(at("2001-03-05 10:00:00"));
    desk.file("2001-03-05 10:00|Ten");
    desk.file("2001-03-05 10:01|Ten past");
    ThrowingAlert alert;
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, alert);
    scheduler.nextReminder().DayRolledOver = true; // takes 10:00 although it is now
    scheduler.FindNextReminder();
    QCOMPARE(scheduler.nextReminder().Index, 1);

    // QtTest fails the test if this message does not come, so the line checks that the failure is
    // reported as well as that the exception does not leave the tick.
    QTest::ignoreMessage(QtWarningMsg, "Reminder tick failed: no display");
    scheduler.Timer1_Timer();

    QVERIFY(desk.timerOn);
    QCOMPARE(desk.log, (QStringList{"off", "on"}));
}

void tst_ReminderScheduler::missedAtStart_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QByteArray>("record"); // "<none>": no file
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("shown"); // at start, then by the rule until 11:00
    // An announcement writes the record, and so do ten minutes without one. In the first row that
    // gives 10:30 for Later, then 10:40, 10:50 and 11:00, where the run ends.
    QTest::addColumn<QString>("recordAfter");
    QTest::addColumn<QString>("warning"); // empty: none

    const QString noWarning;

    QTest::newRow("both since 09:00, oldest first; then the rule")
        << true << QByteArray("2030-06-12T09:00:00\n") << "2030-06-12 10:00:00"
        << QStringList{"2030-06-12 10:00:00 missed 2030-06-12 09:30:00 Call Bob",
                       "2030-06-12 10:00:00 missed 2030-06-12 09:45:00 Tea", "2030-06-12 10:30:00 Later"}
        << "2030-06-12T11:00:00" << noWarning;
    QTest::newRow("setting off: the rule alone, record untouched")
        << false << QByteArray("2030-06-12T09:00:00\n") << "2030-06-12 10:00:00"
        << QStringList{"2030-06-12 10:30:00 Later"} << "2030-06-12T09:00:00" << noWarning;
    // Done, at 22:00, is before the record of 23:00 and is left out. Tea, at 09:45, is after the
    // start at 09:40, so it comes at its own time by the usual rule.
    QTest::newRow("from the evening before")
        << true << QByteArray("2030-06-11T23:00:00") << "2030-06-12 09:40:00"
        << QStringList{"2030-06-12 09:40:00 missed 2030-06-12 08:30:00 Before",
                       "2030-06-12 09:40:00 missed 2030-06-12 09:30:00 Call Bob", "2030-06-12 09:45:00 Tea",
                       "2030-06-12 10:30:00 Later"}
        << "2030-06-12T11:00:00" << noWarning;
    QTest::newRow("first run: no record")
        << true << QByteArray("<none>") << "2030-06-12 10:00:00" << QStringList{"2030-06-12 10:30:00 Later"}
        << "2030-06-12T11:00:00" << noWarning;
    // An empty file is reported with a warning, while a missing one, as on a first run, passes in
    // silence. Neither gives any missed reminders.
    QTest::newRow("empty record")
        << true << QByteArray("") << "2030-06-12 10:00:00" << QStringList{"2030-06-12 10:30:00 Later"}
        << "2030-06-12T11:00:00" << "is empty";
    QTest::newRow("garbage record")
        << true << QByteArray("\x01\x02not a time") << "2030-06-12 10:00:00"
        << QStringList{"2030-06-12 10:30:00 Later"} << "2030-06-12T11:00:00" << "does not hold a date and time";
    // A record ahead of the clock at the start is given up and replaced, as the expected 11:00
    // shows. It differs when the clock is set back during a run: there the record stays, see
    // recordFollowsWhatWasWatched().
    QTest::newRow("record in the future")
        << true << QByteArray("2031-01-01T00:00:00") << "2030-06-12 10:00:00"
        << QStringList{"2030-06-12 10:30:00 Later"} << "2030-06-12T11:00:00" << "lies ahead";
}

void tst_ReminderScheduler::missedAtStart()
{
    QFETCH(bool, on);
    QFETCH(QByteArray, record);
    QFETCH(QString, start);
    QFETCH(QStringList, shown);
    QFETCH(QString, recordAfter);
    QFETCH(QString, warning);

    Desk desk;
    for (const QString &entry : {"2030-06-11 22:00|Done", "2030-06-12 08:30|Before", "2030-06-12 09:30|Call Bob",
                                 "2030-06-12 09:45|Tea", "2030-06-12 10:30|Later"})
        desk.file(entry);
    desk.clock.set(at(start));
    Watch watch(on);
    if (record != "<none>")
        watch.setRecorded(record);
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);

    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Missed reminders not looked for: .*" + warning));
    startRun(scheduler, desk, watch);
    // The timer is off while they are shown, and all of them go to one alert in a row.
    QStringList log;
    // Missed reminders come first in the expected list, so looking at its first entry is enough.
    // With none to show, the timer must not be switched at all and the log stays empty.
    if (!shown.isEmpty() && shown.first().contains(" missed "))
        log << "off" << QStringList(shown.filter(" missed ").size(), QStringLiteral("missed")) << "on";
    QCOMPARE(desk.log, log);
    // Today's items are watched again, by the rule.
    QCOMPARE(desk.loaded, desk.clock.today());

    // Ends with a tick at exactly 11:00:00, the last moment the expected records and announcements
    // allow for.
    while (desk.clock.now() < at("2030-06-12 11:00:00"))
        runSeconds(scheduler, desk, 1);
    QCOMPARE(desk.announced, shown);
    QCOMPARE(watch.recorded(), recordAfter);
}

void tst_ReminderScheduler::startedAgainShowsNothingTwice()
{
    Desk desk;
    desk.file("2030-06-12 09:30|Call Bob");
    desk.file("2030-06-12 10:00|Ten");
    desk.file("2030-06-12 10:01|Ten past");
    Watch watch;
    watch.setRecorded("2030-06-12T09:00:00\n");
    desk.clock.set(at("2030-06-12 10:00:00"));
    {
        // At the start both 09:30 and 10:00 are missed, as the end of the range counts. The last
        // tick is at 10:00:40, and RecordWatched(true) saves that moment, which is what keeps Ten
        // out of the second run.
        ReminderScheduler first(desk.clock, desk, desk, desk, desk);
        startRun(first, desk, watch);
        runSeconds(first, desk, 40);
        // Exit.
        first.RecordWatched(true);
    }
    QCOMPARE(desk.announced, (QStringList{"2030-06-12 10:00:00 missed 2030-06-12 09:30:00 Call Bob",
                                          "2030-06-12 10:00:00 missed 2030-06-12 10:00:00 Ten"}));
    desk.announced.clear();

    desk.clock.set(at("2030-06-12 10:01:00"));
    // A new record object on the same folder, so that nothing but the file carries over from the
    // first run. This is also why startRun() is not used here: it would pass the old object.
    WatchedRecord again(watch.dir.path());
    ReminderScheduler second(desk.clock, desk, desk, desk, desk);
    desk.selected = desk.clock.today();
    second.FindNextReminder();
    second.setMissedReminders(&watch.settings, &again);
    second.ShowMissedReminders();
    runSeconds(second, desk, 120);
    // 10:01 falls due in the minute of the start: missed, as the rule looks only later.
    QCOMPARE(desk.announced, (QStringList{"2030-06-12 10:01:00 missed 2030-06-12 10:01:00 Ten past"}));
}

void tst_ReminderScheduler::missedAcrossMidnight_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("start");
    // run N (N seconds, a tick each) | set <date time> (no ticks: the machine sleeps)
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("announced");

    // Ticks up to 22:00:00, then a jump to a second before seven, then ticks at 07:00:00 and
    // 07:00:01.
    const QStringList sleep{"run 60", "set 2001-03-06 06:59:59", "run 2"};
    // The first tick after the sleep does two things: it shows what the past day still had, 22:30
    // and 23:59, marked as missed, and then takes the new day's first row, 05:00, by the usual
    // rule. The 07:00 item follows a tick later. Items of the new day itself are not marked as
    // missed.
    QTest::newRow("slept across midnight: the evening before, then the new day by the rule")
        << true << "2001-03-05 21:59:00" << sleep
        << QStringList{"2001-03-05 22:00:00 Ten pm",
                       "2001-03-06 07:00:00 missed 2001-03-05 22:30:00 Half past ten",
                       "2001-03-06 07:00:00 missed 2001-03-05 23:59:00 Last minute",
                       "2001-03-06 07:00:00 Early", "2001-03-06 07:00:01 Seven"};
    QTest::newRow("setting off: the evening before passes unannounced")
        << false << "2001-03-05 21:59:00" << sleep
        << QStringList{"2001-03-05 22:00:00 Ten pm", "2001-03-06 07:00:00 Early", "2001-03-06 07:00:01 Seven"};
    QTest::newRow("awake across midnight: nothing missed")
        << true << "2001-03-05 23:58:30" << QStringList{"run 120"}
        << QStringList{"2001-03-05 23:59:00 Last minute"};
    // The whole of the 6th lies between the two ticks, so its items are missed ones too, oldest
    // first. Wednesday, due at 05:30 on the day of waking, comes by the usual rule in the same
    // tick.
    QTest::newRow("slept two nights")
        << true << "2001-03-05 23:30:00" << QStringList{"run 1", "set 2001-03-07 05:59:59", "run 1"}
        << QStringList{"2001-03-07 06:00:00 missed 2001-03-05 23:59:00 Last minute",
                       "2001-03-07 06:00:00 missed 2001-03-06 05:00:00 Early",
                       "2001-03-07 06:00:00 missed 2001-03-06 07:00:00 Seven",
                       "2001-03-07 06:00:00 Wednesday"};
    // Last minute is announced by the usual rule when 23:59 is passed. The script then crosses
    // midnight again and ends at 00:00:20, and the item must not come back as missed.
    QTest::newRow("clock set back over midnight and on again: nothing twice")
        << true << "2001-03-06 00:00:30" << QStringList{"run 1", "set 2001-03-05 23:58:50", "run 90"}
        << QStringList{"2001-03-05 23:59:00 Last minute"};
}

void tst_ReminderScheduler::missedAcrossMidnight()
{
    QFETCH(bool, on);
    QFETCH(QString, start);
    QFETCH(QStringList, script);
    QFETCH(QStringList, announced);

    Desk desk;
    for (const QString &entry : {"2001-03-05 22:00|Ten pm", "2001-03-05 22:30|Half past ten",
                                 "2001-03-05 23:59|Last minute", "2001-03-06 05:00|Early",
                                 "2001-03-06 07:00|Seven", "2001-03-07 05:30|Wednesday"})
        desk.file(entry);
    desk.clock.set(at(start));
    // No record is planted, so startRun() finds nothing missed and what the script announces is
    // due to its own ticks.
    Watch watch(on);
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);
    startRun(scheduler, desk, watch);
    for (const QString &step : script) {
        const QString rest = step.section(QLatin1Char(' '), 1);
        if (step.startsWith("run"))
            runSeconds(scheduler, desk, rest.toInt());
        else
            desk.clock.set(at(rest));
    }
    QCOMPARE(desk.announced, announced);
    QCOMPARE(desk.loaded, desk.clock.today());
    QCOMPARE(desk.selected, desk.loaded);
    QVERIFY(desk.timerOn);
}

void tst_ReminderScheduler::failingMissedAlertIsTriedOnce()
{
    Desk desk;
    desk.file("2001-03-05 22:30|Half past ten");
    desk.clock.set(at("2001-03-05 22:00:00"));
    Watch watch;
    ThrowingAlert alert;
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, alert);
    startRun(scheduler, desk, watch);
    scheduler.Timer1_Timer();
    // The sleep skips 22:30, so the item can come up only as missed, at the first tick of the new
    // day, which fails.
    desk.clock.set(at("2001-03-06 06:59:59"));

    QTest::ignoreMessage(QtWarningMsg, "Reminder tick failed: no display");
    runSeconds(scheduler, desk, 5);
    // Four more ticks follow the failed one without another attempt. A retry each second would
    // repeat the failure for as long as the display is away.
    QCOMPARE(alert.calls, 1);
    QVERIFY(desk.timerOn);
    // The new day is watched all the same.
    QCOMPARE(desk.loaded, QDate(2001, 3, 6));
}

void tst_ReminderScheduler::recordFollowsWhatWasWatched()
{
    Desk desk;
    desk.file("2030-06-12 10:05|Five past");
    desk.file("2030-06-12 10:16|Sixteen past");
    desk.clock.set(at("2030-06-12 10:00:00"));
    Watch watch;
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);
    startRun(scheduler, desk, watch);
    // Start-up itself writes the record, before any tick.
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T10:00:00"));

    // The moment announced.
    runSeconds(scheduler, desk, 300);
    QCOMPARE(desk.announced, QStringList{"2030-06-12 10:05:00 Five past"});
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T10:05:00"));
    // Then every ten minutes while the timer runs.
    runSeconds(scheduler, desk, 599);
    // The ten minutes count from the last write, not from the hour: 599 seconds after 10:05:00 it
    // is 10:14:59 and nothing is written; the next tick completes them and writes 10:15:00.
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T10:05:00"));
    runSeconds(scheduler, desk, 1);
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T10:15:00"));

    // Exit while watching, a moment after the last tick: the 10:16 item is yet to come.
    runSeconds(scheduler, desk, 59);
    // The last tick was at 10:15:59, so that is the moment recorded, not 10:16:00.300. Recording
    // now would put the 10:16 item before the record, and the next start would pass it over.
    desk.clock.set(at("2030-06-12 10:16:00").addMSecs(300));
    scheduler.RecordWatched(true);
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T10:15:59"));
    // Exit with the window open since then: the list showed what fell due meanwhile.
    desk.clock.set(at("2030-06-12 11:00:00"));
    // With false the present moment is recorded instead of the last tick, here 44 minutes later.
    scheduler.RecordWatched(false);
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T11:00:00"));

    // The clock set back: the record stays until the time is passed again.
    desk.clock.set(at("2030-06-12 09:00:00"));
    // 700 ticks are more than the ten minutes after which a record is due, so a write would show
    // here. Moving the record back to 09:11 would make reminders announced since then count as
    // missed at the next start.
    runSeconds(scheduler, desk, 700);
    scheduler.RecordWatched(true);
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T11:00:00"));
}

void tst_ReminderScheduler::settingOffWritesNothing()
{
    Desk desk;
    desk.file("2030-06-12 10:05|Five past");
    desk.clock.set(at("2030-06-12 10:00:00"));
    Watch watch(false);
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);
    startRun(scheduler, desk, watch);
    // Half an hour covers an announcement at 10:05 and several spells of ten minutes, each of
    // which would write a record with the setting on.
    runSeconds(scheduler, desk, 1800);
    scheduler.RecordWatched(true);
    scheduler.RecordWatched(false);
    QCOMPARE(desk.announced, QStringList{"2030-06-12 10:05:00 Five past"});
    QCOMPARE(watch.recorded(), QStringLiteral("<none>"));

    // Switched on in the settings dialog: kept from then on.
    watch.settings.setMissedRemindersOn(true);
    // The setting is read as the program runs, without a new start. The first tick after the
    // switch writes 10:30:01; the next write would be due at 10:40:01, one second after this run
    // ends.
    runSeconds(scheduler, desk, 600);
    QCOMPARE(watch.recorded(), QStringLiteral("2030-06-12T10:30:01"));
}

// The moc file is included below because the class with Q_OBJECT is declared in this source file
// and not in a header.
VANTLE_TEST_MAIN(tst_ReminderScheduler)
#include "tst_reminderscheduler.moc"

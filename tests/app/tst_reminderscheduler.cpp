#include "alertpresenter.h"
#include "clock.h"
#include "clocktime.h"
#include "frmmessage.h"
#include "item.h"
#include "reminderalert.h"
#include "remindercalendar.h"
#include "reminderdaylist.h"
#include "reminderscheduler.h"
#include "remindertimer.h"
#include "testsupport.h"

#include <QMap>
#include <QPointer>
#include <QSignalSpy>

#include <algorithm>
#include <stdexcept>

namespace {

const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime at(const QString &text)
{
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
    QDate selected;
    QDate loaded;
    QList<Item> rows;
    bool timerOn = true;
    QStringList log; // timer switches and alerts, in order
    QStringList announced; // "yyyy-MM-dd HH:mm:ss message"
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
    void ShowMissedReminder(const QDateTime &, const QString &message) override { ShowReminder(message); }

private:
    Item rowAt(int row) const
    {
        ++reads;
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
    void ShowReminder(const QString &) override { throw std::runtime_error("no display"); }
    void ShowMissedReminder(const QDateTime &, const QString &) override { throw std::runtime_error("no display"); }
};

} // namespace

class tst_ReminderScheduler : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
    void sameTimeAddsTextInOneWindow();
    void failingAlertLeavesTimerRunning();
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

    QTest::newRow("same time: second one tick later")
        << "2001-03-05 09:59:58"
        << QStringList{"2001-03-05 10:00|First", "2001-03-05 10:00|Second",
                       "2001-03-05 10:05|Third"}
        << QStringList{"run 10"}
        << QStringList{"2001-03-05 10:00:00 First", "2001-03-05 10:00:01 Second"} << 3 << false;

    QTest::newRow("passed while the window was open: Minimise looks only later")
        << "2001-03-05 09:00:00"
        << QStringList{"2001-03-05 09:30|Passed", "2001-03-05 10:00|Also passed",
                       "2001-03-05 11:00|Later"}
        << QStringList{"set 2001-03-05 10:15:00", "minimise", "run 3600"}
        << QStringList{"2001-03-05 11:00:00 Later"} << 0 << false;

    QTest::newRow("empty day list") << "2001-03-05 10:00:00" << QStringList{}
                                    << QStringList{"run 120"} << QStringList{} << 0 << false;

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

    QTest::newRow("wakes at 10:00 on a later day")
        << "2001-03-05 22:00:00"
        << QStringList{"2001-03-07 08:00|Eight", "2001-03-07 09:00|Nine",
                       "2001-03-07 11:00|Eleven"}
        << QStringList{"tick", "set 2001-03-07 10:00:00", "tick", "run 3601"}
        << QStringList{"2001-03-07 10:00:00 Eight", "2001-03-07 10:00:01 Nine",
                       "2001-03-07 11:00:00 Eleven"}
        << 0 << false;

    QTest::newRow("rollover onto an empty day keeps the flag")
        << "2001-03-05 23:59:59" << QStringList{"2001-03-05 09:00|Old"}
        << QStringList{"run 5"} << QStringList{} << 0 << true;

    QTest::newRow("rollover onto an empty day, earlier item added, Minimise")
        << "2001-03-05 23:59:59" << QStringList{}
        << QStringList{"run 1", "set 2001-03-06 10:00:00", "add 2001-03-06 08:00|Added",
                       "minimise", "tick"}
        << QStringList{"2001-03-06 10:00:00 Added"} << 0 << false;

    QTest::newRow("clock set back a day: that day's items from then on")
        << "2001-03-06 09:00:00"
        << QStringList{"2001-03-05 08:00|Monday early", "2001-03-05 09:15|Monday",
                       "2001-03-06 09:30|Tuesday"}
        << QStringList{"set 2001-03-05 09:00:00", "run 1800"}
        << QStringList{"2001-03-05 09:15:00 Monday"} << 0 << false;

    QTest::newRow("clock steps back over midnight, then passes it again")
        << "2001-03-17 23:58:50"
        << QStringList{"2001-03-16 09:00|16th morning", "2001-03-16 23:59|16th late",
                       "2001-03-17 00:00|17th midnight", "2001-03-17 23:59|17th late"}
        << QStringList{"tick", "set 2001-03-16 23:58:40", "run 90"}
        << QStringList{"2001-03-16 23:59:00 16th late", "2001-03-17 00:00:00 17th midnight"} << 2
        << false;

    QTest::newRow("added in the minute it falls due")
        << "2001-03-05 09:59:58" << QStringList{"2001-03-05 11:00|Later"}
        << QStringList{"run 1", "set 2001-03-05 10:00:00", "change 2001-03-05 10:00|Added at ten",
                       "run 3"}
        << QStringList{"2001-03-05 10:00:01 Added at ten"} << 2 << false;

    QTest::newRow("added while passed rows wait their tick")
        << "2001-03-06 22:00:00"
        << QStringList{"2001-03-07 08:00|Eight", "2001-03-07 09:00|Nine", "2001-03-07 11:00|Eleven"}
        << QStringList{"tick", "set 2001-03-07 10:00:00", "tick", "change 2001-03-07 12:00|Noon",
                       "run 7201"}
        << QStringList{"2001-03-07 10:00:00 Eight", "2001-03-07 10:00:01 Nine",
                       "2001-03-07 11:00:00 Eleven", "2001-03-07 12:00:00 Noon"}
        << 0 << false;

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
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);

    // As the main window's load does it.
    desk.selected = desk.clock.today();
    scheduler.nextReminder().Index = 0;
    scheduler.FindNextReminder();
    desk.setTimerEnabled(true);
    desk.log.clear();

    int quietTicksThatRead = 0;
    auto tick = [&] {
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
    QPointer<frmMessage> window = alerts.alertWindow();
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QCOMPARE(window->message(), QStringLiteral("First"));

    desk.clock.advance(1);
    scheduler.Timer1_Timer();
    QCOMPARE(alerts.alertWindow(), window.data());
    QCOMPARE(window->message(), QStringLiteral("First\n\nSecond"));
    QVERIFY(window->isVisible());
    QVERIFY(window->isTopmost());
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

    QTest::ignoreMessage(QtWarningMsg, "Reminder tick failed: no display");
    scheduler.Timer1_Timer();

    QVERIFY(desk.timerOn);
    QCOMPARE(desk.log, (QStringList{"off", "on"}));
}

VANTLE_TEST_MAIN(tst_ReminderScheduler)
#include "tst_reminderscheduler.moc"

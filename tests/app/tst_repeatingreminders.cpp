/*
 * Drives repeating reminders through the scheduler with a clock moved by hand, and compares what
 * was announced, in which order and at what time. Desk plays the day list, calendar, timer and
 * alert at once, and Run joins it to the items and the scheduler. Time passes only when a test
 * sets or advances the clock, and passing time alone announces nothing: the test must then call
 * the scheduler, mostly by a tick. A jump of the clock followed by one tick therefore acts as a
 * sleep and a wake.
 */
#include "clock.h"
#include "item.h"
#include "reminderalert.h"
#include "remindercalendar.h"
#include "reminderdaylist.h"
#include "reminderscheduler.h"
#include "remindersettings.h"
#include "remindertimer.h"
#include "repeatingreminders.h"
#include "watchedrecord.h"

#include <QMap>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Used both to read the tests' times and to print the announced ones, so expected strings match to
// the second.
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QDateTime at(const QString &text)
{
    const QDateTime result = QDateTime::fromString(text, DateTimeFormat);
    Q_ASSERT(result.isValid());
    return result;
}

// "daily 14:00 Dentist", "weekdays 09:00 Stand-up before 15m": first date 2001-01-01, the
// machine's clock time.
RepeatingItem item(const QString &spec)
{
    QString text = spec;
    QList<ReminderOffset> reminders;
    // The offset is cut off first, because the message is everything from the third word on:
    // "daily 14:00 Dentist before 15m" splits into "daily 14:00 Dentist" and "15m". The 8 is the
    // length of " before " with both spaces.
    const qsizetype before = text.indexOf(QStringLiteral(" before "));
    if (before >= 0) {
        reminders << *ReminderOffset::read(text.mid(before + 8));
        text.truncate(before);
    }
    RepeatRule rule;
    const QString kind = text.section(u' ', 0, 0);
    if (kind == "daily") {
        rule.frequency = RepeatRule::Frequency::Daily;
    } else {
        // Any first word but "daily" ends up here. Days count from Monday as 1, so 1 to 5 leaves
        // out the weekend.
        rule.frequency = RepeatRule::Frequency::Weekly;
        rule.weekdays = {1, 2, 3, 4, 5};
    }
    const QString message = text.section(u' ', 2);
    QString error;
    // The first date lies two months before the tests' clock times, so an item also has
    // occurrences before a test starts; the missed reminders rely on that.
    const auto made = RepeatingItem::create({message, message, QDate(2001, 1, 1),
                                             QTime::fromString(text.section(u' ', 1, 1), QStringLiteral("HH:mm")),
                                             QString(), rule, reminders},
                                            &error);
    Q_ASSERT_X(made, "item", qPrintable(error));
    return *made;
}

// The main window as the scheduler sees it, with old items by date; the alert records what it
// shows and when.
class Desk : public ReminderDayList, public ReminderCalendar, public ReminderTimer, public ReminderAlert
{
public:
    ManualClock clock;
    QMap<QDate, QList<Item>> files;
    QList<Item> rows;
    QStringList announced; // "yyyy-MM-dd HH:mm:ss text", missed ones "... missed <due> text"

    // A date without an entry gives an empty list, so moving to such a day clears the rows of the
    // one before.
    void loadDay(const QDate &date) override { rows = files.value(date); }
    int rowCount() const override { return int(rows.size()); }
    // Rows count from 1, the list from 0. Outside the list, value() gives a default Item, so its
    // time comes back as that item's.
    QString rowTime(int row) const override { return rows.value(row - 1).Time; }
    QString rowMessage(int row) const override { return rows.value(row - 1).Message; }
    void followDay(const QDate &) override {}
    void setTimerEnabled(bool) override {}
    void ShowReminder(const QString &message) override
    {
        // The stamp is the time of showing, not the time due, so lateness is visible: "2001-03-05
        // 10:30:00 09:00 Pills" is a 09:00 reminder shown at 10:30.
        announced << clock.now().toString(DateTimeFormat) + u' ' + message;
    }
    void ShowMissedReminder(const QDateTime &due, const QString &message) override
    {
        announced << clock.now().toString(DateTimeFormat) + QStringLiteral(" missed ")
                         + due.toString(DateTimeFormat) + u' ' + message;
    }
};

struct Run
{
    // Members are built in the order declared and destroyed in reverse. The scheduler's
    // initializer uses desk, and the scheduler is later handed the address of repeating, so both
    // stand before it and outlive it.
    Desk desk;
    RepeatingReminders repeating;
    ReminderScheduler scheduler{desk.clock, desk, desk, desk, desk};

    Run(const QString &start, const QStringList &items)
    {
        // The clock comes first, since which reminder is next depends on the time; the items are
        // in place before the scheduler is told of them.
        desk.clock.set(at(start));
        QList<RepeatingItem> made;
        for (const QString &spec : items)
            made << item(spec);
        repeating.setItems(made);
        scheduler.setRepeating(&repeating);
        scheduler.FindNextReminder();
        scheduler.repeatingItemsChanged();
    }

    // The clock moves before each tick, so 10 seconds from 08:59:55 tick at 08:59:56 up to
    // 09:00:05, and the starting second itself gets no tick.
    void seconds(int count)
    {
        for (; count > 0; --count) {
            desk.clock.advance(1);
            scheduler.Timer1_Timer();
        }
    }
};

} // namespace

class tst_RepeatingReminders : public QObject
{
    Q_OBJECT

private slots:
    void scenario_data();
    void scenario();
    void ticksDoNotExpand();
    void readAgainAsksOnlyWhatChanged();
    void missedBeforeTheItemsWereRead();
    void missedAcrossASleep();
    void upcomingIsTheEarlierOfBoth();
};

// What the icon's tip tells: the earlier of the day's next row and the repeating items' next
// reminder (which may come before its occurrence, or on another day), as the alert says it.
void tst_RepeatingReminders::upcomingIsTheEarlierOfBoth()
{
    Run run("2001-03-05 08:00:00", {"daily 09:30 Stand-up before 15m"});
    run.desk.files[QDate(2001, 3, 5)] = {{"09:00", "Dated"}, {"10:00", "Later"}};
    // Run's constructor has already looked for the next reminder while the files were empty, so
    // the scheduler must look again.
    run.scheduler.FindNextReminder();
    const auto next = [&run] {
        const auto upcoming = run.scheduler.upcoming();
        return upcoming ? upcoming->moment.toString(DateTimeFormat) + u' ' + upcoming->text : QString();
    };
    QCOMPARE(next(), QStringLiteral("2001-03-05 09:00:00 09:00 Dated"));
    // Each moment below announces one more reminder, so the number announced so far, less one,
    // picks the entry. After 09:00 one is announced and entry 0 expects 09:15; after 10:00 there
    // are three, and entry 2 is the next day's.
    const QStringList after{"2001-03-05 09:15:00 09:30 Stand-up", "2001-03-05 10:00:00 10:00 Later",
                            "2001-03-06 09:15:00 09:30 Stand-up"};
    for (const char *moment : {"2001-03-05 09:00:00", "2001-03-05 09:15:00", "2001-03-05 10:00:00"}) {
        run.desk.clock.set(at(QLatin1String(moment)));
        run.scheduler.Timer1_Timer();
        QCOMPARE(next(), after.at(run.desk.announced.size() - 1));
    }
}

void tst_RepeatingReminders::scenario_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<QStringList>("oldItems"); // "yyyy-MM-dd hh:mm|message"
    // run N (a tick a second) | set <date time> (no tick: a sleep, or the clock set) | tick
    QTest::addColumn<QStringList>("script");
    QTest::addColumn<QStringList>("announced");

    // 2001-03-05 is a Monday.
    QTest::newRow("weekdays: Monday and Friday, not Saturday")
        << "2001-03-05 08:59:50" << QStringList{"weekdays 09:00 Stand-up"} << QStringList{}
        << QStringList{"run 20", "set 2001-03-09 08:59:55", "run 10", "set 2001-03-10 08:59:55", "run 10",
                       "set 2001-03-12 08:59:55", "run 10"}
        << QStringList{"2001-03-05 09:00:00 09:00 Stand-up", "2001-03-09 09:00:00 09:00 Stand-up",
                       "2001-03-12 09:00:00 09:00 Stand-up"};

    // 14:00 less 15 minutes is 13:45. The second run passes 14:00 itself, to show that nothing
    // more is announced at the start.
    QTest::newRow("a reminder before the start names the start")
        << "2001-03-05 13:44:50" << QStringList{"daily 14:00 Dentist before 15m"} << QStringList{}
        << QStringList{"run 20", "set 2001-03-05 13:59:55", "run 10"}
        << QStringList{"2001-03-05 13:45:00 14:00 Dentist"};

    // The reminder on Monday at 10:00 belongs to Tuesday's occurrence, so the text has to carry
    // the day as well as the time.
    QTest::newRow("a reminder the day before names the day")
        << "2001-03-05 09:59:55" << QStringList{"daily 10:00 Trip before 1d"} << QStringList{}
        << QStringList{"run 10"} << QStringList{"2001-03-05 10:00:00 Tue 6 Mar 10:00 Trip"};

    // The 200 seconds end at 00:02:15. At the shared 23:59 the repeating item comes before the old
    // one, and "Old early" stands under the next date, so the day list has to move on at midnight.
    QTest::newRow("in time order with the old items, across midnight")
        << "2001-03-05 23:58:55" << QStringList{"daily 00:00 Midnight", "daily 23:59 Late"}
        << QStringList{"2001-03-05 23:59|Old late", "2001-03-06 00:01|Old early"}
        << QStringList{"run 200"}
        << QStringList{"2001-03-05 23:59:00 23:59 Late", "2001-03-05 23:59:00 Old late",
                       "2001-03-06 00:00:00 00:00 Midnight", "2001-03-06 00:01:00 Old early"};

    // The first run ends at 09:00:05; the 70 seconds from 08:59:00 end at 09:00:10 and so cross
    // 09:00 a second time.
    QTest::newRow("the clock set back: the time comes again")
        << "2001-03-05 08:59:55" << QStringList{"daily 09:00 Pills"} << QStringList{}
        << QStringList{"run 10", "set 2001-03-05 08:59:00", "run 70"}
        << QStringList{"2001-03-05 09:00:00 09:00 Pills", "2001-03-05 09:00:00 09:00 Pills"};

    // At the new time Pills is already 59 minutes past and is not made up for; Walk is five
    // seconds ahead and comes on time.
    QTest::newRow("the clock set back a day: taken up from then")
        << "2001-03-06 09:00:30" << QStringList{"daily 09:00 Pills", "daily 10:00 Walk"} << QStringList{}
        << QStringList{"set 2001-03-05 09:59:55", "run 10"}
        << QStringList{"2001-03-05 10:00:00 10:00 Walk"};

    // The one tick at 10:30 shows both passed reminders, in order of their due times. The later
    // run shows that neither comes again.
    QTest::newRow("a sleep within the day: each passed one once, then on time")
        << "2001-03-05 08:59:55" << QStringList{"daily 09:00 Pills", "daily 10:00 Walk", "daily 12:00 Lunch"}
        << QStringList{} << QStringList{"set 2001-03-05 10:30:00", "tick", "set 2001-03-05 11:59:58", "run 5"}
        << QStringList{"2001-03-05 10:30:00 09:00 Pills", "2001-03-05 10:30:00 10:00 Walk",
                       "2001-03-05 12:00:00 12:00 Lunch"};

    // Missed reminders are not set up here, so the evenings of the 5th and 6th and the morning of
    // the 6th are dropped. Only the 7th's 09:00 is shown, and the further five ticks don't repeat
    // it.
    QTest::newRow("a wake on a later day: that day's from its start")
        << "2001-03-05 20:00:00" << QStringList{"daily 09:00 Pills", "daily 21:00 Evening"} << QStringList{}
        << QStringList{"set 2001-03-07 09:30:00", "tick", "run 5"}
        << QStringList{"2001-03-07 09:30:00 09:00 Pills"};
}

void tst_RepeatingReminders::scenario()
{
    QFETCH(QString, start);
    QFETCH(QStringList, items);
    QFETCH(QStringList, oldItems);
    QFETCH(QStringList, script);
    QFETCH(QStringList, announced);

    QMap<QDate, QList<Item>> files;
    // In "2001-03-05 23:59|Old late" the date fills positions 0 to 9, the time 11 to 15 and the
    // message starts at 17, after the bar.
    for (const QString &entry : oldItems)
        files[QDate::fromString(entry.left(10), Qt::ISODate)].append(Item{entry.mid(11, 5), entry.mid(17)});
    Run run(start, items);
    run.desk.files = files;
    run.scheduler.FindNextReminder();
    for (const QString &step : script) {
        const QString verb = step.section(u' ', 0, 0);
        const QString rest = step.section(u' ', 1);
        if (verb == "run")
            run.seconds(rest.toInt());
        else if (verb == "set")
            run.desk.clock.set(at(rest));
        else if (verb == "tick")
            run.scheduler.Timer1_Timer();
        else
            QFAIL(qPrintable("unknown step " + step));
    }
    QCOMPARE(run.desk.announced, announced);
}

// The rules are asked when a reminder has been taken, never at a plain tick.
void tst_RepeatingReminders::ticksDoNotExpand()
{
    Run run("2001-03-05 08:00:00", {"daily 09:00 Pills", "weekdays 10:00 Stand-up", "daily 12:00 Lunch"});
    const qint64 atStart = run.repeating.questions();
    // One question for each of the three items, to find its first reminder.
    QCOMPARE(atStart, 3);
    // 3595 ticks reach 08:59:55, just short of the first reminder; the ten after them cross it.
    run.seconds(3600 - 5);
    QCOMPARE(run.repeating.questions(), atStart);
    run.seconds(10);
    QCOMPARE(run.desk.announced, QStringList{"2001-03-05 09:00:00 09:00 Pills"});
    // Only Pills, just taken, is asked for its following reminder; the other two keep theirs.
    QCOMPARE(run.repeating.questions(), atStart + 1);
    QCOMPARE(run.repeating.nextMoment(), at("2001-03-05 10:00:00"));
}

// Items read again as they were keep their next reminder (and what their rule gave); a changed,
// a new and a removed item are taken in, and the day list's days are found anew.
void tst_RepeatingReminders::readAgainAsksOnlyWhatChanged()
{
    Run run("2001-03-05 08:00:00", {"daily 09:00 Pills", "daily 10:00 Walk", "daily 11:00 Gone"});
    QCOMPARE(run.repeating.occurrencesOn(QDate(2001, 3, 5)).size(), 3);
    // Counted after the day was asked for, so those questions stay out of the differences below.
    const qint64 before = run.repeating.questions();
    // These items are built anew from the same text, so they can only be recognised as unchanged
    // by their content.
    run.repeating.update({item("daily 09:00 Pills"), item("daily 10:00 Walk")});
    run.scheduler.repeatingItemsChanged();
    // Checked before the day is asked for again, because that asks the two remaining items once
    // each.
    QCOMPARE(run.repeating.questions(), before);
    QCOMPARE(run.repeating.occurrencesOn(QDate(2001, 3, 5)).size(), 2);

    run.repeating.update({item("daily 08:30 Pills"), item("daily 10:00 Walk"), item("daily 08:45 Tea")});
    run.scheduler.repeatingItemsChanged();
    // The day asked again above, then the changed item and the new one.
    QCOMPARE(run.repeating.questions(), before + 2 + 2);
    // The last tick falls on 11:00:00, the very time of the removed item, so the list below also
    // proves that it is gone. The old 09:00 of the changed item passes silently too.
    run.seconds(3 * 3600);
    QCOMPARE(run.desk.announced, (QStringList{"2001-03-05 08:30:00 08:30 Pills", "2001-03-05 08:45:00 08:45 Tea",
                                              "2001-03-05 10:00:00 10:00 Walk"}));
}

// Start-up looks for missed reminders before the folder is read; they are shown once it is.
void tst_RepeatingReminders::missedBeforeTheItemsWereRead()
{
    QTemporaryDir dir;
    ReminderSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setMissedRemindersOn(true);
    WatchedRecord record(dir.path());
    // Missed reminders are looked for from this time on, so all of the day before from 08:00
    // counts.
    QVERIFY(record.write(at("2001-03-04 08:00:00")));

    // Built by hand instead of through Run, whose constructor hands over the items at once; here
    // they must arrive after the missed reminders were shown.
    Desk desk;
    desk.clock.set(at("2001-03-05 09:30:00"));
    desk.files[QDate(2001, 3, 4)] = {Item{QStringLiteral("12:00"), QStringLiteral("Old noon")}};
    RepeatingReminders repeating;
    ReminderScheduler scheduler(desk.clock, desk, desk, desk, desk);
    scheduler.setRepeating(&repeating);
    scheduler.FindNextReminder();
    scheduler.setMissedReminders(&settings, &record);
    scheduler.ShowMissedReminders();
    QCOMPARE(desk.announced, QStringList{"2001-03-05 09:30:00 missed 2001-03-04 12:00:00 Old noon"});

    // One second later, so the stamps tell the second batch (09:30:01) from the first (09:30:00).
    desk.clock.advance(1);
    repeating.setItems({item("daily 09:00 Pills"), item("daily 10:00 Walk")});
    scheduler.repeatingItemsChanged();
    // Between the recorded 08:00 and now lie Pills and Walk of the 4th and Pills of the 5th. Walk
    // of the 5th, at 10:00, is still ahead, and "Old noon" is not shown again.
    QCOMPARE(desk.announced, (QStringList{"2001-03-05 09:30:00 missed 2001-03-04 12:00:00 Old noon",
                                          "2001-03-05 09:30:01 missed 2001-03-04 09:00:00 Pills",
                                          "2001-03-05 09:30:01 missed 2001-03-04 10:00:00 Walk",
                                          "2001-03-05 09:30:01 missed 2001-03-05 09:00:00 Pills"}));
    // Shown once; the next is the one ahead.
    scheduler.repeatingItemsChanged();
    QCOMPARE(desk.announced.size(), 4);
    QCOMPARE(repeating.nextMoment(), at("2001-03-05 10:00:00"));
}

// A sleep across midnight with missed reminders on: the evening left behind comes as missed, in
// time order with the old items, and the new day's from its start.
void tst_RepeatingReminders::missedAcrossASleep()
{
    QTemporaryDir dir;
    ReminderSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    settings.setMissedRemindersOn(true);
    WatchedRecord record(dir.path());
    Run run("2001-03-05 20:00:00", {"daily 21:00 Evening", "daily 07:00 Morning"});
    run.desk.files[QDate(2001, 3, 5)] = {Item{QStringLiteral("22:00"), QStringLiteral("Old late")}};
    run.scheduler.setMissedReminders(&settings, &record);
    // A tick at 20:00, with the settings and record now in place, comes before the jump; 21:00 and
    // 22:00 then fall inside the gap.
    run.scheduler.Timer1_Timer();
    run.desk.clock.set(at("2001-03-06 07:30:00"));
    run.scheduler.Timer1_Timer();
    // Only the day left behind is marked as missed. The 07:00 of the new day is half an hour late
    // as well, but is announced in the plain form.
    QCOMPARE(run.desk.announced, (QStringList{"2001-03-06 07:30:00 missed 2001-03-05 21:00:00 Evening",
                                              "2001-03-06 07:30:00 missed 2001-03-05 22:00:00 Old late",
                                              "2001-03-06 07:30:00 07:00 Morning"}));
}

// Supplies main() with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(tst_RepeatingReminders)
#include "tst_repeatingreminders.moc"

#include "icaleventmapping.h"
#include "itemfile.h"
#include "purge.h"
#include "subcommand.h"
#include "radicaleserver.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "synclock.h"
#include "syncrun.h"
#include "syncitems.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QTimer>

namespace {

const QString Day = QStringLiteral("20260310.pdt");

void add(const QString &dir, const QString &file, const QString &time, const QString &message)
{
    QVERIFY(AppendItem(dir, file, time, message));
}

QByteArray phoneEvent(const QString &uid, const QString &start, const QString &summary, const QString &extra = {})
{
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:%1\r\n"
                          "DTSTAMP:20260101T000000Z\r\n%2\r\n%3SUMMARY:%4\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(uid, start, extra, summary)
        .toUtf8();
}

// The repeating items of a data folder as "UID message", sorted.
QStringList seriesOf(const QString &dir)
{
    QStringList result;
    for (const RepeatingItem &item : RepeatingStore::load(dir).items)
        result.append(item.uid() + QLatin1Char(' ') + item.message());
    result.sort();
    return result;
}

std::optional<RepeatingItem> seriesNamed(const QString &dir, const QString &uid)
{
    for (const RepeatingItem &item : RepeatingStore::load(dir).items) {
        if (item.uid() == uid)
            return item;
    }
    return std::nullopt;
}

// The local start times of a series on the days from `from` on, "MM-dd hh:mm".
QStringList startsOf(const RepeatingItem &item, const QDate &from, int days)
{
    QStringList result;
    for (const Occurrence &o : SeriesExpansion(item).occurrences(QDateTime(from, QTime(0, 0)),
                                                                 QDateTime(from.addDays(days), QTime(0, 0))))
        result.append(o.start.toString(QStringLiteral("MM-dd hh:mm")));
    return result;
}

const QByteArray PhoneSeries = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone Inc//Calendar 17//EN\r\n"
                               "BEGIN:VEVENT\r\nUID:pills\r\nDTSTAMP:20260301T101010Z\r\nDTSTART:20260302T080000\r\n"
                               "RRULE:FREQ=DAILY\r\nEXDATE:20260304T080000\r\nSUMMARY:Pills\r\n"
                               "DESCRIPTION:With water\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";

} // namespace

class tst_SyncRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase_data();
    void initTestCase();
    void init();
    void twoFoldersThroughOneServer();
    void changesOnBothSides_data();
    void changesOnBothSides();
    void eventsTheItemsCannotHold();
    void eventsFromAPhone_data();
    void itemsNoEventCanHold();
    void eventsFromAPhone();
    void changedOnServerMeanwhile();
    void serverStoppedInTheMiddle();
    void oneSyncAtATime();
    void wrongPasswordTouchesNothing();
    void stateLostDoublesNothing();
    void purgeStaysHere();
    void straightQuotesRoundTrip();
    void cutAfterEachStep_data();
    void cutAfterEachStep();
    void editKeepsWhatThePhoneAdded();
    void importedItemsPairWithTheirEvents();
    void phoneSeriesWithAnException();
    void seriesChangedOnBothSidesAndCutShort();
    void importedSeriesPairsByUid();

private:
    SyncResult sync(const QString &dir, const std::function<void()> &afterFirstWrite = {});
    // A run ended at the first step it finishes, as by kill -9 or the end of the session.
    SyncResult cutShort(const QString &dir);

    RadicaleServer m_server;
    IcalEventMapping m_mapping;
    CalDavClient *m_client = nullptr;
    QString m_calendarName;
    QUrl m_calendar;
    std::unique_ptr<QTemporaryDir> m_a, m_b;
    int m_calendars = 0;
};

// Every test twice: with the changes since a sync token, and with the server's whole ETag list,
// as for a server that keeps no tokens.
void tst_SyncRun::initTestCase_data()
{
    QTest::addColumn<bool>("syncCollection");
    QTest::newRow("sync token") << true;
    QTest::newRow("ETag list") << false;
}

void tst_SyncRun::initTestCase()
{
    if (!RadicaleServer::isInstalled())
        QSKIP("radicale is not installed (scripts/setup --test installs it)");
    QVERIFY2(m_server.start(), qPrintable(m_server.output()));
    m_server.request("PROPFIND", m_server.url(QStringLiteral("/alice/")), {}, {{"Depth", "0"}});
    m_client = new CalDavClient(this);
    m_client->setCredentials(RadicaleServer::User, RadicaleServer::Password);
    m_client->setTimeout(std::chrono::seconds(20));
}

// Each test its own calendar and two empty data folders, A and B, as two computers.
void tst_SyncRun::init()
{
    QFETCH_GLOBAL(bool, syncCollection);
    m_client->setUseSyncCollection(syncCollection);
    m_calendarName = QStringLiteral("c%1").arg(++m_calendars);
    QVERIFY(m_server.makeCalendar(m_calendarName, m_calendarName));
    m_calendar = m_server.calendarUrl(m_calendarName);
    m_a = std::make_unique<QTemporaryDir>();
    m_b = std::make_unique<QTemporaryDir>();
}

SyncResult tst_SyncRun::sync(const QString &dir, const std::function<void()> &afterFirstWrite)
{
    SyncRun run(dir, m_calendar, m_client, &m_mapping);
    SyncResult result;
    result.error = QStringLiteral("the run never finished");
    QEventLoop loop;
    connect(&run, &SyncRun::finished, &loop, [&](const SyncResult &r) {
        result = r;
        loop.quit();
    });
    bool first = true;
    connect(&run, &SyncRun::progressed, &loop, [&] {
        if (first && afterFirstWrite)
            afterFirstWrite();
        first = false;
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    run.start();
    loop.exec();
    return result;
}

SyncResult tst_SyncRun::cutShort(const QString &dir)
{
    auto run = std::make_unique<SyncRun>(dir, m_calendar, m_client, &m_mapping);
    SyncResult result;
    QEventLoop loop;
    connect(run.get(), &SyncRun::finished, &loop, [&](const SyncResult &r) {
        result = r;
        loop.quit();
    });
    connect(run.get(), &SyncRun::progressed, &loop, &QEventLoop::quit);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    run->start();
    loop.exec();
    run.reset(); // whatever it did not save is lost, as in a process that ends
    return result;
}

void tst_SyncRun::twoFoldersThroughOneServer()
{
    const QString a = m_a->path(), b = m_b->path();
    add(a, Day, "09:30", "Dentist");
    add(a, Day, "09:30", "Dentist"); // two identical records are two items
    add(a, Day, "12:00", "Lunch, with Bob; \\maybe\\");
    add(a, "Mondays.pdt", "08:00", "Stand-up");
    add(a, "Day_31.pdt", "07:00", "Rent");
    add(a, "Yly_0229.pdt", "06:00", "Leap day");
    add(a, "notes.pdt", "06:00", "not an item file"); // no calendar's
    const QStringList items = itemsOf(a);

    SyncResult result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.uploaded, 6);
    QCOMPARE(m_server.events(m_calendarName).size(), 6);

    result = sync(b);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.downloaded, 6);
    QCOMPARE(itemsOf(b), items);

    // Nothing changed: nothing moves, and every item keeps its event.
    const SyncState before = SyncState::load(a);
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.uploaded + result.downloaded + result.deletedHere + result.deletedOnServer, 0);
    QCOMPARE(SyncState::load(a).events, before.events);

    // B deletes one of the twins and the lunch, and adds one: A follows.
    QVERIFY(RemoveItem(b, Day, "09:30", "Dentist"));
    QVERIFY(RemoveItem(b, Day, "12:00", "Lunch, with Bob; \\maybe\\"));
    add(b, "Day_1.pdt", "10:00", "Bills");
    QVERIFY(sync(b).ok);
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(itemsOf(a), itemsOf(b));
    QCOMPARE(itemsOf(a).count(Day + " 09:30 Dentist"), 1);
    QCOMPARE(m_server.events(m_calendarName).size(), 5);
}

void tst_SyncRun::changesOnBothSides_data()
{
    // Both folders start with one item, "09:30 Dentist", known to the server. A change is
    // "hh:mm message" in its place, "-" deletes it, "" leaves it.
    QTest::addColumn<QString>("changeA");
    QTest::addColumn<QString>("changeB");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("changed on both: both kept") << "10:00 Dentist" << "09:30 Dentist, bring card"
                                                << QStringList{"09:30 Dentist, bring card", "10:00 Dentist"};
    QTest::newRow("deleted here, changed there: the change kept") << "-" << "11:00 Dentist" << QStringList{"11:00 Dentist"};
    QTest::newRow("changed here, deleted there: the change kept") << "11:00 Dentist" << "-" << QStringList{"11:00 Dentist"};
    QTest::newRow("the same change on both: once") << "11:00 Dentist" << "11:00 Dentist" << QStringList{"11:00 Dentist"};
    QTest::newRow("deleted on both") << "-" << "-" << QStringList{};
    QTest::newRow("changed on one side only") << "" << "08:00 Dentist" << QStringList{"08:00 Dentist"};
}

void tst_SyncRun::changesOnBothSides()
{
    QFETCH(QString, changeA);
    QFETCH(QString, changeB);
    QFETCH(QStringList, expected);

    const QString a = m_a->path(), b = m_b->path();
    add(a, Day, "09:30", "Dentist");
    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);

    auto change = [](const QString &dir, const QString &to) {
        if (to == QLatin1String("-"))
            QVERIFY(RemoveItem(dir, Day, "09:30", "Dentist"));
        else if (!to.isEmpty())
            QVERIFY(ReplaceItem(dir, Day, "09:30", "Dentist", to.left(5), to.mid(6)));
    };
    change(a, changeA);
    change(b, changeB);

    for (const QString &dir : {a, b, a}) {
        const SyncResult result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    QStringList expectedItems;
    for (const QString &item : expected)
        expectedItems.append(Day + QLatin1Char(' ') + item);
    QCOMPARE(itemsOf(a), expectedItems);
    QCOMPARE(itemsOf(b), expectedItems);
    QCOMPARE(m_server.events(m_calendarName).size(), expected.size());
}

void tst_SyncRun::eventsTheItemsCannotHold()
{
    const QString a = m_a->path();
    QCOMPARE(m_server.put("held.ics", phoneEvent("held", "DTSTART:20260311T140000", "Call Ann"), m_calendarName).status / 100, 2);
    QCOMPARE(m_server.put("allday.ics", phoneEvent("allday", "DTSTART;VALUE=DATE:20260312", "Holiday"), m_calendarName).status / 100, 2);
    QCOMPARE(m_server.put("fortnight.ics", phoneEvent("fortnight", "DTSTART:20260312T090000", "Gym", "RRULE:FREQ=WEEKLY;INTERVAL=2\r\n"),
                          m_calendarName).status / 100, 2);

    SyncResult result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(itemsOf(a), QStringList{"20260311.pdt 14:00 Call Ann"});
    QCOMPARE(seriesOf(a), QStringList{"fortnight Gym"}); // a repeating item holds it
    QCOMPARE(result.unheld, (QStringList{"Holiday: an all-day event: the items need a time of day"}));

    // Told again at every sync, and left as it is.
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.unheld.size(), 1);
    QCOMPARE(result.uploaded + result.downloaded + result.deletedOnServer, 0);

    // The phone turns the held one into one the items cannot hold: the item stays, and so does
    // the event, when the item is deleted here.
    QCOMPARE(m_server.put("held.ics", phoneEvent("held", "DTSTART;VALUE=DATE:20260311", "Call Ann"), m_calendarName).status / 100, 2);
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(itemsOf(a), QStringList{"20260311.pdt 14:00 Call Ann"});
    QCOMPARE(result.unheld.size(), 2);
    QVERIFY(RemoveItem(a, "20260311.pdt", "14:00", "Call Ann"));
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(m_server.events(m_calendarName).size(), 3);
    QCOMPARE(result.deletedOnServer, 0);
}

void tst_SyncRun::eventsFromAPhone_data()
{
    QTest::addColumn<QByteArray>("ics");
    QTest::addColumn<QString>("item"); // "file hh:mm message", "UID message" of a repeating item, or empty: left on the server

    const QByteArray berlin = "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
                              "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\n"
                              "END:STANDARD\r\nBEGIN:DAYLIGHT\r\nDTSTART:19700329T020000\r\nRRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\n"
                              "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n";
    const auto calendar = [](const QByteArray &inside) {
        return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Phone Inc//Calendar 17//EN\r\n" + inside + "END:VCALENDAR\r\n";
    };
    const auto vevent = [](const QByteArray &lines) {
        return "BEGIN:VEVENT\r\nUID:phone-1\r\nDTSTAMP:20260301T101010Z\r\nCREATED:20260301T101010Z\r\n" + lines
               + "END:VEVENT\r\n";
    };
    QTest::newRow("UTC, alarm at the start, description")
        << calendar(vevent("DTSTART:20260315T083000Z\r\nDTEND:20260315T090000Z\r\nSUMMARY:Dentist\\, Dr. Ö\r\n"
                           "DESCRIPTION:Bring the card\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:PT0S\r\n"
                           "DESCRIPTION:Reminder\r\nEND:VALARM\r\n"))
        << "20260315.pdt 08:30 Dentist, Dr. Ö";
    QTest::newRow("an alarm before the start")
        << calendar(vevent("DTSTART:20260315T083000Z\r\nSUMMARY:Dentist\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                           "TRIGGER:-PT10M\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n"))
        << "phone-1 Dentist";
    QTest::newRow("an alarm at a fixed moment")
        << calendar(vevent("DTSTART:20260315T083000Z\r\nSUMMARY:Dentist\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                           "TRIGGER;VALUE=DATE-TIME:20260315T070000Z\r\nDESCRIPTION:Reminder\r\nEND:VALARM\r\n"))
        << "";
    // The machine's clock is UTC: a zone with its offsets all year gives exact items, one with
    // summer time would move an hour twice a year.
    const QByteArray reykjavik = "BEGIN:VTIMEZONE\r\nTZID:Atlantic/Reykjavik\r\nBEGIN:STANDARD\r\nDTSTART:19700101T000000\r\n"
                                 "TZOFFSETFROM:+0000\r\nTZOFFSETTO:+0000\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n";
    QTest::newRow("time zone, weekly")
        << calendar(reykjavik + vevent("DTSTART;TZID=Atlantic/Reykjavik:20260105T100000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Team\r\n"))
        << "Mondays.pdt 10:00 Team";
    QTest::newRow("time zone with summer time, weekly")
        << calendar(berlin + vevent("DTSTART;TZID=Europe/Berlin:20260105T100000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Team\r\n"))
        << "phone-1 Team";
    QTest::newRow("yearly")
        << calendar(vevent("DTSTART:20260704T120000\r\nRRULE:FREQ=YEARLY\r\nSUMMARY:Say \"hi\"\r\n"))
        << "Yly_0704.pdt 12:00 Say “hi”";
    QTest::newRow("a moved occurrence")
        << calendar(vevent("DTSTART:20260105T090000\r\nRRULE:FREQ=WEEKLY\r\nSUMMARY:Gym\r\n")
                    + vevent("RECURRENCE-ID:20260112T090000\r\nDTSTART:20260113T090000\r\nSUMMARY:Gym moved\r\n"))
        << "phone-1 Gym";
    QTest::newRow("the second Tuesday")
        << calendar(vevent("DTSTART:20260113T190000\r\nRRULE:FREQ=MONTHLY;BYDAY=2TU\r\nSUMMARY:Club\r\n"))
        << "phone-1 Club";
    QTest::newRow("ten times")
        << calendar(vevent("DTSTART:20260113T190000\r\nRRULE:FREQ=DAILY;COUNT=10\r\nSUMMARY:Pills\r\n"))
        << "phone-1 Pills";
}

// An event as a phone's CalDAV client saves it becomes an item, or stays on the server exactly as it was
// through many syncs with changes on both sides, told once in each result.
void tst_SyncRun::eventsFromAPhone()
{
    static const QStringList Unheld{"Gym", "Club", "Pills", "Team:", "Dentist:"};
    QFETCH(QByteArray, ics);
    QFETCH(QString, item);
    const QString a = m_a->path(), b = m_b->path();
    QString output;
    const QUrl url = m_server.saveByPhone(ics, m_calendarName, &output);
    QVERIFY2(url.isValid() && !url.isEmpty(), qPrintable(output));
    const RadicaleServer::Answer stored = m_server.request("GET", url);
    QCOMPARE(stored.status, 200);

    for (int round = 0; round < 4; ++round) {
        add(round % 2 ? a : b, Day, QStringLiteral("1%1:00").arg(round), QStringLiteral("Here %1").arg(round));
        if (round == 2)
            QCOMPARE(m_server.put("other.ics", phoneEvent("other", "DTSTART:20260320T100000", "Phone"), m_calendarName).status / 100, 2);
        for (const QString &dir : {a, b}) {
            const SyncResult result = sync(dir);
            QVERIFY2(result.ok, qPrintable(result.error));
            QCOMPARE(result.unheld.size(), item.isEmpty() ? 1 : 0);
            if (item.isEmpty())
                QVERIFY2(std::any_of(Unheld.cbegin(), Unheld.cend(),
                                     [&](const QString &name) { return result.unheld.first().startsWith(name); }),
                         qPrintable(result.unheld.first()));
        }
    }
    QCOMPARE(itemsOf(a), itemsOf(b));
    const bool series = item.startsWith(QLatin1String("phone-1 "));
    QCOMPARE(itemsOf(a).size(), item.isEmpty() || series ? 5 : 6);
    QCOMPARE(seriesOf(a), series ? QStringList{item} : QStringList());
    QCOMPARE(seriesOf(b), seriesOf(a));
    if (!item.isEmpty() && !series)
        QVERIFY2(itemsOf(a).contains(item), qPrintable(itemsOf(a).join(QLatin1Char('\n'))));
    const RadicaleServer::Answer after = m_server.request("GET", url);
    QCOMPARE(after.status, 200);
    QCOMPARE(after.etag, stored.etag);
    QCOMPARE(after.body, stored.body);
    QCOMPARE(m_server.events(m_calendarName).size(), 6);
}

// A time written by hand that reads as no time of day gives no event: the item stays here,
// told at every sync, and the rest syncs.
void tst_SyncRun::itemsNoEventCanHold()
{
    const QString a = m_a->path(), b = m_b->path();
    add(a, Day, "soon", "Unreadable");
    add(a, Day, "09:00", "Fine");
    for (int round = 0; round < 2; ++round) {
        const SyncResult result = sync(a);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded, round == 0 ? 1 : 0);
        QCOMPARE(result.unheld.size(), 1);
        QVERIFY2(result.unheld.first().contains("Unreadable"), qPrintable(result.unheld.first()));
    }
    QCOMPARE(m_server.events(m_calendarName).size(), 1);
    QVERIFY(sync(b).ok);
    QCOMPARE(itemsOf(b), QStringList{Day + " 09:00 Fine"});
    QCOMPARE(itemsOf(a).size(), 2);
}

void tst_SyncRun::changedOnServerMeanwhile()
{
    // An item deleted here whose event the phone changes between the listing and the delete:
    // the delete is refused (If-Match), the event fetched again, and the change kept.
    const QString a = m_a->path();
    QCOMPARE(m_server.put("zzz.ics", phoneEvent("zzz", "DTSTART:20260311T140000", "Call Ann"), m_calendarName).status / 100, 2);
    QVERIFY(sync(a).ok);
    QVERIFY(RemoveItem(a, "20260311.pdt", "14:00", "Call Ann"));
    QCOMPARE(m_server.put("aaa.ics", phoneEvent("aaa", "DTSTART:20260311T080000", "Post"), m_calendarName).status / 100, 2);

    const SyncResult result = sync(a, [this] {
        QCOMPARE(m_server.put("zzz.ics", phoneEvent("zzz", "DTSTART:20260311T150000", "Call Ann later"), m_calendarName).status / 100, 2);
    });
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(itemsOf(a), (QStringList{"20260311.pdt 08:00 Post", "20260311.pdt 15:00 Call Ann later"}));
    QCOMPARE(m_server.events(m_calendarName).size(), 2);
}

void tst_SyncRun::serverStoppedInTheMiddle()
{
    const QString a = m_a->path(), b = m_b->path();
    for (int i = 0; i < 20; ++i)
        add(a, Day, QStringLiteral("%1:00").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i));
    const QStringList items = itemsOf(a);

    SyncResult result = sync(a, [this] { m_server.stop(); });
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(itemsOf(a), items);

    // Offline: the change waits for the next sync that works.
    add(a, "Fridays.pdt", "17:00", "Weekend");
    result = sync(a);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("127.0.0.1"), qPrintable(result.error));

    QVERIFY2(m_server.restart(), qPrintable(m_server.output()));
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(m_server.events(m_calendarName).size(), 21);
    QVERIFY(sync(b).ok);
    QCOMPARE(itemsOf(b), itemsOf(a));
    QCOMPARE(itemsOf(a).size(), 21);
}

void tst_SyncRun::oneSyncAtATime()
{
    const QString a = m_a->path();
    add(a, Day, "09:30", "Dentist");
    {
        const SyncLock other(a);
        QVERIFY(other.isHeld());
        const SyncResult result = sync(a);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(m_server.events(m_calendarName).isEmpty());
    }
    QVERIFY(sync(a).ok);
    QCOMPARE(m_server.events(m_calendarName).size(), 1);
}

void tst_SyncRun::stateLostDoublesNothing()
{
    // A lost or damaged state, or a folder copied to another computer: the items already on
    // the server are paired with the events that hold them, not sent again.
    const QString a = m_a->path(), b = m_b->path();
    add(a, Day, "09:30", "Dentist");
    add(a, Day, "09:30", "Dentist");
    add(a, "Mondays.pdt", "08:00", "Stand-up");
    add(a, "Day_5.pdt", "9:05", "Written by hand"); // not as the dialogs write times
    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);

    QFile state(a + "/Sync.json");
    QVERIFY(state.open(QIODevice::WriteOnly));
    state.write("{ damaged");
    state.close();
    QVERIFY(QFile::remove(b + "/Sync.json"));
    for (const QString &dir : {a, b}) {
        const SyncResult result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded + result.downloaded, 0);
    }
    QCOMPARE(itemsOf(a).size(), 4);
    QCOMPARE(itemsOf(b), itemsOf(a));
    QCOMPARE(m_server.events(m_calendarName).size(), 4);
}

void tst_SyncRun::wrongPasswordTouchesNothing()
{
    const QString a = m_a->path();
    add(a, Day, "09:30", "Dentist");
    QVERIFY(sync(a).ok);
    add(a, Day, "10:00", "Bank");
    const QStringList items = itemsOf(a);
    QFile stateFile(a + "/Sync.json");
    QVERIFY(stateFile.open(QIODevice::ReadOnly));
    const QByteArray state = stateFile.readAll();
    stateFile.close();

    m_client->setCredentials(RadicaleServer::User, QStringLiteral("wrong"));
    const SyncResult result = sync(a);
    m_client->setCredentials(RadicaleServer::User, RadicaleServer::Password);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains("user name or password"), qPrintable(result.error));
    QCOMPARE(itemsOf(a), items);
    QVERIFY(stateFile.open(QIODevice::ReadOnly));
    QCOMPARE(stateFile.readAll(), state);
    QCOMPARE(m_server.events(m_calendarName).size(), 1);
}

// Purge is housekeeping on one computer: the server and the other computers keep the past, and
// it does not come back down here.
void tst_SyncRun::purgeStaysHere()
{
    const QString a = m_a->path(), b = m_b->path();
    add(a, "20260301.pdt", "09:00", "Old");
    add(a, "20260302.pdt", "10:00", "Also old");
    add(a, Day, "09:30", "Dentist");
    add(a, "Mondays.pdt", "08:00", "Stand-up");
    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);
    const QStringList all = itemsOf(b);

    QVERIFY(Purge::purgeBefore(a, QDate(2026, 3, 5)).failed.isEmpty());
    const QStringList kept{Day + " 09:30 Dentist", "Mondays.pdt 08:00 Stand-up"};
    QCOMPARE(itemsOf(a), kept);
    for (int round = 0; round < 2; ++round) {
        const SyncResult result = sync(a);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.deletedOnServer + result.downloaded, 0);
        QCOMPARE(itemsOf(a), kept);
    }
    QCOMPARE(m_server.events(m_calendarName).size(), 4);
    QVERIFY(sync(b).ok);
    QCOMPARE(itemsOf(b), all);

    // What comes later on either side still syncs.
    add(b, "20260401.pdt", "11:00", "Later");
    QVERIFY(sync(b).ok);
    QVERIFY(sync(a).ok);
    QVERIFY(itemsOf(a).contains("20260401.pdt 11:00 Later"));
}

// A straight double quote, which an item file holds only where the record was written by
// hand, goes up as the dialogs store it; it never turns into a second event or a lost item,
// also when the sync state is lost.
void tst_SyncRun::straightQuotesRoundTrip()
{
    const QString a = m_a->path(), b = m_b->path();
    QFile file(a + QLatin1Char('/') + Day);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("09:30,Call \"Bob\" now\r\n");
    file.close();
    QCOMPARE(itemsOf(a), QStringList{Day + " 09:30 Call \"Bob\" now"});

    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);
    const QStringList stored{Day + " 09:30 Call \u201CBob\u201D now"};
    QCOMPARE(itemsOf(b), stored);
    for (const QString &dir : {a, b}) {
        QVERIFY(QFile::remove(dir + "/Sync.json"));
        const SyncResult result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVERIFY2(result.unheld.isEmpty(), qPrintable(result.unheld.join('\n')));
        QCOMPARE(result.uploaded + result.downloaded, 0);
    }
    QCOMPARE(itemsOf(a), stored);
    QCOMPARE(itemsOf(b), stored);
    QCOMPARE(m_server.events(m_calendarName).size(), 1);
}

void tst_SyncRun::cutAfterEachStep_data()
{
    // Both folders start with "09:30 Dentist", "10:00 Bank" and "11:00 Post", known to the
    // server. B's changes go up first; then A, with its own, syncs in runs each cut after its
    // first step. A change is "old>new", "+new" or "-old".
    QTest::addColumn<QStringList>("changesA");
    QTest::addColumn<QStringList>("changesB");
    QTest::addColumn<QStringList>("expected");

    const QStringList start{"09:30 Dentist", "10:00 Bank", "11:00 Post"};
    QTest::newRow("download of a change") << QStringList{} << QStringList{"09:30 Dentist>09:45 Dentist"}
                                          << QStringList{"09:45 Dentist", "10:00 Bank", "11:00 Post"};
    QTest::newRow("download of a new one") << QStringList{} << QStringList{"+12:00 Lunch"} << start + QStringList{"12:00 Lunch"};
    QTest::newRow("delete here") << QStringList{} << QStringList{"-10:00 Bank"} << QStringList{"09:30 Dentist", "11:00 Post"};
    QTest::newRow("both changed: both kept") << QStringList{"09:30 Dentist>08:00 Dentist"} << QStringList{"09:30 Dentist>09:00 Dentist"}
                                             << QStringList{"08:00 Dentist", "09:00 Dentist", "10:00 Bank", "11:00 Post"};
    QTest::newRow("upload of a change") << QStringList{"11:00 Post>11:30 Post"} << QStringList{}
                                        << QStringList{"09:30 Dentist", "10:00 Bank", "11:30 Post"};
    QTest::newRow("upload of a new one") << QStringList{"+07:00 Run"} << QStringList{} << QStringList{"07:00 Run"} + start;
    QTest::newRow("delete there") << QStringList{"-09:30 Dentist"} << QStringList{} << QStringList{"10:00 Bank", "11:00 Post"};
}

// A run cut short after any kind of step (kill -9, the session ending, a request that hangs)
// leaves what the next run needs: it resumes, and nothing is doubled or lost.
void tst_SyncRun::cutAfterEachStep()
{
    QFETCH(QStringList, changesA);
    QFETCH(QStringList, changesB);
    QFETCH(QStringList, expected);
    const QString a = m_a->path(), b = m_b->path();
    add(a, Day, "09:30", "Dentist");
    add(a, Day, "10:00", "Bank");
    add(a, Day, "11:00", "Post");
    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);

    auto change = [](const QString &dir, const QString &what) {
        if (what.startsWith(QLatin1Char('+'))) {
            QVERIFY(AppendItem(dir, Day, what.mid(1, 5), what.mid(7)));
        } else if (what.startsWith(QLatin1Char('-'))) {
            QVERIFY(RemoveItem(dir, Day, what.mid(1, 5), what.mid(7)));
        } else {
            const QStringList parts = what.split(QLatin1Char('>'));
            QVERIFY(ReplaceItem(dir, Day, parts[0].left(5), parts[0].mid(6), parts[1].left(5), parts[1].mid(6)));
        }
    };
    for (const QString &what : changesB)
        change(b, what);
    QVERIFY(sync(b).ok);
    for (const QString &what : changesA)
        change(a, what);

    // Each run makes at least one step before it is cut, so a few runs end it.
    int runs = 0;
    while (!cutShort(a).ok && ++runs < 12) {
    }
    for (const QString &dir : {a, b, a}) {
        const SyncResult result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    QStringList expectedItems;
    for (const QString &item : expected)
        expectedItems.append(Day + QLatin1Char(' ') + item);
    QCOMPARE(itemsOf(a), expectedItems);
    QCOMPARE(itemsOf(b), expectedItems);
    QCOMPARE(m_server.events(m_calendarName).size(), expected.size());
}

// A phone's event with notes, a place, its own sound at the start and more, its time edited here: the same
// event at the same address changes its start (and end), and keeps everything else.
void tst_SyncRun::editKeepsWhatThePhoneAdded()
{
    const QString a = m_a->path(), b = m_b->path();
    QString output;
    const QUrl url = m_server.saveByPhone(
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\nBEGIN:VEVENT\r\nUID:phone-edit\r\n"
        "DTSTAMP:20260101T000000Z\r\nDTSTART:20260311T140000\r\nDTEND:20260311T143000\r\nSUMMARY:Call Ann\r\n"
        "DESCRIPTION:About the flat\r\nLOCATION:Office\r\nCATEGORIES:Family\r\n"
        "BEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER:PT0S\r\nEND:VALARM\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n",
        m_calendarName, &output);
    QVERIFY2(url.isValid() && !url.isEmpty(), qPrintable(output));
    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);
    QCOMPARE(itemsOf(a), QStringList{"20260311.pdt 14:00 Call Ann"});

    QVERIFY(ReplaceItem(a, "20260311.pdt", "14:00", "Call Ann", "15:00", "Call Ann"));
    SyncResult result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.uploaded, 1);
    QCOMPARE(result.deletedOnServer, 0);

    const RadicaleServer::Answer after = m_server.request("GET", url);
    QCOMPARE(after.status, 200);
    const QByteArray text = QByteArray(after.body).replace("\r\n ", "");
    for (const char *kept : {"UID:phone-edit", "DESCRIPTION:About the flat", "LOCATION:Office", "CATEGORIES:Family",
                             "ACTION:AUDIO", "DTSTART:20260311T150000", "DTEND:20260311T153000"})
        QVERIFY2(text.contains(kept), qPrintable(kept + QByteArray(" missing in:\n") + text));
    QCOMPARE(m_server.events(m_calendarName).size(), 1);

    result = sync(b);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(itemsOf(b), QStringList{"20260311.pdt 15:00 Call Ann"});
}

// The phone's calendar exported to a file and imported here, then synced with the calendar that
// holds the same events: one event that gave several items (two weekdays, every day) is not
// sent up again, item by item.
void tst_SyncRun::importedItemsPairWithTheirEvents()
{
    const QString a = m_a->path();
    const QByteArray gym = phoneEvent("gym", "DTSTART:20260105T070000", "Gym", "RRULE:FREQ=WEEKLY;BYDAY=MO,TH\r\n");
    const QByteArray pill = phoneEvent("pill", "DTSTART:20260105T080000", "Pill", "RRULE:FREQ=DAILY\r\n");
    const QByteArray call = phoneEvent("call", "DTSTART:20260311T140000", "Call Ann");
    QCOMPARE(m_server.put("gym.ics", gym, m_calendarName).status / 100, 2);
    QCOMPARE(m_server.put("pill.ics", pill, m_calendarName).status / 100, 2);
    QCOMPARE(m_server.put("call.ics", call, m_calendarName).status / 100, 2);

    auto body = [](const QByteArray &event) {
        const qsizetype begin = event.indexOf("BEGIN:VEVENT"), end = event.indexOf("END:VCALENDAR");
        return event.mid(begin, end - begin);
    };
    QBuffer in;
    in.setData("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//phone//EN\r\n" + body(gym) + body(pill) + body(call)
               + "END:VCALENDAR\r\n");
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const SubcommandContext context{a, outStream, errStream, in, QDate(2026, 3, 10)};
    QCOMPARE(runImport(context, {QStringLiteral("-")}), SubcommandStatus::Ok);
    QCOMPARE(itemsOf(a).size(), 10);

    for (int round = 0; round < 2; ++round) {
        const SyncResult result = sync(a);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded, 0);
        QCOMPARE(itemsOf(a).size(), 10);
        QCOMPARE(seriesOf(a), QStringList()); // the imported items stand for the series here
        QCOMPARE(m_server.events(m_calendarName).size(), 3);
    }
}

// A phone's daily event with an excluded day comes down as a repeating item without that day.
// An occurrence skipped or moved here goes up as an exception of the same event at the same
// address; the other computer gets both; a delete here deletes the event.
void tst_SyncRun::phoneSeriesWithAnException()
{
    const QString a = m_a->path(), b = m_b->path();
    QString output;
    const QUrl url = m_server.saveByPhone(PhoneSeries, m_calendarName, &output);
    QVERIFY2(url.isValid() && !url.isEmpty(), qPrintable(output));
    add(a, Day, "09:30", "Dentist"); // so that deleting the series is not most of the calendar

    SyncResult result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.unheld, QStringList());
    QCOMPARE(itemsOf(a), QStringList{Day + " 09:30 Dentist"});
    QCOMPARE(seriesOf(a), QStringList{"pills Pills"});
    auto series = seriesNamed(a, QStringLiteral("pills"));
    QVERIFY(series);
    QCOMPARE(startsOf(*series, QDate(2026, 3, 3), 3), (QStringList{"03-03 08:00", "03-05 08:00"}));

    series->skip(QStringLiteral("20260306T080000"));
    QString error;
    QVERIFY2(series->move(QStringLiteral("20260307T080000"), QDate(2026, 3, 7), QTime(9, 30), &error), qPrintable(error));
    QVERIFY(RepeatingStore::save(a, *series));
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.uploaded, 1);
    QCOMPARE(m_server.events(m_calendarName).size(), 2);
    const RadicaleServer::Answer onServer = m_server.request("GET", url);
    QCOMPARE(onServer.status, 200);
    QVERIFY2(onServer.body.contains("EXDATE:20260306T080000"), onServer.body.constData());
    QVERIFY2(onServer.body.contains("RECURRENCE-ID:20260307T080000"), onServer.body.constData());
    QVERIFY(onServer.body.contains("UID:pills"));
    QVERIFY(onServer.body.contains("DESCRIPTION:With water")); // what the phone wrote stays

    result = sync(b);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(seriesOf(b), QStringList{"pills Pills"});
    QCOMPARE(startsOf(*seriesNamed(b, QStringLiteral("pills")), QDate(2026, 3, 3), 6),
             (QStringList{"03-03 08:00", "03-05 08:00", "03-07 09:30", "03-08 08:00"}));

    // Nothing changed: nothing moves, on either side.
    for (const QString &dir : {a, b}) {
        result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded + result.downloaded + result.deletedHere + result.deletedOnServer, 0);
    }
    QCOMPARE(m_server.request("GET", url).etag, onServer.etag);

    QVERIFY(RepeatingStore::remove(b, QStringLiteral("pills")));
    result = sync(b);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.deletedOnServer, 1);
    QCOMPARE(m_server.events(m_calendarName).size(), 1);
    result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.deletedHere, 1);
    QCOMPARE(seriesOf(a), QStringList());
}

// Both computers change the series: both versions are kept, the second under a UID of its own.
// Runs cut short after each step resume without doubling; a lost state pairs the series with
// its events again.
void tst_SyncRun::seriesChangedOnBothSidesAndCutShort()
{
    const QString a = m_a->path(), b = m_b->path();
    QString output;
    QVERIFY2(!m_server.saveByPhone(PhoneSeries, m_calendarName, &output).isEmpty(), qPrintable(output));
    QVERIFY(sync(a).ok);
    QVERIFY(sync(b).ok);

    auto skip = [](const QString &dir, const char *recurrenceId) {
        auto series = seriesNamed(dir, QStringLiteral("pills"));
        QVERIFY(series);
        series->skip(QString::fromLatin1(recurrenceId));
        QVERIFY(RepeatingStore::save(dir, *series));
    };
    skip(b, "20260305T080000");
    QVERIFY(sync(b).ok);
    skip(a, "20260306T080000");
    int runs = 0;
    while (!cutShort(a).ok && ++runs < 12) {
    }
    for (const QString &dir : {a, b, a}) {
        const SyncResult result = sync(dir);
        QVERIFY2(result.ok, qPrintable(result.error));
    }
    QCOMPARE(seriesOf(a).size(), 2);
    QCOMPARE(seriesOf(b).size(), 2);
    QCOMPARE(m_server.events(m_calendarName).size(), 2);
    // The server's event is B's; A's version is the other.
    QCOMPARE(startsOf(*seriesNamed(a, QStringLiteral("pills")), QDate(2026, 3, 5), 2), QStringList{"03-06 08:00"});
    for (const RepeatingItem &item : RepeatingStore::load(a).items) {
        if (item.uid() != QLatin1String("pills"))
            QCOMPARE(startsOf(item, QDate(2026, 3, 5), 2), QStringList{"03-05 08:00"});
    }
    QStringList uidsA;
    for (const QString &line : seriesOf(a))
        uidsA.append(line.section(QLatin1Char(' '), 0, 0));
    QStringList uidsB;
    for (const QString &line : seriesOf(b))
        uidsB.append(line.section(QLatin1Char(' '), 0, 0));
    QCOMPARE(uidsA, uidsB);

    QVERIFY(QFile::remove(a + "/Sync.json"));
    const SyncResult result = sync(a);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(result.uploaded + result.downloaded, 0);
    QCOMPARE(m_server.events(m_calendarName).size(), 2);
}

// A series imported here from an older copy of the phone's calendar is the phone's event, paired
// by its UID: nothing goes up, and the server's version takes its place here.
void tst_SyncRun::importedSeriesPairsByUid()
{
    const QString a = m_a->path();
    // At an address not named after the UID, as some phones store their events.
    QCOMPARE(m_server.put("A1B2C3.ics", PhoneSeries, m_calendarName).status / 100, 2);
    QBuffer in;
    in.setData(QByteArray(PhoneSeries).replace("EXDATE:20260304T080000", "EXDATE:20260303T080000"));
    QVERIFY(in.open(QIODevice::ReadOnly));
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    const SubcommandContext context{a, outStream, errStream, in, QDate(2026, 3, 1)};
    QCOMPARE(runImport(context, {QStringLiteral("-")}), SubcommandStatus::Ok);
    QCOMPARE(seriesOf(a), QStringList{"pills Pills"});

    for (int round = 0; round < 2; ++round) {
        const SyncResult result = sync(a);
        QVERIFY2(result.ok, qPrintable(result.error));
        QCOMPARE(result.uploaded, 0);
        QCOMPARE(result.downloaded, round == 0 ? 1 : 0);
        QCOMPARE(seriesOf(a), QStringList{"pills Pills"});
        QCOMPARE(m_server.events(m_calendarName).size(), 1);
    }
    QCOMPARE(startsOf(*seriesNamed(a, QStringLiteral("pills")), QDate(2026, 3, 3), 2), QStringList{"03-03 08:00"});
}

VANTLE_TEST_MAIN(tst_SyncRun)
#include "tst_syncrun.moc"

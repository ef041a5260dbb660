#include "itemcalendarreader.h"
#include "testsupport.h"

#include <QFile>

#include <ctime>

namespace {

using Result = ItemCalendarReader::Result;

// After every start below: a series is checked from this day on.
const QDate Today(2028, 3, 1);

Result read(const QByteArray &text)
{
    return ItemCalendarReader::read(text, Today);
}

QByteArray fixture(const QString &name)
{
    QFile file(TestSupport::testDataPath(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A calendar of one event with these lines between BEGIN:VEVENT and END:VEVENT.
QByteArray calendarEvent(const QByteArray &lines)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VEVENT\r\nUID:1\r\n"
           "DTSTAMP:20270101T000000Z\r\nSUMMARY:Walk\r\n"
           + lines + "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

// "file time message" per entry, "summary: reason" per skipped component.
QStringList entries(const Result &result)
{
    QStringList list;
    for (const auto &entry : result.entries)
        list << entry.fileName + QLatin1Char(' ') + entry.item.Time + QLatin1Char(' ') + entry.item.Message;
    return list;
}

QStringList skippedSummaries(const Result &result)
{
    QStringList list;
    for (const auto &skipped : result.skipped)
        list << skipped.summary;
    return list;
}

} // namespace

class TestItemCalendarReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with summer time, away from UTC, for the conversions.
        qputenv("TZ", "Europe/Berlin");
        tzset();
    }

    // Files the way calendar programs write them: a VTIMEZONE block, CR LF, folded lines, UTC
    // times, all-day events, to-dos.
    void filesOfCalendarPrograms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("skipped");
        // New York changes its clocks on other dates than Berlin, and the meeting has an alarm
        // before its start.
        QTest::newRow("weekly meeting in a VTIMEZONE")
            << "meeting_vtimezone.ics" << QStringList()
            << QStringList{"Team sync with the whole product group, the design people and anyone else who wants to "
                           "come along",
                           "Late call"};
        QTest::newRow("weekly in this machine's zone, as another system names it")
            << "berlin_vtimezone.ics"
            << QStringList{"Mondays.pdt 09:00 Planning", "Thursdays.pdt 09:00 Planning", "20270705.pdt 15:00 Call"}
            << QStringList();
        QTest::newRow("UTC times, all-day events, to-dos")
            << "utc_and_allday.ics"
            << QStringList{"20270315.pdt 23:30 Flight home", "20270711.pdt 01:00 Summer night",
                           "20270320.pdt 18:00 File taxes"}
            << QStringList{"Holiday", "Birthday", "Someday"};
    }
    void filesOfCalendarPrograms()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, skipped);
        const Result result = read(fixture(file));
        QCOMPARE(result.error, QString());
        QCOMPARE(entries(result), expected);
        QCOMPARE(skippedSummaries(result), skipped);
    }

    void recurrencesTheItemsHold_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("files");
        // 4 January 2027 is a Monday.
        QTest::newRow("none") << QByteArray("DTSTART:20270104T091500") << QStringList{"20270104.pdt"};
        QTest::newRow("daily") << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=DAILY")
                               << QStringList{"Sundays.pdt", "Mondays.pdt", "Tuesdays.pdt", "Wednesdays.pdt",
                                              "Thursdays.pdt", "Fridays.pdt", "Saturdays.pdt"};
        QTest::newRow("daily on weekdays")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=DAILY;BYDAY=SA,SU")
            << QStringList{"Saturdays.pdt", "Sundays.pdt"};
        QTest::newRow("weekly, the start's weekday")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY") << QStringList{"Mondays.pdt"};
        QTest::newRow("weekly, interval 1 written")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY;INTERVAL=1;WKST=MO;BYDAY=TU,TH")
            << QStringList{"Tuesdays.pdt", "Thursdays.pdt"};
        QTest::newRow("monthly, the start's day")
            << QByteArray("DTSTART:20270131T091500\r\nRRULE:FREQ=MONTHLY") << QStringList{"Day_31.pdt"};
        QTest::newRow("monthly, days listed")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15")
            << QStringList{"Day_1.pdt", "Day_15.pdt"};
        QTest::newRow("yearly, the start's day")
            << QByteArray("DTSTART:20280229T091500\r\nRRULE:FREQ=YEARLY") << QStringList{"Yly_0229.pdt"};
        QTest::newRow("yearly by month and day")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=YEARLY;BYMONTH=2,3;BYMONTHDAY=29")
            << QStringList{"Yly_0229.pdt", "Yly_0329.pdt"};
        QTest::newRow("yearly by month, 31 April never comes")
            << QByteArray("DTSTART:20270131T091500\r\nRRULE:FREQ=YEARLY;BYMONTH=4,5")
            << QStringList{"Yly_0531.pdt"};
        // London changes its clocks at the same moments as Berlin: always an hour behind.
        QTest::newRow("start moved to the next day here, weekly")
            << QByteArray("DTSTART;TZID=Europe/London:20270104T233000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,SA")
            << QStringList{"Tuesdays.pdt", "Sundays.pdt"};
        QTest::newRow("zone with this machine's offsets, with no VTIMEZONE")
            << QByteArray("DTSTART;TZID=Europe/Paris:20270104T091500\r\nRRULE:FREQ=WEEKLY")
            << QStringList{"Mondays.pdt"};
        QTest::newRow("UTC start moved to the next day here, yearly")
            << QByteArray("DTSTART:20271231T233000Z\r\nRRULE:FREQ=YEARLY") << QStringList{"Yly_0101.pdt"};
        QTest::newRow("start moved to the next day here, monthly")
            << QByteArray("DTSTART;TZID=Europe/London:20270110T233000\r\nRRULE:FREQ=MONTHLY") << QStringList{"Day_11.pdt"};
        // The series' first day is not today's week, but the next one on its weekday.
        QTest::newRow("weekly, starting in the coming week")
            << QByteArray("DTSTART:20280306T091500\r\nRRULE:FREQ=WEEKLY") << QStringList{"Mondays.pdt"};
        QTest::newRow("alarm at the start")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                          "TRIGGER:PT0S\r\nEND:VALARM") << QStringList{"Mondays.pdt"};
        // The calendar's first and last years.
        QTest::newRow("first day of the year 100")
            << QByteArray("DTSTART:01000101T091500") << QStringList{"01000101.pdt"};
        QTest::newRow("last day of the year 9999")
            << QByteArray("DTSTART:99991231T091500") << QStringList{"99991231.pdt"};
    }
    void recurrencesTheItemsHold()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QStringList, files);
        const Result result = read(calendarEvent(lines));
        QCOMPARE(result.error, QString());
        QCOMPARE(skippedSummaries(result), QStringList());
        QStringList got;
        for (const auto &entry : result.entries) {
            got << entry.fileName;
            QCOMPARE(entry.item.Message, QStringLiteral("Walk"));
            QVERIFY(entry.item.Time == "09:15" || entry.item.Time == "00:30");
        }
        QCOMPARE(got, files);
    }

    // Each is reported, with a reason that names what the items cannot hold; the rest of the file
    // still reads (the second event).
    void recurrencesTheItemsCannotHold_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QString>("reason");
        QTest::newRow("interval") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2") << "interval";
        QTest::newRow("count") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY;COUNT=5") << "number of";
        QTest::newRow("until") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=MONTHLY;UNTIL=20271231T000000Z")
                               << "ends on a date";
        QTest::newRow("exception") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\n"
                                                 "EXDATE:20270111T090000")
                                   << "EXDATE";
        QTest::newRow("extra date") << QByteArray("DTSTART:20270104T090000\r\nRDATE:20270105T090000") << "RDATE";
        QTest::newRow("one changed occurrence")
            << QByteArray("DTSTART:20270112T100000\r\nRECURRENCE-ID:20270111T090000") << "RECURRENCE-ID";
        QTest::newRow("n-th weekday of a month")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=MONTHLY;BYDAY=1MO") << "n-th weekday";
        QTest::newRow("last weekday of a year")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO") << "n-th weekday";
        QTest::newRow("set position")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=MONTHLY;BYDAY=MO,TU;BYSETPOS=-1") << "cannot hold";
        QTest::newRow("last day of the month")
            << QByteArray("DTSTART:20270131T090000\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=-1") << "end of the month";
        QTest::newRow("hourly") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=HOURLY") << "HOURLY";
        QTest::newRow("several times a day")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY;BYHOUR=9,17") << "BYHOUR";
        QTest::newRow("day of the year") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=YEARLY;BYYEARDAY=100")
                                         << "BYYEARDAY";
        QTest::newRow("two rules") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nRRULE:FREQ=MONTHLY")
                                   << "several";
        QTest::newRow("rule that does not read")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=FORTNIGHTLY") << "does not read";
        QTest::newRow("all-day") << QByteArray("DTSTART;VALUE=DATE:20270104") << "all-day";
        QTest::newRow("unknown zone") << QByteArray("DTSTART;TZID=Nowhere/Special:20270104T090000") << "Nowhere/Special";
        QTest::newRow("no start") << QByteArray("DTEND:20270104T090000") << "no start";
        // 09:00 in New York is 15:00 here, but 14:00 in the weeks between the two countries'
        // changes of the clocks.
        QTest::newRow("weekly in New York")
            << QByteArray("DTSTART;TZID=America/New_York:20270104T090000\r\nRRULE:FREQ=WEEKLY")
            << "(America/New_York) changes its clocks on other dates than this computer: here it is at 15:00 on "
               "some days and 14:00";
        QTest::newRow("weekly in UTC") << QByteArray("DTSTART:20270104T080000Z\r\nRRULE:FREQ=WEEKLY")
                                       << "changes its clocks";
        QTest::newRow("monthly in UTC, moved to the next day here")
            << QByteArray("DTSTART:20270110T233000Z\r\nRRULE:FREQ=MONTHLY") << "changes its clocks";
        QTest::newRow("yearly by day of month, no month")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=YEARLY;BYMONTHDAY=7") << "without naming the month";
        QTest::newRow("excluded by a rule")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY\r\nEXRULE:FREQ=WEEKLY;BYDAY=SA,SU") << "EXRULE";
        QTest::newRow("weekly, starting later")
            << QByteArray("DTSTART:20280320T090000\r\nRRULE:FREQ=WEEKLY") << "starts later, on 2028-03-20";
        QTest::newRow("yearly, starting next year")
            << QByteArray("DTSTART:20290315T090000\r\nRRULE:FREQ=YEARLY") << "starts later, on 2029-03-15";
        QTest::newRow("alarm before the start")
            << QByteArray("DTSTART:20270104T090000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT30M\r\n"
                          "END:VALARM") << "alarm of its own at another time than its start (TRIGGER -PT30M)";
        QTest::newRow("alarm after the end")
            << QByteArray("DTSTART:20270104T090000\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:PT0S\r\n"
                          "END:VALARM") << "alarm of its own";
        // The 31st in UTC is the 1st here, which a monthly item would give in every month.
        QTest::newRow("local day across a month's end")
            << QByteArray("DTSTART:20270131T233000Z\r\nRRULE:FREQ=MONTHLY") << "another day of the month";
        QTest::newRow("local day across 29 February")
            << QByteArray("DTSTART:20280228T233000Z\r\nRRULE:FREQ=YEARLY") << "another day";
        const QString outside = QStringLiteral("outside the years 100 to 9999");
        QTest::newRow("year 99") << QByteArray("DTSTART:00991231T090000") << outside;
        QTest::newRow("year with a minus sign") << QByteArray("DTSTART:-0270320T170000Z") << outside;
        QTest::newRow("recurring from year 99")
            << QByteArray("DTSTART:00991231T090000\r\nRRULE:FREQ=WEEKLY") << outside;
        QTest::newRow("UTC start moved into the year 10000 here")
            << QByteArray("DTSTART:99991231T233000Z") << outside;
    }
    void recurrencesTheItemsCannotHold()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QString, reason);
        const QByteArray second = "BEGIN:VEVENT\r\nUID:2\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Kept\r\n"
                                  "DTSTART:20270105T080000\r\nEND:VEVENT\r\n";
        QByteArray text = calendarEvent(lines);
        text.insert(text.indexOf("END:VCALENDAR"), second);
        const Result result = read(text);
        QCOMPARE(result.error, QString());
        QCOMPARE(entries(result), QStringList{"20270105.pdt 08:00 Kept"});
        QCOMPARE(result.skipped.size(), 1);
        QCOMPARE(result.skipped[0].summary, QStringLiteral("Walk"));
        QVERIFY2(result.skipped[0].reason.contains(reason, Qt::CaseInsensitive), qPrintable(result.skipped[0].reason));
    }

    // Refused whole: nothing of it is taken.
    void textsThatAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        const QByteArray whole = calendarEvent("DTSTART:20270104T090000");
        QTest::newRow("empty") << QByteArray() << "no VCALENDAR";
        QTest::newRow("plain text") << QByteArray("Dear John,\nsee you at nine.\n") << "no VCALENDAR";
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0BEGIN:VCALENDAR\n", 27) << "binary";
        QTest::newRow("no END:VCALENDAR") << whole.left(whole.indexOf("END:VCALENDAR")) << "cut off";
        QTest::newRow("cut inside an event") << whole.left(whole.indexOf("END:VEVENT")) << "cut off";
        QTest::newRow("cut inside a line") << whole.left(whole.indexOf("DTSTART") + 10) << "cut off";
        QTest::newRow("a second calendar cut off")
            << whole + "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" << "cut off";
        QTest::newRow("a card, not a calendar") << QByteArray("BEGIN:VCARD\r\nFN:Bob\r\nEND:VCARD\r\n") << "no VCALENDAR";
        QTest::newRow("too large") << QByteArray(ItemCalendarReader::MaxBytes + 1, '\n') << "larger than";
        // Latin-1: read as UTF-8 the accents would become replacement characters.
        QTest::newRow("Latin-1") << calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Caf\xe9")
                                 << "not UTF-8 (line 7";
        QTest::newRow("cut inside a character")
            << calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Walk \xe2\x82") << "not UTF-8";
    }
    void textsThatAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const Result result = read(text);
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY(result.entries.isEmpty());
        QVERIFY(result.skipped.isEmpty());
    }

    // As some editors save UTF-8: the mark at the start changes nothing.
    void byteOrderMark()
    {
        const QByteArray text = calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Caf\xc3\xa9");
        const Result result = read("\xEF\xBB\xBF" + text);
        QCOMPARE(result.error, QString());
        QCOMPARE(entries(result), QStringList{"20270104.pdt 09:00 Caf\u00e9"});
    }

    // Called off or done: they remind of nothing, and are neither items nor skipped.
    void cancelledAndDone()
    {
        QByteArray events;
        const auto component = [&events](const QByteArray &kind, const QByteArray &summary, const QByteArray &lines) {
            events += "BEGIN:" + kind + "\r\nUID:" + summary + "\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:" + summary
                      + "\r\nDTSTART:20270104T090000\r\n" + lines + "END:" + kind + "\r\n";
        };
        component("VEVENT", "Called off", "STATUS:CANCELLED\r\n");
        component("VEVENT", "Held", "STATUS:CONFIRMED\r\n");
        component("VTODO", "Done", "STATUS:COMPLETED\r\n");
        component("VTODO", "Done without a status", "COMPLETED:20270103T120000Z\r\n");
        component("VTODO", "Dropped", "STATUS:CANCELLED\r\n");
        component("VTODO", "Open", "STATUS:NEEDS-ACTION\r\n");
        const QByteArray calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
        Result result = read(calendar);
        QCOMPARE(result.error, QString());
        QCOMPARE(entries(result), (QStringList{"20270104.pdt 09:00 Held", "20270104.pdt 09:00 Open"}));
        QCOMPARE(result.skipped.size(), 0);
        QStringList cancelled;
        for (const auto &left : result.cancelled)
            cancelled << left.summary;
        QCOMPARE(cancelled, (QStringList{"Called off", "Dropped"}));
        QStringList completed;
        for (const auto &left : result.completed)
            completed << left.summary;
        QCOMPARE(completed, (QStringList{"Done", "Done without a status"}));

        // A calendar that cancels: every event of it.
        result = read(QByteArray(calendar).replace("VERSION:2.0", "VERSION:2.0\r\nMETHOD:CANCEL"));
        QCOMPARE(entries(result), QStringList());
        QCOMPARE(result.cancelled.size(), 6);
    }

    // One occurrence moved or called off: the series would remind at the old time.
    void seriesWithAChangedOccurrence()
    {
        const QByteArray series = "BEGIN:VEVENT\r\nUID:gym\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Gym\r\n"
                                  "DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
        const QByteArray off = "BEGIN:VEVENT\r\nUID:gym\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Gym\r\n"
                               "RECURRENCE-ID:20270111T090000\r\nDTSTART:20270111T090000\r\nSTATUS:CANCELLED\r\n"
                               "END:VEVENT\r\n";
        const Result result =
            read("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + series + off + "END:VCALENDAR\r\n");
        QCOMPARE(entries(result), QStringList());
        QCOMPARE(result.cancelled.size(), 0);
        QCOMPARE(skippedSummaries(result), (QStringList{"Gym", "Gym"}));
    }

    void messagesFollowTheDialogsRules_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("message");
        QTest::newRow("line breaks") << "Buy milk\r\nand bread\nand\u2028eggs" << "Buy milk and bread and eggs";
        QTest::newRow("blanks around") << "  Call Bob  " << "Call Bob";
        QTest::newRow("straight quotes") << "Call \"Bob\" now" << "Call \u201CBob\u201D now";
        QTest::newRow("control characters, tab kept") << "a\x01" "b\tc" << "ab\tc";
        QTest::newRow("only line breaks") << "\r\n\n" << "";
    }
    void messagesFollowTheDialogsRules()
    {
        QFETCH(QString, summary);
        QFETCH(QString, message);
        QCOMPARE(ItemCalendarReader::messageFromSummary(summary), message);
    }

    // An escaped line break in a summary, as calendar programs write it, and a summary too long
    // for an item file's line.
    void summariesAsWritten()
    {
        const Result result = read(
            calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Walk\\nthe dog\\, then \\\"run\\\""));
        QCOMPARE(entries(result), QStringList{"20270104.pdt 09:00 Walk the dog, then \u201Crun\u201D"});

        const Result longOne = read(
            calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:" + QByteArray(1024 * 1024, 'x')));
        QCOMPARE(longOne.error, QString());
        QVERIFY(longOne.entries.isEmpty());
        QCOMPARE(longOne.skipped.size(), 1);
        QVERIFY(longOne.skipped[0].reason.contains(QStringLiteral("too long")));
    }
};

VANTLE_TEST_MAIN(TestItemCalendarReader)
#include "tst_itemcalendarreader.moc"

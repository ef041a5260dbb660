/*
 * Feeds iCalendar text to ItemCalendarReader::read and checks where each event or to-do ends up:
 * as an item file entry, as a repeating item kept whole, in the skipped, cancelled or completed
 * list, or nowhere because the whole text is refused with an error. The helpers build a small
 * calendar around a few property lines and flatten the result into string lists, so that a
 * mismatch prints readably. Repeating items are judged by the occurrences SeriesExpansion gives
 * for them. Expected times are Berlin local time, so initTestCase has to set the zone before the
 * other tests run.
 */
#include "itemcalendarreader.h"
#include "seriesexpansion.h"
#include "testsupport.h"

#include <QFile>

#include <ctime>

namespace {

using Result = ItemCalendarReader::Result;

// After every start below: a series is checked from this day on.
const QDate Today(2028, 3, 1);

// The day is passed in and not taken from the clock, so results that depend on "today" stay the
// same whenever the tests run.
Result read(const QByteArray &text)
{
    return ItemCalendarReader::read(text, Today);
}

// A file that does not open gives empty text. The reader refuses that with "no VCALENDAR", so a
// missing fixture shows up as a failed comparison of the error.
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
    // Keeps the reader's order, and the lists are compared in order, so a change in the order of
    // entries fails the tests too.
    QStringList list;
    for (const auto &entry : result.entries)
        list << entry.fileName + QLatin1Char(' ') + entry.item.Time + QLatin1Char(' ') + entry.item.Message;
    return list;
}

// The occurrences of a repeating item that start in [from, to), local time, "yyyy-MM-dd hh:mm",
// each followed by its reminders where they are not at its start.
QStringList occurrences(const RepeatingItem &item, const QDateTime &from, const QDateTime &to)
{
    QStringList list;
    for (const Occurrence &occurrence : SeriesExpansion(item).occurrences(from, to)) {
        QString text = occurrence.start.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        for (const QDateTime &reminder : occurrence.reminders) {
            // A reminder at the start is left out, so an occurrence without an earlier alarm is
            // just its time. With one it reads "2027-01-04 09:00 reminds 2027-01-04 08:30".
            if (reminder != occurrence.start)
                text += QStringLiteral(" reminds ") + reminder.toString(QStringLiteral("yyyy-MM-dd hh:mm"));
        }
        list << text;
    }
    return list;
}

QStringList seriesMessages(const Result &result)
{
    QStringList list;
    for (const RepeatingItem &item : result.repeating)
        list << item.message();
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

// Qt Test runs the private slots in the order of their declaration, after initTestCase. A slot
// named like a test with _data added is not a test: it fills the table, and the test runs once per
// row. The two need not stand next to each other.
class TestItemCalendarReader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A zone with summer time, away from UTC, for the conversions.
        qputenv("TZ", "Europe/Berlin");
        // The C library may have read TZ already; tzset makes it take up the value just set.
        // Without it, conversions to local time could still use the machine's own zone.
        tzset();
    }

    // Files the way calendar programs write them: a VTIMEZONE block, CR LF, folded lines, UTC
    // times, all-day events, to-dos.
    void filesOfCalendarPrograms_data()
    {
        // Rows must stream their values in the order of these columns, and each QFETCH must name
        // the column's exact type. A plain string literal is stored as a QString, which suits the
        // file column.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("repeating");
        // New York changes its clocks on other dates than Berlin, and the meeting has an alarm
        // before its start: both are kept whole.
        QTest::newRow("weekly meeting in a VTIMEZONE")
            << "meeting_vtimezone.ics" << QStringList() << QStringList()
            << QStringList{"Team sync with the whole product group, the design people and anyone else who wants to "
                           "come along",
                           "Late call"};
        // A series on two weekdays becomes one entry for each weekday, and the repeating list
        // stays empty: the zone's name differs, but its times are those of this machine.
        QTest::newRow("weekly in this machine's zone, as another system names it")
            << "berlin_vtimezone.ics"
            << QStringList{"Mondays.pdt 09:00 Planning", "Thursdays.pdt 09:00 Planning", "20270705.pdt 15:00 Call"}
            << QStringList() << QStringList();
        // The expected dates lie on both sides of 28 March 2027, when Berlin goes from one to two
        // hours ahead of UTC.
        QTest::newRow("UTC times, all-day events, to-dos")
            << "utc_and_allday.ics"
            << QStringList{"20270315.pdt 23:30 Flight home", "20270711.pdt 01:00 Summer night",
                           "20270320.pdt 18:00 File taxes"}
            << QStringList{"Holiday", "Birthday", "Someday"} << QStringList();
    }
    void filesOfCalendarPrograms()
    {
        QFETCH(QString, file);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, repeating);
        const Result result = read(fixture(file));
        // Checked first, because a failed QCOMPARE leaves the function: the reader's reason says
        // more than the empty lists of a refused file would.
        QCOMPARE(result.error, QString());
        QCOMPARE(entries(result), expected);
        QCOMPARE(skippedSummaries(result), skipped);
        QCOMPARE(seriesMessages(result), repeating);
    }

    // The file name carries the recurrence: a date, a weekday, a day of the month (Day_15) or a
    // month and day (Yly_0329). A rule that names several days is split into one entry per day,
    // all with the same time and message.
    void recurrencesTheItemsHold_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("files");
        // 4 January 2027 is a Monday.
        QTest::newRow("none") << QByteArray("DTSTART:20270104T091500") << QStringList{"20270104.pdt"};
        QTest::newRow("daily") << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=DAILY")
                               << QStringList{"Sundays.pdt", "Mondays.pdt", "Tuesdays.pdt", "Wednesdays.pdt",
                                              "Thursdays.pdt", "Fridays.pdt", "Saturdays.pdt"};
        // Saturday is expected before Sunday here, while the plain daily row begins with Sunday.
        // The order counts in the comparison.
        QTest::newRow("daily on weekdays")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=DAILY;BYDAY=SA,SU")
            << QStringList{"Saturdays.pdt", "Sundays.pdt"};
        QTest::newRow("weekly, the start's weekday")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY") << QStringList{"Mondays.pdt"};
        // INTERVAL=1 is the default, and WKST matters only for longer intervals, so neither keeps
        // the rule from being held. The start is a Monday, which BYDAY does not list, and no
        // Mondays.pdt is expected.
        QTest::newRow("weekly, interval 1 written")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY;INTERVAL=1;WKST=MO;BYDAY=TU,TH")
            << QStringList{"Tuesdays.pdt", "Thursdays.pdt"};
        QTest::newRow("monthly, the start's day")
            << QByteArray("DTSTART:20270131T091500\r\nRRULE:FREQ=MONTHLY") << QStringList{"Day_31.pdt"};
        QTest::newRow("monthly, days listed")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=1,15")
            << QStringList{"Day_1.pdt", "Day_15.pdt"};
        // 29 February 2028 is the day before Today. The date is kept as it is, although it does
        // not come each year.
        QTest::newRow("yearly, the start's day")
            << QByteArray("DTSTART:20280229T091500\r\nRRULE:FREQ=YEARLY") << QStringList{"Yly_0229.pdt"};
        // The months are combined with the day: 2 and 3 with 29 give 0229 and 0329. 29 February
        // stays because leap years have it, unlike the 31 April of the next row.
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
        // calendarEvent writes no VTIMEZONE, so the zone has to be found by its name alone.
        QTest::newRow("zone with this machine's offsets, with no VTIMEZONE")
            << QByteArray("DTSTART;TZID=Europe/Paris:20270104T091500\r\nRRULE:FREQ=WEEKLY")
            << QStringList{"Mondays.pdt"};
        // 23:30 UTC on 31 December is 00:30 on 1 January here. That date lies in winter time, so
        // the offset is one hour each year and a fixed local time fits. A weekly series in UTC
        // would shift with the clocks and is kept whole in seriesKeptWhole.
        QTest::newRow("UTC start moved to the next day here, yearly")
            << QByteArray("DTSTART:20271231T233000Z\r\nRRULE:FREQ=YEARLY") << QStringList{"Yly_0101.pdt"};
        QTest::newRow("start moved to the next day here, monthly")
            << QByteArray("DTSTART;TZID=Europe/London:20270110T233000\r\nRRULE:FREQ=MONTHLY") << QStringList{"Day_11.pdt"};
        // The series' first day is not today's week, but the next one on its weekday.
        QTest::newRow("weekly, starting in the coming week")
            << QByteArray("DTSTART:20280306T091500\r\nRRULE:FREQ=WEEKLY") << QStringList{"Mondays.pdt"};
        // An offset of zero reminds at the event's own time, as an item does, so the alarm does
        // not force the series to be kept whole.
        QTest::newRow("alarm at the start")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                          "TRIGGER:PT0S\r\nEND:VALARM") << QStringList{"Mondays.pdt"};
        // The calendar's first and last years.
        QTest::newRow("first day of the year 100")
            << QByteArray("DTSTART:01000101T091500") << QStringList{"01000101.pdt"};
        // The upper bound of the accepted years; recurrencesTheItemsCannotHold has the values just
        // outside, year 99 and a start that becomes 10000.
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
            // The starts written as 09:15 keep their time. 00:30 comes from 23:30 in London or
            // UTC, an hour later here, and for those rows the weekday, day or date must have moved
            // on as well: MO,SA becomes Tuesdays and Sundays.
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
        // The calendar has no series with this UID, so the changed occurrence has nothing to
        // belong to. Together with its series it is merged, as in "a moved occurrence" below.
        QTest::newRow("one changed occurrence")
            << QByteArray("DTSTART:20270112T100000\r\nRECURRENCE-ID:20270111T090000") << "RECURRENCE-ID";
        // An exception alone would have the series kept whole; the frequency must still get it
        // skipped.
        QTest::newRow("minutely, with an exception")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=MINUTELY\r\nEXDATE:20270104T090100") << "MINUTELY";
        // COUNT=3 could be kept whole, so it is the alarm that decides: a trigger with its own
        // date and time does not move along with the occurrences.
        QTest::newRow("alarm at a fixed moment")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;COUNT=3\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                          "TRIGGER;VALUE=DATE-TIME:20270104T070000Z\r\nEND:VALARM")
            << "fixed moment";
        QTest::newRow("all-day, with an alarm before it")
            << QByteArray("DTSTART;VALUE=DATE:20270104\r\nRRULE:FREQ=YEARLY\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\n"
                          "TRIGGER:-PT15H\r\nEND:VALARM")
            << "all-day";
        QTest::newRow("hourly") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=HOURLY") << "HOURLY";
        // The start alone would make a valid item for one day. A rule that cannot be read must not
        // be dropped silently, leaving a single reminder in place of a series.
        QTest::newRow("rule that does not read")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=FORTNIGHTLY") << "does not read";
        QTest::newRow("all-day") << QByteArray("DTSTART;VALUE=DATE:20270104") << "all-day";
        // The reason has to name the zone. Taking the time as local instead would remind at a
        // possibly wrong hour.
        QTest::newRow("unknown zone") << QByteArray("DTSTART;TZID=Nowhere/Special:20270104T090000") << "Nowhere/Special";
        QTest::newRow("no start") << QByteArray("DTEND:20270104T090000") << "no start";
        QTest::newRow("yearly by day of month, no month")
            << QByteArray("DTSTART:20270104T091500\r\nRRULE:FREQ=YEARLY;BYMONTHDAY=7") << "without naming the month";
        // The offset is zero, as in the accepted row "alarm at the start"; being related to the
        // end is what gets this event skipped.
        QTest::newRow("alarm after the end")
            << QByteArray("DTSTART:20270104T090000\r\nBEGIN:VALARM\r\nACTION:AUDIO\r\nTRIGGER;RELATED=END:PT0S\r\n"
                          "END:VALARM") << "tied to its end";
        const QString outside = QStringLiteral("outside the years 100 to 9999");
        QTest::newRow("year 99") << QByteArray("DTSTART:00991231T090000") << outside;
        // The minus stands in place of the year's first digit, so the value keeps the usual
        // length.
        QTest::newRow("year with a minus sign") << QByteArray("DTSTART:-0270320T170000Z") << outside;
        // The range holds for series too: keeping them whole is no way around it.
        QTest::newRow("recurring from year 99")
            << QByteArray("DTSTART:00991231T090000\r\nRRULE:FREQ=WEEKLY") << outside;
        // 23:30 UTC is 00:30 on 1 January 10000 in Berlin, so the year has to be judged after the
        // conversion to local time.
        QTest::newRow("UTC start moved into the year 10000 here")
            << QByteArray("DTSTART:99991231T233000Z") << outside;
    }
    // What the item files cannot hold exactly is kept whole as a repeating item, with the event's
    // UID, and gives the event's own occurrences (here, in Berlin).
    void seriesKeptWhole_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        QTest::addColumn<QStringList>("expected");
        // The text has no offset, so Qt::ISODate gives local time, which is Berlin. The window's
        // bounds are thus on the same clock as the expected occurrences.
        const auto at = [](const char *text) { return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate); };
        // The next occurrence would be on 1 February at 09:00, past the window's end at 00:00 that
        // day.
        QTest::newRow("every second week") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY;INTERVAL=2")
                                           << at("2027-01-01T00:00") << at("2027-02-01T00:00")
                                           << QStringList{"2027-01-04 09:00", "2027-01-18 09:00"};
        // The start counts as the first of the three.
        QTest::newRow("count") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY;COUNT=3")
                               << at("2027-01-01T00:00") << at("2027-02-01T00:00")
                               << QStringList{"2027-01-04 09:00", "2027-01-05 09:00", "2027-01-06 09:00"};
        // UNTIL is inclusive: the occurrence on 4 March at 09:00 falls exactly on it and is still
        // expected.
        QTest::newRow("until") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=MONTHLY;UNTIL=20270304T090000")
                               << at("2027-01-01T00:00") << at("2028-01-01T00:00")
                               << QStringList{"2027-01-04 09:00", "2027-02-04 09:00", "2027-03-04 09:00"};
        QTest::newRow("exception") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nEXDATE:20270111T090000")
                                   << at("2027-01-01T00:00") << at("2027-01-22T00:00")
                                   << QStringList{"2027-01-04 09:00", "2027-01-18 09:00"};
        // There is no rule, but the extra date has another time of day, 10:00 instead of 09:00, so
        // a single item cannot stand for both.
        QTest::newRow("extra date") << QByteArray("DTSTART:20270104T090000\r\nRDATE:20270105T100000")
                                    << at("2027-01-01T00:00") << at("2027-02-01T00:00")
                                    << QStringList{"2027-01-04 09:00", "2027-01-05 10:00"};
        // 9 and 10 January 2027 are a weekend, hence the step from the 8th to the 11th.
        QTest::newRow("excluded by a rule")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY\r\nEXRULE:FREQ=WEEKLY;BYDAY=SA,SU")
            << at("2027-01-07T00:00") << at("2027-01-12T00:00")
            << QStringList{"2027-01-07 09:00", "2027-01-08 09:00", "2027-01-11 09:00"};
        QTest::newRow("first Monday of the month")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=MONTHLY;BYDAY=1MO") << at("2027-01-01T00:00")
            << at("2027-04-01T00:00") << QStringList{"2027-01-04 09:00", "2027-02-01 09:00", "2027-03-01 09:00"};
        // The start is an occurrence even though the rule does not yield it: 4 January comes
        // first, then the last Mondays, 31 May 2027 and 29 May 2028.
        QTest::newRow("last Monday of May")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=YEARLY;BYMONTH=5;BYDAY=-1MO") << at("2027-01-01T00:00")
            << at("2029-01-01T00:00") << QStringList{"2027-01-04 09:00", "2027-05-31 09:00", "2028-05-29 09:00"};
        // The window ends at noon on 5 January, so that day's 17:00 is not in the list.
        QTest::newRow("twice a day") << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=DAILY;BYHOUR=9,17")
                                     << at("2027-01-04T00:00") << at("2027-01-05T12:00")
                                     << QStringList{"2027-01-04 09:00", "2027-01-04 17:00", "2027-01-05 09:00"};
        // 09:00 in New York is 15:00 here, but 14:00 in the weeks between the two countries'
        // changes of the clocks.
        QTest::newRow("weekly in New York")
            << QByteArray("DTSTART;TZID=America/New_York:20270104T090000\r\nRRULE:FREQ=WEEKLY") << at("2027-03-08T00:00")
            << at("2027-04-01T00:00")
            << QStringList{"2027-03-08 15:00", "2027-03-15 14:00", "2027-03-22 14:00", "2027-03-29 15:00"};
        // 08:00 UTC is 09:00 here until the clocks change on 28 March 2027 and 10:00 afterwards,
        // so no single local time fits the series.
        QTest::newRow("weekly in UTC") << QByteArray("DTSTART:20270104T080000Z\r\nRRULE:FREQ=WEEKLY")
                                       << at("2027-03-22T00:00") << at("2027-04-05T00:00")
                                       << QStringList{"2027-03-22 09:00", "2027-03-29 10:00"};
        // The 31st in UTC is the 1st here: no occurrence in months without a 31st.
        QTest::newRow("monthly in UTC, across a month's end")
            << QByteArray("DTSTART:20270131T233000Z\r\nRRULE:FREQ=MONTHLY") << at("2027-01-01T00:00")
            << at("2027-05-01T00:00") << QStringList{"2027-02-01 00:30", "2027-04-01 01:30"};
        // Today is Wednesday, 1 March 2028. A Mondays.pdt would remind on 6 and 13 March already,
        // before the series begins on the 20th. A start on the 6th, the next Monday, is held as an
        // item in recurrencesTheItemsHold.
        QTest::newRow("weekly, starting after today")
            << QByteArray("DTSTART:20280320T090000\r\nRRULE:FREQ=WEEKLY") << at("2028-03-01T00:00")
            << at("2028-04-01T00:00") << QStringList{"2028-03-20 09:00", "2028-03-27 09:00"};
        // Without its alarms this would be a plain item for one day. The reminders are expected
        // earliest first, a day before and then 30 minutes before, although the text lists them
        // the other way round.
        QTest::newRow("alarms before the start")
            << QByteArray("DTSTART:20270104T090000\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT30M\r\n"
                          "END:VALARM\r\nBEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER;RELATED=START:-P1D\r\nEND:VALARM")
            << at("2027-01-01T00:00") << at("2027-02-01T00:00")
            << QStringList{"2027-01-04 09:00 reminds 2027-01-03 09:00 reminds 2027-01-04 08:30"};
        // The moved occurrence has no summary of its own: it keeps the series'.
        QTest::newRow("a moved occurrence")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                          "DTSTAMP:20270101T000000Z\r\nRECURRENCE-ID:20270111T090000\r\nDTSTART:20270112T100000")
            << at("2027-01-01T00:00") << at("2027-01-22T00:00")
            << QStringList{"2027-01-04 09:00", "2027-01-12 10:00", "2027-01-18 09:00"};
        // As in the row above, the lines close the first VEVENT and open a second with the same
        // UID. The cancelled one takes 11 January out of the series, as an EXDATE would, and the
        // event as a whole does not count as cancelled.
        QTest::newRow("a cancelled occurrence")
            << QByteArray("DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:1\r\n"
                          "DTSTAMP:20270101T000000Z\r\nSUMMARY:Walk\r\nRECURRENCE-ID:20270111T090000\r\n"
                          "DTSTART:20270111T090000\r\nSTATUS:CANCELLED")
            << at("2027-01-01T00:00") << at("2027-01-22T00:00") << QStringList{"2027-01-04 09:00", "2027-01-18 09:00"};
    }
    void seriesKeptWhole()
    {
        QFETCH(QByteArray, lines);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        QFETCH(QStringList, expected);
        // A plain event with a UID of its own, to show that the series before it does not disturb
        // the rest of the calendar.
        const QByteArray second = "BEGIN:VEVENT\r\nUID:2\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Kept\r\n"
                                  "DTSTART:20270105T080000\r\nEND:VEVENT\r\n";
        QByteArray text = calendarEvent(lines);
        text.insert(text.indexOf("END:VCALENDAR"), second);
        const Result result = read(text);
        QCOMPARE(result.error, QString());
        // Nothing but the second event may be here: a series that is kept whole and also written
        // as item files would remind twice.
        QCOMPARE(entries(result), QStringList{"20270105.pdt 08:00 Kept"});
        QCOMPARE(skippedSummaries(result), QStringList());
        // A failed QCOMPARE returns, so the indexing below is reached only when there is exactly
        // one repeating item.
        QCOMPARE(result.repeating.size(), 1);
        QCOMPARE(result.repeating[0].uid(), QStringLiteral("1"));
        QCOMPARE(result.repeating[0].message(), QStringLiteral("Walk"));
        QCOMPARE(occurrences(result.repeating[0], from, to), expected);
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
        // Only a telling part of the reason is looked for, in upper or lower case, so its wording
        // can change around that part. On failure the full reason is printed.
        QVERIFY2(result.skipped[0].reason.contains(reason, Qt::CaseInsensitive), qPrintable(result.skipped[0].reason));
    }

    // Refused whole: nothing of it is taken.
    void textsThatAreRefused_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("reason");
        // A complete calendar that reads; the rows below cut it at different places, so the cut is
        // the cause of each refusal.
        const QByteArray whole = calendarEvent("DTSTART:20270104T090000");
        QTest::newRow("empty") << QByteArray() << "no VCALENDAR";
        QTest::newRow("plain text") << QByteArray("Dear John,\nsee you at nine.\n") << "no VCALENDAR";
        // The length is given because the bytes contain zeros, and QByteArray would otherwise end
        // at the first one. The literal is split after \x7f because the E would be read as a
        // further hex digit.
        QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0BEGIN:VCALENDAR\n", 27) << "binary";
        // The event itself is complete, yet it must not be taken: without the closing line nobody
        // can tell what else is lacking.
        QTest::newRow("no END:VCALENDAR") << whole.left(whole.indexOf("END:VCALENDAR")) << "cut off";
        QTest::newRow("cut inside an event") << whole.left(whole.indexOf("END:VEVENT")) << "cut off";
        // Ten characters from DTSTART on leave "DTSTART:20", a value broken off in the year.
        QTest::newRow("cut inside a line") << whole.left(whole.indexOf("DTSTART") + 10) << "cut off";
        // The first calendar is complete and would read by itself, but the text is refused as a
        // whole.
        QTest::newRow("a second calendar cut off")
            << whole + "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n" << "cut off";
        QTest::newRow("a card, not a calendar") << QByteArray("BEGIN:VCARD\r\nFN:Bob\r\nEND:VCARD\r\n") << "no VCALENDAR";
        // One byte over the limit. Line breaks alone would also give "no VCALENDAR", so the row
        // demands that the size is reported instead.
        QTest::newRow("too large") << QByteArray(ItemCalendarReader::MaxBytes + 1, '\n') << "larger than";
        // Latin-1: read as UTF-8 the accents would become replacement characters.
        QTest::newRow("Latin-1") << calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Caf\xe9")
                                 << "not UTF-8 (line 7";
        // \xe2\x82 are the first two bytes of a three-byte character; a carriage return follows
        // where the third should be.
        QTest::newRow("cut inside a character")
            << calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Walk \xe2\x82") << "not UTF-8";
    }
    void textsThatAreRefused()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, reason);
        const Result result = read(text);
        // An accepted text has an empty error, which contains none of the reasons, so this fails
        // for it as well.
        QVERIFY2(result.error.contains(reason), qPrintable(result.error));
        QVERIFY(result.entries.isEmpty());
        QVERIFY(result.skipped.isEmpty());
    }

    // As some editors save UTF-8: the mark at the start changes nothing.
    void byteOrderMark()
    {
        // The accented letter takes two bytes in UTF-8, so the test also shows that the text after
        // the mark is decoded as UTF-8.
        const QByteArray text = calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Caf\xc3\xa9");
        const Result result = read("\xEF\xBB\xBF" + text);
        QCOMPARE(result.error, QString());
        QCOMPARE(entries(result), QStringList{"20270104.pdt 09:00 Caf\u00e9"});
    }

    // Called off or done: they remind of nothing, and are neither items nor skipped.
    void cancelledAndDone()
    {
        QByteArray events;
        // Unlike in calendarEvent, the lines passed in must end with their own line break, since
        // END follows directly. The summary serves as the UID too, which keeps the components
        // distinct.
        const auto component = [&events](const QByteArray &kind, const QByteArray &summary, const QByteArray &lines) {
            events += "BEGIN:" + kind + "\r\nUID:" + summary + "\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:" + summary
                      + "\r\nDTSTART:20270104T090000\r\n" + lines + "END:" + kind + "\r\n";
        };
        component("VEVENT", "Called off", "STATUS:CANCELLED\r\n");
        component("VEVENT", "Held", "STATUS:CONFIRMED\r\n");
        component("VTODO", "Done", "STATUS:COMPLETED\r\n");
        // The COMPLETED date is enough to count as done, even with no STATUS.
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
        // METHOD applies to the whole calendar and outweighs each component's own status: all six
        // are expected as cancelled, including the confirmed event and the two finished to-dos.
        QCOMPARE(entries(result), QStringList());
        QCOMPARE(result.cancelled.size(), 6);
    }

    // A series the item files could hold, with a moved occurrence whose summary does not read: the
    // moved occurrence is no item of its own, so the series is kept whole. One with an all-day
    // occurrence no repeating item holds either: nothing of it is taken, as it would remind at
    // the old time; so does one of two series of the same UID.
    void seriesWithAChangedOccurrence()
    {
        const QByteArray series = "BEGIN:VEVENT\r\nUID:gym\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Gym\r\n"
                                  "DTSTART:20270104T090000\r\nRRULE:FREQ=WEEKLY\r\nEND:VEVENT\r\n";
        // The summary is an escaped line break and nothing else, which messageFromSummary turns
        // into an empty message. The series' "Gym" has to stand in for it.
        const QByteArray moved = "BEGIN:VEVENT\r\nUID:gym\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:\\n\r\n"
                                 "RECURRENCE-ID:20270111T090000\r\nDTSTART:20270111T180000\r\nEND:VEVENT\r\n";
        const auto calendar = [](const QByteArray &events) {
            return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
        };
        Result result = read(calendar(series + moved));
        QCOMPARE(entries(result), QStringList());
        QCOMPARE(skippedSummaries(result), QStringList());
        QCOMPARE(seriesMessages(result), QStringList{"Gym"});
        // The window covers 10 and 11 January. A single entry at 18:00 shows that the moved
        // occurrence replaces the one at 09:00 and is not added to it.
        QCOMPARE(occurrences(result.repeating[0], QDateTime(QDate(2027, 1, 10), QTime(0, 0)),
                             QDateTime(QDate(2027, 1, 12), QTime(0, 0))),
                 QStringList{"2027-01-11 18:00"});

        result = read(calendar(series + QByteArray(moved).replace("DTSTART:20270111T180000", "DTSTART;VALUE=DATE:20270111")));
        QCOMPARE(entries(result), QStringList());
        QCOMPARE(seriesMessages(result), QStringList());
        // last() must not be called on an empty list, hence this check before it. The number of
        // skipped components is left open; the series' own report is expected at the end.
        QVERIFY(!result.skipped.isEmpty());
        QCOMPARE(result.skipped.last().summary, QStringLiteral("Gym"));
        QVERIFY2(result.skipped.last().reason.contains(QStringLiteral("all-day")), qPrintable(result.skipped.last().reason));

        // Two series of one UID and a moved occurrence: which one it belongs to is unclear.
        result = read(calendar(series + QByteArray(series).replace("T090000", "T100000") + moved));
        // The 09:00 in RECURRENCE-ID matches the first series' time and not the 10:00 of the
        // second, but that does not settle the matter: neither series is taken.
        QCOMPARE(entries(result), QStringList());
        QCOMPARE(seriesMessages(result), QStringList());
        QVERIFY2(result.skipped.last().reason.contains(QStringLiteral("RECURRENCE-ID")), qPrintable(result.skipped.last().reason));
    }

    void messagesFollowTheDialogsRules_data()
    {
        QTest::addColumn<QString>("summary");
        QTest::addColumn<QString>("message");
        // CR LF counts as one break and gives one blank, not two. The line separator U+2028 is
        // treated like the others.
        QTest::newRow("line breaks") << "Buy milk\r\nand bread\nand\u2028eggs" << "Buy milk and bread and eggs";
        QTest::newRow("blanks around") << "  Call Bob  " << "Call Bob";
        // The quotes are told apart by position: the one before the word becomes an opening quote,
        // the one after it a closing quote.
        QTest::newRow("straight quotes") << "Call \"Bob\" now" << "Call \u201CBob\u201D now";
        // The literal is split because b is a hex digit and would otherwise join the \x01.
        QTest::newRow("control characters, tab kept") << "a\x01" "b\tc" << "ab\tc";
        QTest::newRow("only line breaks") << "\r\n\n" << "";
    }
    void messagesFollowTheDialogsRules()
    {
        QFETCH(QString, summary);
        QFETCH(QString, message);
        // Called directly, without a calendar around the summary, so raw line breaks and control
        // characters can be passed in that would break up the lines of a calendar text.
        QCOMPARE(ItemCalendarReader::messageFromSummary(summary), message);
    }

    // An escaped line break in a summary, as calendar programs write it, and a summary too long
    // for an item file's line.
    void summariesAsWritten()
    {
        // After the C++ escapes the calendar text holds \n, \, and \" within the summary. The
        // reader has to undo these before the message rules apply: the break becomes a blank, the
        // comma stays, and the quotes become curly.
        const Result result = read(
            calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:Walk\\nthe dog\\, then \\\"run\\\""));
        QCOMPARE(entries(result), QStringList{"20270104.pdt 09:00 Walk the dog, then \u201Crun\u201D"});

        const Result longOne = read(
            calendarEvent("DTSTART:20270104T090000").replace("SUMMARY:Walk", "SUMMARY:" + QByteArray(1024 * 1024, 'x')));
        // The text as a whole is accepted in spite of its summary of 1048576 characters. The
        // length concerns this event alone, which is skipped with a reason.
        QCOMPARE(longOne.error, QString());
        QVERIFY(longOne.entries.isEmpty());
        QCOMPARE(longOne.skipped.size(), 1);
        QVERIFY(longOne.skipped[0].reason.contains(QStringLiteral("too long")));
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output is included at the end, where the
// class is already defined. Without it the test would lack its meta-object and fail to link.
VANTLE_TEST_MAIN(TestItemCalendarReader)
#include "tst_itemcalendarreader.moc"

/*
 * Checks how a repeating item unfolds into occurrences and reminders. One table of calendars, held
 * as iCalendar text, feeds three data-driven tests. The first saves each item to a temporary store
 * and compares the expansion, as sorted text lines, with what a Python script prints for the same
 * file. The other two take the full expansion as the reference for the narrower queries
 * nextReminderAfter() and occurrencesOn(). Separate tests cover a series that has ended and fields
 * that create() must refuse.
 */
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

// Runs under several TZ values (see tests/CMakeLists.txt): the same series must land on the same
// moments whatever zone the machine is in.

namespace {

const QDate First(2026, 1, 1);
// The last day is included: the tests pass the start of the day after as the end of the range. The
// range has to reach 2028, the only year in it with a 29 February, or the leap day row would have
// nothing to compare.
const QDate Last(2028, 12, 31);

using Frequency = RepeatRule::Frequency;

// Fills Fields by position, so the order here must follow its declaration. The title is derived
// from the uid: "daily" gives "Item daily".
RepeatingItem::Fields fields(const char *uid, QDate firstDate, QTime time, RepeatRule rule, const QString &zone = {},
                             QList<ReminderOffset> reminders = {})
{
    return {QString::fromLatin1(uid), QStringLiteral("Item %1").arg(QLatin1String(uid)), firstDate, time, zone, rule,
            reminders};
}

// Weekdays count from 1 for Monday to 7 for Sunday. Whatever is not set here keeps the default of
// RepeatRule; callers add count, until or a month day to the result.
RepeatRule rule(Frequency frequency, QList<int> weekdays = {}, int interval = 1)
{
    RepeatRule result;
    result.frequency = frequency;
    result.weekdays = weekdays;
    result.interval = interval;
    return result;
}

// Goes through create() and back to text, so each row also tests writing and reading. Fields that
// create() refuses end the whole program through qFatal.
QByteArray made(const RepeatingItem::Fields &itemFields)
{
    QString error;
    const auto item = RepeatingItem::create(itemFields, &error);
    if (!item)
        qFatal("no item: %s", qPrintable(error));
    return item->toICalendar();
}

// An occurrence as series_occurrences.py prints it.
QString line(const Occurrence &occurrence)
{
    // The sign is written apart and both parts use the absolute value, because / and % on a
    // negative offset would each carry a minus. New York in winter is -300 minutes and becomes
    // "-0500".
    auto text = [](const QDateTime &moment) {
        const int offset = moment.offsetFromUtc() / 60;
        return moment.toString(QStringLiteral("yyyy-MM-ddTHH:mm"))
               + QString::asprintf("%c%02d%02d", offset < 0 ? '-' : '+', std::abs(offset) / 60, std::abs(offset) % 60);
    };
    QStringList reminders;
    for (const QDateTime &reminder : occurrence.reminders)
        reminders.append(text(reminder));
    return occurrence.uid + u'\t' + text(occurrence.start) + u'\t' + reminders.join(u',');
}

// A failure comes back as a one-line list, so the comparison in the test fails and shows the
// script's error output.
QStringList independentOccurrences(const QString &file)
{
    QProcess python;
    // The system Python, for which the Debian packages are installed.
    python.start(QStringLiteral("/usr/bin/python3"), {TestSupport::testDataPath(QStringLiteral("../series_occurrences.py")), file,
                                                    First.toString(Qt::ISODate), Last.toString(Qt::ISODate)});
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError())};
    // The output ends in a newline; skipping empty parts avoids an empty last entry that the
    // expansion never has.
    return QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

RepeatingItem itemOf(const QByteArray &text)
{
    QString error;
    const auto item = RepeatingItem::fromICalendar(text, &error);
    if (!item)
        qFatal("unreadable: %s", qPrintable(error));
    return *item;
}

} // namespace

class TestSeriesExpansion : public QObject
{
    Q_OBJECT

private:
    // Not a slot, so Qt Test does not run it as a test of its own; the _data slots call it. A new
    // row is thereby checked by all three tests.
    void seriesTable()
    {
        QTest::addColumn<QByteArray>("calendar");

        // Starts before the compared range, so the range opens in the middle of a running series.
        QTest::newRow("every day") << made(fields("daily", QDate(2025, 6, 1), QTime(8, 15), rule(Frequency::Daily)));
        QTest::newRow("weekdays") << made(fields("weekdays", QDate(2026, 1, 1), QTime(7, 30),
                                                 rule(Frequency::Weekly, {1, 2, 3, 4, 5})));
        // Starts on a Monday: the series begins at the Wednesday after.
        QTest::newRow("every 2 weeks on Wednesday")
            << made(fields("fortnightly", QDate(2026, 1, 5), QTime(18, 0), rule(Frequency::Weekly, {3}, 2)));
        RepeatRule lastFriday = rule(Frequency::Monthly, {5});
        // A negative ordinal counts from the end of the month: in January 2026 this is Friday the
        // 30th.
        lastFriday.weekdayOrdinal = -1;
        QTest::newRow("last Friday") << made(fields("lastfriday", QDate(2026, 1, 1), QTime(16, 0), lastFriday));
        RepeatRule thirtyFirst = rule(Frequency::Monthly);
        // Five months of a year have no 31st, and in iCalendar a rule for that day skips them.
        thirtyFirst.monthDay = 31;
        QTest::newRow("the 31st") << made(fields("thirtyfirst", QDate(2026, 1, 1), QTime(12, 0), thirtyFirst));
        RepeatRule leapDay = rule(Frequency::Yearly);
        leapDay.month = 2;
        leapDay.monthDay = 29;
        QTest::newRow("29 February") << made(fields("leapday", QDate(2024, 1, 1), QTime(9, 0), leapDay));
        // Ten days over the EU clock change of 29 March 2026.
        RepeatRule tenTimes = rule(Frequency::Daily);
        // Counted from 25 March, the tenth and last day is 3 April.
        tenTimes.count = 10;
        QTest::newRow("COUNT") << made(fields("count", QDate(2026, 3, 25), QTime(9, 0), tenTimes));
        RepeatRule untilJune = rule(Frequency::Weekly, {2});
        untilJune.until = QDate(2026, 6, 30); // a Tuesday: the last one counts
        QTest::newRow("UNTIL") << made(fields("until", QDate(2026, 1, 1), QTime(10, 0), untilJune));
        RepeatRule untilZoned = untilJune;
        untilZoned.until = QDate(2027, 6, 29);
        // 23:30 in New York on 29 June is 03:30 UTC on the 30th, so the last occurrence is lost if
        // the end date is compared with the UTC date.
        QTest::newRow("UNTIL in a zone") << made(fields("untilzoned", QDate(2026, 1, 1), QTime(23, 30), untilZoned,
                                                        QStringLiteral("America/New_York")));
        {
            // An occurrence is named by its original start, so the time in the name must be the
            // 12:00 of the series. The last one skipped falls on the final day of the compared
            // range.
            RepeatingItem item = itemOf(made(fields("exdate", QDate(2026, 1, 1), QTime(12, 0), rule(Frequency::Daily))));
            item.skip(QStringLiteral("20260102T120000"));
            item.skip(QStringLiteral("20270329T120000"));
            item.skip(QStringLiteral("20281231T120000"));
            QTest::newRow("EXDATE") << item.toICalendar();
        }
        {
            RepeatingItem item = itemOf(made(fields("moved", QDate(2026, 1, 1), QTime(10, 0), rule(Frequency::Weekly, {1}),
                                                    {}, {ReminderOffset{0, 600}})));
            QString error;
            // A failing QVERIFY returns from this function, so the rows below would be missing
            // too.
            QVERIFY(item.move(QStringLiteral("20260112T100000"), QDate(2026, 1, 13), QTime(15, 0), &error));
            // Moved out of its week and past the next one's start.
            QVERIFY(item.move(QStringLiteral("20270104T100000"), QDate(2027, 1, 12), QTime(8, 0), &error));
            QTest::newRow("moved occurrences") << item.toICalendar();
        }
        // Daily from Monday 5 January, without weekends. The extra date on Saturday 10 January at
        // 07:30 is also one the EXRULE excludes, so the two collide. The one on Sunday 4 July 2027
        // is at noon and meets no exclusion.
        QTest::newRow("EXRULE and RDATE") << QByteArray("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n"
                                                        "BEGIN:VEVENT\r\nUID:exrule\r\nDTSTAMP:20260101T000000Z\r\n"
                                                        "DTSTART:20260105T073000\r\nRRULE:FREQ=DAILY\r\n"
                                                        "EXRULE:FREQ=WEEKLY;BYDAY=SA,SU\r\n"
                                                        "RDATE:20260110T073000,20270704T120000\r\n"
                                                        "SUMMARY:Work days\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // On Sundays, the days of the clock changes, reminding a calendar day before.
        QTest::newRow("weekly 09:00 New York")
            << made(fields("newyork", QDate(2026, 1, 1), QTime(9, 0), rule(Frequency::Weekly, {7}),
                           QStringLiteral("America/New_York"), {ReminderOffset{1, 0}}));
        QTest::newRow("weekly in UTC")
            << made(fields("utc", QDate(2026, 1, 1), QTime(18, 0), rule(Frequency::Weekly, {4}), QStringLiteral("UTC")));
        RepeatRule fifteenth = rule(Frequency::Monthly);
        fifteenth.monthDay = 15;
        // The range opens more than a year before the first occurrence.
        QTest::newRow("first date next year") << made(fields("nextyear", QDate(2027, 3, 15), QTime(9, 0), fifteenth));
        // A ReminderOffset holds days, then seconds. Thirty minutes before 00:10 is 23:40 on the
        // previous day.
        QTest::newRow("30 minutes before")
            << made(fields("before", QDate(2026, 1, 1), QTime(0, 10), rule(Frequency::Daily), {},
                           {ReminderOffset{0, 1800}, ReminderOffset{}}));
        // Sunday 01:00 less a day and two hours is Friday 23:00, two dates back.
        QTest::newRow("a day and two hours before, in Sydney")
            << made(fields("sydney", QDate(2026, 1, 1), QTime(1, 0), rule(Frequency::Weekly, {7}),
                           QStringLiteral("Australia/Sydney"), {ReminderOffset{1, 7200}}));
        QTest::newRow("once") << made(fields("once", QDate(2026, 10, 25), QTime(9, 0), RepeatRule{}));
    }

private slots:
    void agreesWithIndependentExpansion_data() { seriesTable(); }
    void agreesWithIndependentExpansion()
    {
        QFETCH(QByteArray, calendar);
        const RepeatingItem item = itemOf(calendar);
        QTemporaryDir data;
        QVERIFY(RepeatingStore::save(data.path(), item));
        const SeriesExpansion expansion(item);
        QStringList ours;
        for (const Occurrence &occurrence : expansion.occurrences(First.startOfDay(), Last.addDays(1).startOfDay()))
            ours.append(line(occurrence));
        // Only our side is sorted, so the script has to print its lines in the same order.
        ours.sort();
        // Without this, two empty lists would count as agreement.
        QVERIFY(!ours.isEmpty());
        const QStringList theirs = independentOccurrences(
            QDir(RepeatingStore::folder(data.path())).filePath(RepeatingStore::fileName(item.uid())));
        QCOMPARE(ours, theirs);
    }

    // Started near the moment asked about, the rule must give what the expansion from its first
    // date gives.
    void nextReminderAfterAgreesWithExpansion_data() { seriesTable(); }
    void nextReminderAfterAgreesWithExpansion()
    {
        QFETCH(QByteArray, calendar);
        const SeriesExpansion expansion(itemOf(calendar));
        QList<QDateTime> moments;
        for (const Occurrence &occurrence : expansion.occurrences(QDate(2020, 1, 1).startOfDay(), QDate(2031, 1, 1).startOfDay()))
            moments.append(occurrence.reminders);
        // Occurrences come with their own reminder lists, and a moved one may remind later than
        // its successor, so the moments need sorting as a whole.
        std::sort(moments.begin(), moments.end());
        // Stops a year short of the expanded range: a reminder near its end could belong to an
        // occurrence starting after it, which the list would lack.
        const QDateTime end = QDate(2030, 1, 1).startOfDay();
        while (!moments.isEmpty() && moments.last() >= end)
            moments.removeLast();
        // Holds for rows made without a reminder list as well: they too must yield a moment.
        QVERIFY(!moments.isEmpty());
        QCOMPARE(expansion.nextReminderAfter(QDate(2021, 1, 1).startOfDay())->moment, moments.first());
        for (qsizetype index = 0; index < moments.size(); ++index) {
            const QDateTime &moment = moments[index];
            const auto justBefore = expansion.nextReminderAfter(moment.addSecs(-1));
            QVERIFY2(justBefore && justBefore->moment == moment, qPrintable(moment.toString(Qt::ISODate)));
            // The answer must be strictly later, so a row with two reminders at the same moment
            // would fail here.
            const auto after = expansion.nextReminderAfter(moment);
            // The last moment has no known successor, as the series may go on past the cut.
            if (index + 1 < moments.size())
                QVERIFY2(after && after->moment == moments[index + 1], qPrintable(moment.toString(Qt::ISODate)));
        }
    }

    void occurrencesOnAgreesWithExpansion_data() { seriesTable(); }
    void occurrencesOnAgreesWithExpansion()
    {
        QFETCH(QByteArray, calendar);
        const SeriesExpansion expansion(itemOf(calendar));
        QMultiHash<QDate, QString> byDay;
        for (const Occurrence &occurrence : expansion.occurrences(First.startOfDay(), Last.addDays(1).startOfDay()))
            byDay.insert(occurrence.start.date(), line(occurrence));
        for (QDate day = First; day <= Last; day = day.addDays(1)) {
            // A day without occurrences gives an empty list, which occurrencesOn() must match. The
            // hash promises no useful order, hence the sort; the result of occurrencesOn() is
            // compared in the order it comes.
            QStringList expected = byDay.values(day);
            std::sort(expected.begin(), expected.end());
            QStringList found;
            for (const Occurrence &occurrence : expansion.occurrencesOn(day))
                found.append(line(occurrence));
            QVERIFY2(found == expected, qPrintable(day.toString(Qt::ISODate)));
        }
    }

    void endedSeriesRemindsNoMore()
    {
        RepeatRule twice = rule(Frequency::Daily);
        twice.count = 2;
        const SeriesExpansion expansion(itemOf(made(fields("twice", QDate(2026, 5, 1), QTime(9, 0), twice))));
        QCOMPARE(expansion.nextReminderAfter(QDateTime(QDate(2026, 5, 1), QTime(12, 0)))->occurrence.start,
                 QDateTime(QDate(2026, 5, 2), QTime(9, 0)));
        // Asked at the very moment of the second and last reminder, which does not count as after
        // itself.
        QVERIFY(!expansion.nextReminderAfter(QDateTime(QDate(2026, 5, 2), QTime(9, 0))));
    }

    void refusedFields_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<int>("count");
        QTest::addColumn<QDate>("until");
        // Zero and a null date leave the series without an end, so only the zone is wrong in this
        // row.
        QTest::newRow("unknown zone") << "Nowhere/City" << 0 << QDate();
        QTest::newRow("zone path out of zoneinfo") << "../../etc/passwd" << 0 << QDate();
        QTest::newRow("count and until") << QString() << 3 << QDate(2027, 1, 1);
        QTest::newRow("ends before it starts") << QString() << 0 << QDate(2025, 1, 1);
    }
    void refusedFields()
    {
        QFETCH(QString, zone);
        QFETCH(int, count);
        QFETCH(QDate, until);
        RepeatRule daily = rule(Frequency::Daily);
        daily.count = count;
        daily.until = until;
        QString error;
        QVERIFY(!RepeatingItem::create(fields("refused", QDate(2026, 1, 1), QTime(9, 0), daily, zone), &error));
        // A refusal must also say why.
        QVERIFY(!error.isEmpty());
    }
};

VANTLE_TEST_MAIN(TestSeriesExpansion)
#include "tst_seriesexpansion.moc"

/*
 * Tests the iCalendar export of item files: file names parsed into keys, entries written as
 * events, and a folder read into entries. For the main check the output of
 * ItemCalendarWriter::write goes to a separate Python process, and the occurrences it prints are
 * compared with those found by asking ItemFileKey::appliesTo day by day. The UIDs link the two
 * sides, the n-th UID in the calendar being taken as that of the n-th entry. The sample entries
 * and the time stamp are constants, so the slots share no changing state and do not depend on each
 * other's order.
 */
#include "itemcalendarwriter.h"
#include "itemfilekey.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <libical/ical.h>

namespace {

using Entry = ItemCalendarWriter::Entry;

// Fixed rather than taken from the clock, so a calendar depends only on the arguments a test
// passes.
const QDateTime Stamp(QDate(2027, 3, 1), QTime(8, 0), Qt::UTC);

// The items of every kind that fall on a day of some months or years only, and one of each other.
const QList<Entry> AllKinds = {
    {QStringLiteral("20270315.pdt"), {QStringLiteral("09:30"), QStringLiteral("Dentist, \"Dr. Who\"; bring card")}},
    {QStringLiteral("Mondays.pdt"), {QStringLiteral("08:00"), QStringLiteral("Stand-up")}},
    {QStringLiteral("Sundays.pdt"), {QStringLiteral("23:59"), QStringLiteral("Week ends")}},
    {QStringLiteral("Day_1.pdt"), {QStringLiteral("00:00"), QStringLiteral("Rent")}},
    {QStringLiteral("Day_29.pdt"), {QStringLiteral("12:00"), QStringLiteral("Twenty-ninth")}},
    {QStringLiteral("Day_31.pdt"), {QStringLiteral("18:45"), QStringLiteral("Thirty-first ü€")}},
    {QStringLiteral("Yly_0229.pdt"), {QStringLiteral("07:05"), QStringLiteral("Leap day")}},
    {QStringLiteral("Yly_1231.pdt"), {QStringLiteral("22:00"), QStringLiteral("Year ends")}},
};

// The days a calendar program shows the calendar's events, as icalendar_days.py prints them.
QStringList independentDays(const QByteArray &calendar, const QDate &first, const QDate &last)
{
    // Declared before the process, so it is destroyed after it: the exported file exists for as
    // long as the script may read it.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("export.ics")));
    if (!file.open(QIODevice::WriteOnly) || file.write(calendar) != calendar.size())
        return {QStringLiteral("cannot write")};
    // Closing flushes Qt's write buffer; the script is another process and would otherwise see an
    // incomplete file.
    file.close();
    QProcess python;
    // The system Python, for which the Debian package is installed.
    python.start(QStringLiteral("/usr/bin/python3"), {TestSupport::testDataPath(QStringLiteral("../icalendar_days.py")), file.fileName(),
                                             first.toString(Qt::ISODate), last.toString(Qt::ISODate)});
    // The wait also returns false when the interpreter cannot be started or takes longer than 60
    // seconds. Failures come back as a one-element list holding the reason, which the caller tells
    // from a real result by its size.
    if (!python.waitForFinished(60000) || python.exitCode() != 0)
        return {QStringLiteral("python failed: ") + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Returns the UIDs in the order they stand in the calendar, which lets callers pair them with
// entries by index.
QStringList uids(const QByteArray &calendar)
{
    QStringList result;
    // Calendar lines end in CR LF, and in multiline mode $ matches before the LF, so the CR is
    // matched outside the group to keep it out of the captured UID.
    static const QRegularExpression uid(QStringLiteral("^UID:(.*)\r$"), QRegularExpression::MultilineOption);
    for (auto it = uid.globalMatch(QString::fromUtf8(calendar)); it.hasNext();)
        result.append(it.next().captured(1));
    return result;
}

} // namespace

// Qt Test runs a slot named with the suffix _data first, then its partner once for each row that
// was added.
class TestItemCalendarWriter : public QObject
{
    Q_OBJECT

private slots:
    void fileKeys_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QDate>("day"); // a day the file applies to
        QTest::newRow("dated") << "20010305.pdt" << true << QDate(2001, 3, 5);
        QTest::newRow("dated, year below 1000") << "09991231.pdt" << true << QDate(999, 12, 31);
        QTest::newRow("weekly") << "Mondays.pdt" << true << QDate(2027, 3, 1);
        QTest::newRow("monthly") << "Day_31.pdt" << true << QDate(2027, 1, 31);
        QTest::newRow("yearly leap day") << "Yly_0229.pdt" << true << QDate(2028, 2, 29);
        // From here on the names must give no key, so the null date in these rows is never looked
        // at.
        QTest::newRow("no such date") << "20010230.pdt" << false << QDate();
        QTest::newRow("year 0") << "00000101.pdt" << false << QDate();
        QTest::newRow("weekday in lower case") << "mondays.pdt" << false << QDate();
        QTest::newRow("padded day") << "Day_05.pdt" << false << QDate();
        QTest::newRow("day 32") << "Day_32.pdt" << false << QDate();
        // 29 February exists in leap years and is accepted above; 30 February exists in no year.
        QTest::newRow("30 February") << "Yly_0230.pdt" << false << QDate();
        QTest::newRow("temporary file") << "Temp.pdt" << false << QDate();
        QTest::newRow("other extension") << "Mondays.txt" << false << QDate();
    }
    void fileKeys()
    {
        QFETCH(QString, name);
        QFETCH(bool, valid);
        QFETCH(QDate, day);
        const auto key = ItemFileKey::fromFileName(name);
        QCOMPARE(bool(key), valid);
        // An empty key is the expected result for a refused name and must not be dereferenced.
        if (key)
            QVERIFY(key->appliesTo(day));
    }

    // The heart of the export: another reader, expanding the rules on its own, finds each item
    // on exactly the days the day list shows it, over nine years from the export day.
    void calendarProgramShowsItemsOnTheProgramsDays_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::newRow("1 March of a common year") << QDate(2027, 3, 1);
        QTest::newRow("29 February") << QDate(2028, 2, 29);
        QTest::newRow("31 December") << QDate(2027, 12, 31);
    }
    void calendarProgramShowsItemsOnTheProgramsDays()
    {
        QFETCH(QDate, today);
        QList<ItemCalendarWriter::Skipped> skipped;
        const QByteArray calendar = ItemCalendarWriter::write(AllKinds, today, Stamp, &skipped);
        QVERIFY(skipped.isEmpty());
        const QStringList ids = uids(calendar);
        // One UID per entry, even for an event already past: with today at 31 December 2027 the
        // item of 15 March 2027 adds no expected row but still needs its UID, or ids[i] below
        // would belong to another entry.
        QCOMPARE(ids.size(), AllKinds.size());

        // Both ends count. From 29 February 2028 the range ends on 28 February 2037, since
        // addYears falls back to the last day of a shorter February.
        const QDate last = today.addYears(9);
        QStringList expected;
        for (qsizetype i = 0; i < AllKinds.size(); ++i) {
            const auto key = ItemFileKey::fromFileName(AllKinds[i].fileName);
            // Every day is tried in turn, so the expected rows owe nothing to the recurrence rules
            // being tested. The time and message are the raw item texts, so the quotes, comma,
            // semicolon and non-ASCII letters must survive writing and reading back.
            for (QDate day = today; day <= last; day = day.addDays(1)) {
                if (key->appliesTo(day))
                    expected.append(ids[i] + QLatin1Char('\t') + day.toString(Qt::ISODate) + QLatin1Char('\t')
                                    + AllKinds[i].item.Time + QLatin1Char('\t') + AllKinds[i].item.Message);
            }
        }
        // Rows were gathered entry by entry; the comparison is by position, so they are put in
        // plain string order, the order the script's lines must have too.
        expected.sort();
        const QStringList shown = independentDays(calendar, today, last);
        // A single row is how independentDays reports a failure, so its text becomes the test's
        // message here.
        QVERIFY2(shown.size() > 1, qPrintable(shown.join(QLatin1Char('\n'))));
        QCOMPARE(shown.size(), expected.size());
        QCOMPARE(shown, expected);
    }

    void uidsAreStableAndDistinct()
    {
        QList<Entry> entries = AllKinds;
        // Identical in file name, time and message, so a UID made from these alone would occur
        // twice.
        entries.append(AllKinds[1]); // the same item twice in its file
        const QStringList first = uids(ItemCalendarWriter::write(entries, QDate(2027, 3, 1), Stamp));
        // Another export day and another stamp must leave the UIDs as they were; a later export
        // then updates known events instead of adding copies.
        const QStringList again = uids(ItemCalendarWriter::write(entries, QDate(2030, 6, 9), Stamp.addDays(900)));
        QCOMPARE(again, first);
        QCOMPARE(QSet<QString>(first.cbegin(), first.cend()).size(), entries.size());
    }

    void itemsThatCannotBeWrittenAreListed()
    {
        const QList<Entry> entries = {
            {QStringLiteral("Mondays.pdt"), {QStringLiteral("25:00"), QStringLiteral("Bad time")}},
            {QStringLiteral("Mondays.pdt"), {QStringLiteral("9:05"), QStringLiteral("Good")}},
        };
        QList<ItemCalendarWriter::Skipped> skipped;
        const QByteArray calendar = ItemCalendarWriter::write(entries, QDate(2027, 3, 1), Stamp, &skipped);
        QCOMPARE(skipped.size(), 1);
        QCOMPARE(skipped[0].entry.item.Message, QStringLiteral("Bad time"));
        QCOMPARE(uids(calendar).size(), 1);
        // 1 March 2027 is itself a Monday, so the first occurrence falls on the export day, and
        // the one-digit hour of 9:05 is written as 090500.
        QVERIFY(calendar.contains("DTSTART:20270301T090500\r\n"));
    }

    // Only item files, in the order of the kinds; other files and odd names are no items.
    void folderEntriesReadEveryItemFile()
    {
        QTemporaryDir dir;
        // The file object goes out of scope with each call, which closes it and puts the bytes on
        // disk before the folder is read.
        const auto put = [&dir](const QString &name, const QByteArray &bytes) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        };
        put(QStringLiteral("Yly_0229.pdt"), "\"07:05\",\"Leap\"\r\n");
        put(QStringLiteral("Mondays.pdt"), "\"08:00\",\"A\"\r\n\"09:00\",\"B\"\r\n");
        put(QStringLiteral("20270315.pdt"), "\"09:30\",\"Dated\"\r\n");
        put(QStringLiteral("Temp.pdt"), "\"10:00\",\"Leftover\"\r\n");
        put(QStringLiteral("Day_05.pdt"), "\"10:00\",\"Never shown\"\r\n");
        // A valid item name, but on a directory, which must give no entry.
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Day_3.pdt")));
        const QList<Entry> entries = ItemCalendarWriter::folderEntries(dir.path());
        QStringList got;
        for (const Entry &entry : entries)
            got << entry.fileName + QLatin1Char(' ') + entry.item.Message;
        // Records of one file keep their order, A before B. The extra parentheses keep the commas
        // in the braces from being taken as macro arguments.
        QCOMPARE(got, (QStringList{"20270315.pdt Dated", "Mondays.pdt A", "Mondays.pdt B", "Yly_0229.pdt Leap"}));
    }
};

// A Q_OBJECT class defined in a .cpp file needs its moc output included after it, or its
// meta-object is missing at link time.
VANTLE_TEST_MAIN(TestItemCalendarWriter)
#include "tst_itemcalendarwriter.moc"

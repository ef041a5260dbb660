/*
 * Runs the subcommands as functions inside the test process, each test in its own temporary data
 * folder. Folder::run builds the context with the folder, two output streams, an empty input and a
 * fixed Today, and keeps the printed text in out and err. The tables give arguments with the
 * expected file bytes, rule or error text, and one test function runs every row. Simple items end
 * up as records in .pdt files; items with a richer rule, an end, a zone or earlier reminders go to
 * the folder of RepeatingStore. The readers for dates and weekdays are called directly under
 * several locales.
 */
#include "datafolderlock.h"
#include "itemarguments.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "subcommands.h"
#include "syncmodule.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

// Lets a subcommand itself be a column of test data.
Q_DECLARE_METATYPE(Subcommands::Run)

namespace {

// Wednesday.
const QDate Today(2026, 12, 16);

// The message goes in byte for byte, so text beyond ASCII has to be passed as UTF-8.
QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return "\"" + time + "\",\"" + message + "\"\r\n";
}

// A data folder, and what a subcommand run in it printed.
struct Folder
{
    // Removes the folder and its files when the Folder goes out of scope.
    QTemporaryDir dir;
    QString out;
    QString err;

    QString path() const { return dir.path(); }

    int run(Subcommands::Run command, const QStringList &arguments)
    {
        // Cleared on every run, so a test that runs several commands sees the text of the last one
        // only.
        out.clear();
        err.clear();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        // An open buffer without data: a command that reads its input meets the end at once.
        QBuffer in;
        in.open(QIODevice::ReadOnly);
        // Today is passed in rather than read from the clock, so files and first dates in the
        // tables stay the same on any day.
        const SubcommandContext context{dir.path(), outStream, errStream, in, Today};
        const int status = command(context, arguments);
        outStream.flush();
        errStream.flush();
        return status;
    }

    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray read(const QString &name) const
    {
        // A file that cannot be opened reads as a marker that equals no record, so it cannot be
        // confused with an empty file.
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file's name and bytes.
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> all;
        // Hidden and system entries are included, so helper files of a writer count as a change
        // too. Subfolders are not entered, which is why tests look for the repeating folder
        // separately.
        for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
            all.insert(name, read(name));
        return all;
    }
};

} // namespace

class tst_Subcommands : public QObject
{
    Q_OBJECT

private slots:
    // sync goes through the build's sync module, as the installed program's does through its own.
    void initTestCase() { SyncModule::setFilePath(QStringLiteral(VANTLE_SYNC_MODULE)); }
    void addWritesTheRecordOfItsKind_data();
    void addWritesTheRecordOfItsKind();
    void addKeepsWhatTheFileHeld();
    void addRepeatingGoesToItsFolder_data();
    void addRepeatingGoesToItsFolder();
    void listShowsOccurrencesOfRepeatingItems();
    void refusedWithoutAChange_data();
    void refusedWithoutAChange();
    void failedWriteIsADataError();
    void listShowsTheDaysInTimeOrder();
    void listJson();
    void removeTakesOneRecord();
    void removeOfAnItemNotThere();
    void helpOfASubcommand();
    void readDate_data();
    void readDate();
    void readWeekday_data();
    void readWeekday();
};

// The dialog's rules themselves are tested with the dialog; these rows show that add goes
// through them and picks the file of each kind option.
void tst_Subcommands::addWritesTheRecordOfItsKind_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("bytes");

    // Without a kind option the file is named after Today, and the time is stored as two digits, a
    // colon and two digits.
    QTest::newRow("today by default, 9.30 read") << QStringList{"9.30", "Stand-up"} << "20261216.pdt"
                                                 << record("09:30", "Stand-up");
    // The words are joined by single blanks first and the ends trimmed afterwards.
    QTest::newRow("words make one message, trimmed") << QStringList{"9:30", " Team", "meeting "} << "20261216.pdt"
                                                     << record("09:30", "Team meeting");
    // A straight quote would end the quoted field of a record. The expected literal is split after
    // \x9C because the B of Bob is a hexadecimal digit and would otherwise be read as part of the
    // escape.
    QTest::newRow("straight quotes become typographic") << QStringList{"21:05", "Call \"Bob\""} << "20261216.pdt"
                                                        << record("21:05", "Call \xE2\x80\x9C" "Bob\xE2\x80\x9D");
    QTest::newRow("PM") << QStringList{"9:30 pm", "x"} << "20261216.pdt" << record("21:30", "x");
    // As a shell splits what the user typed: AM or PM is part of the time, not of the message.
    QTest::newRow("PM as a word of its own") << QStringList{"7:00", "PM", "Dinner", "with", "Sam"} << "20261216.pdt"
                                             << record("19:00", "Dinner with Sam");
    QTest::newRow("am in lower case") << QStringList{"7:00", "am", "x"} << "20261216.pdt" << record("07:00", "x");
    QTest::newRow("p.m.") << QStringList{"7:30", "p.m.", "x"} << "20261216.pdt" << record("19:30", "x");
    QTest::newRow("PM joined") << QStringList{"7:00PM", "x"} << "20261216.pdt" << record("19:00", "x");
    // An hour without minutes is accepted only together with AM or PM; the same 7 followed by an
    // ordinary word is refused in the table of refusals.
    QTest::newRow("hour and PM") << QStringList{"7", "PM", "x"} << "20261216.pdt" << record("19:00", "x");
    QTest::newRow("hour and pm joined") << QStringList{"7pm", "x"} << "20261216.pdt" << record("19:00", "x");
    QTest::newRow("12 AM is midnight") << QStringList{"12", "AM", "x"} << "20261216.pdt" << record("00:00", "x");
    QTest::newRow("a lone a is a word of the message") << QStringList{"7:00", "a", "walk"} << "20261216.pdt"
                                                       << record("07:00", "a walk");
    // One marker is taken into the time. The next argument begins with PM but is more than the
    // marker, so it stays message.
    QTest::newRow("a quoted message may start with PM") << QStringList{"9:00", "AM", "PM review"} << "20261216.pdt"
                                                        << record("09:00", "PM review");
    QTest::newRow("ISO date") << QStringList{"8:00", "x", "--date", "2026-12-24"} << "20261224.pdt" << record("08:00", "x");
    // This row also covers an option joined to its value by an equals sign.
    QTest::newRow("the locale's short date") << QStringList{"8:00", "x", "--date=24/12/2026"} << "20261224.pdt"
                                             << record("08:00", "x");
    QTest::newRow("weekday by name") << QStringList{"8:00", "x", "--weekly", "monday"} << "Mondays.pdt"
                                     << record("08:00", "x");
    QTest::newRow("weekday short") << QStringList{"8:00", "x", "--weekly", "Sat"} << "Saturdays.pdt" << record("08:00", "x");
    // Weekday numbers run from 0 for Sunday to 6 for Saturday.
    QTest::newRow("weekday 0 is Sunday") << QStringList{"8:00", "x", "--weekly", "0"} << "Sundays.pdt" << record("08:00", "x");
    QTest::newRow("day of the month") << QStringList{"8:00", "x", "--monthly", "31"} << "Day_31.pdt" << record("08:00", "x");
    // 29 February is taken as a day of the year even though Today's year does not have it.
    QTest::newRow("29 February") << QStringList{"8:00", "x", "--yearly", "02-29"} << "Yly_0229.pdt" << record("08:00", "x");
    // After the double dash a leading minus no longer marks an option.
    QTest::newRow("a message after --") << QStringList{"8:00", "--", "-5 degrees"} << "20261216.pdt"
                                        << record("08:00", "-5 degrees");
    // An interval of 1 adds nothing to plain weekly, so the record goes to the weekday's file.
    // With 2 it becomes a repeating item, as the next table shows.
    QTest::newRow("every 1 week is weekly") << QStringList{"8:00", "x", "--every", "1", "--weekly", "Monday"} << "Mondays.pdt"
                                            << record("08:00", "x");
}

void tst_Subcommands::addWritesTheRecordOfItsKind()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    QFETCH(QByteArray, bytes);

    Folder folder;
    QCOMPARE(folder.run(runAdd, arguments), SubcommandStatus::Ok);
    QVERIFY2(folder.err.isEmpty(), qPrintable(folder.err));
    QCOMPARE(folder.read(file), bytes);
    // Only .pdt files are listed, because a writer also leaves its lock file in the folder.
    QStringList items = QDir(folder.path()).entryList({"*.pdt"}, QDir::Files);
    QCOMPARE(items, QStringList{file});
    // A simple item must not even create the folder for repeating ones.
    QVERIFY(!QFileInfo::exists(RepeatingStore::folder(folder.path())));
}

void tst_Subcommands::addKeepsWhatTheFileHeld()
{
    Folder folder;
    // The second line holds two records, a form add does not write itself. It has to survive
    // unchanged, and the new record goes to the end although its time is earlier than 10:00.
    const QByteArray before = record("10:00", "first") + "\"07:00\",\"a\",\"07:30\",\"b\"\r\n";
    folder.write("Mondays.pdt", before);
    QCOMPARE(folder.run(runAdd, {"08:00", "new", "--weekly", "1"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("Mondays.pdt"), before + record("08:00", "new"));
}

// Today, 16 December 2026, is a Wednesday.
void tst_Subcommands::addRepeatingGoesToItsFolder_data()
{
    QTest::addColumn<QStringList>("options");
    // An empty rule means the item occurs once.
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QDate>("first");
    // An empty zone means that none was given.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QStringList>("reminders");

    // The span 0 is the reminder at the start itself. It is expected in every row, also where
    // --before adds others.
    const QStringList atStart{"0"};
    QTest::newRow("daily") << QStringList{"--daily"} << "FREQ=DAILY" << Today << "" << atStart;
    QTest::newRow("every 3 days") << QStringList{"--every", "3", "--daily"} << "FREQ=DAILY;INTERVAL=3" << Today << "" << atStart;
    QTest::newRow("weekdays") << QStringList{"--weekdays"} << "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR" << Today << "" << atStart;
    // The weekdays come out in the order of the week, not as typed. From Wednesday the 16th the
    // nearest match is Thursday the 17th, ahead of Monday the 21st.
    QTest::newRow("two weekdays, from Thursday") << QStringList{"--weekly", "Thu,mon"} << "FREQ=WEEKLY;BYDAY=MO,TH"
                                                 << QDate(2026, 12, 17) << "" << atStart;
    // Today is itself a Wednesday, so the series begins today and not a week later.
    QTest::newRow("every 2 weeks") << QStringList{"--every", "2", "--weekly", "Wednesday"} << "FREQ=WEEKLY;INTERVAL=2;BYDAY=WE"
                                   << Today << "" << atStart;
    QTest::newRow("every 3 months on the 31st") << QStringList{"--every", "3", "--monthly", "31"}
                                                << "FREQ=MONTHLY;INTERVAL=3;BYMONTHDAY=31" << QDate(2026, 12, 31) << "" << atStart;
    // The -1 counts from the end of the month. The Fridays left in December 2026 are the 18th and
    // the 25th, so the 25th is the last.
    QTest::newRow("last Friday") << QStringList{"--monthly-on", "last-fri"} << "FREQ=MONTHLY;BYDAY=-1FR" << QDate(2026, 12, 25)
                                 << "" << atStart;
    // 1 January 2027 is a Friday, so the Tuesdays fall on the 5th and the 12th, and the second is
    // the 12th.
    QTest::newRow("second Tuesday from January") << QStringList{"--monthly-on", "2nd-Tuesday", "--from", "2027-01-01"}
                                                 << "FREQ=MONTHLY;BYDAY=2TU" << QDate(2027, 1, 12) << "" << atStart;
    // The next 29 February after Today is in 2028, so the first date lies more than a year ahead.
    QTest::newRow("leap day, twice") << QStringList{"--yearly", "02-29", "--count", "2"}
                                     << "FREQ=YEARLY;COUNT=2;BYMONTHDAY=29;BYMONTH=2" << QDate(2028, 2, 29) << "" << atStart;
    QTest::newRow("every 2 years") << QStringList{"--every", "2", "--yearly", "12-24"}
                                   << "FREQ=YEARLY;INTERVAL=2;BYMONTHDAY=24;BYMONTH=12" << QDate(2026, 12, 24) << "" << atStart;
    // The end is the last second of the day given, so an occurrence on that day still counts. It
    // is this end that sends a weekly item here instead of to Mondays.pdt.
    QTest::newRow("weekly until") << QStringList{"--weekly", "Monday", "--until", "2027-01-31"}
                                  << "FREQ=WEEKLY;UNTIL=20270131T235959;BYDAY=MO" << QDate(2026, 12, 21) << "" << atStart;
    // 1 March 2027 is a Monday, so the starting date is the first occurrence.
    QTest::newRow("weekly from a date") << QStringList{"--weekly", "Monday", "--from", "2027-03-01"} << "FREQ=WEEKLY;BYDAY=MO"
                                        << QDate(2027, 3, 1) << "" << atStart;
    // With a zone the end is written in UTC. Tokyo is nine hours ahead, so 23:59:59 there becomes
    // 14:59:59Z.
    QTest::newRow("zoned until is UTC") << QStringList{"--weekly", "Monday", "--until", "2027-01-31", "--zone", "Asia/Tokyo"}
                                        << "FREQ=WEEKLY;UNTIL=20270131T145959Z;BYDAY=MO" << QDate(2026, 12, 21) << "Asia/Tokyo"
                                        << atStart;
    // The span given twice is kept once.
    QTest::newRow("weekly with earlier reminders") << QStringList{"--weekly", "Fri", "--before", "15m", "--before", "1d", "--before", "15m"}
                                                   << "FREQ=WEEKLY;BYDAY=FR" << QDate(2026, 12, 18) << ""
                                                   << QStringList{"0", "15m", "1d"};
    // The 1st of December is already past, so the first date is 1 January. Without the zone this
    // item would be a plain record in a day file.
    QTest::newRow("in a zone") << QStringList{"--monthly", "1", "--zone", "America/New_York"} << "FREQ=MONTHLY;BYMONTHDAY=1"
                               << QDate(2027, 1, 1) << "America/New_York" << atStart;
    // A .pdt record has room for a time and a message only, so an earlier reminder sends even a
    // single item to the repeating folder.
    QTest::newRow("once, earlier") << QStringList{"--date", "2026-12-24", "--before", "2h"} << "" << QDate(2026, 12, 24) << ""
                                   << QStringList{"0", "2h"};
    QTest::newRow("today, in UTC") << QStringList{"--zone", "UTC"} << "" << Today << "UTC" << atStart;
}

void tst_Subcommands::addRepeatingGoesToItsFolder()
{
    QFETCH(QStringList, options);
    QFETCH(QString, rule);
    QFETCH(QDate, first);
    QFETCH(QString, zone);
    QFETCH(QStringList, reminders);

    Folder folder;
    QCOMPARE(folder.run(runAdd, QStringList{"9:30", "Water", "plants"} + options), SubcommandStatus::Ok);
    QVERIFY2(folder.err.isEmpty(), qPrintable(folder.err));
    QVERIFY(QDir(folder.path()).entryList({"*.pdt"}, QDir::Files).isEmpty());
    const RepeatingStore::Contents contents = RepeatingStore::load(folder.path());
    // The file add has just written must be readable by the loader, not passed over.
    QVERIFY(contents.skipped.isEmpty());
    QCOMPARE(contents.items.size(), 1);
    const RepeatingItem &item = contents.items.first();
    QCOMPARE(item.message(), QString("Water plants"));
    QCOMPARE(item.ruleText(), rule);
    QCOMPARE(item.firstDate(), first);
    QCOMPARE(item.time(), QTime(9, 30));
    QCOMPARE(item.zone(), zone);
    // The offsets are compared in their text form, the one in which --before takes them.
    QStringList spans;
    for (const ReminderOffset &offset : item.reminders())
        spans.append(offset.text());
    QCOMPARE(spans, reminders);
}

// Occurrences among the day's rows in time order, with their reminder moments; a file of the
// folder that is no item is named, and the rest still listed.
void tst_Subcommands::listShowsOccurrencesOfRepeatingItems()
{
    Folder folder;
    folder.write("Thursdays.pdt", record("09:30", "Stand-up"));
    QCOMPARE(folder.run(runAdd, {"9:00", "Plants", "--weekly", "Thu,Fri", "--before", "1h"}), SubcommandStatus::Ok);
    // 23:30 in Tokyo is 14:30 UTC on the same day. The rows below expect it at 14:30, so they hold
    // for a local time of UTC.
    QCOMPARE(folder.run(runAdd, {"23:30", "Late", "--daily", "--zone", "Asia/Tokyo"}), SubcommandStatus::Ok);
    QCOMPARE(folder.run(runList, {"2026-12-17"}), SubcommandStatus::Ok);
    QCOMPARE(folder.out, QString("Thursday, 17 Dec 2026\n"
                                 "  09:00  repeats  Plants\n"
                                 "  09:30  weekly   Stand-up\n"
                                 "  14:30  repeats  Late\n"));

    // mkpath also succeeds when the folder exists already, as it does after the two adds.
    QDir().mkpath(RepeatingStore::folder(folder.path()));
    // The calendar and the event are opened but not closed, so the file cannot be read as an item.
    folder.write(RepeatingStore::FolderName + "/broken.ics", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\n");
    // The status reports the unreadable file even though the listing itself is complete for the
    // others.
    QCOMPARE(folder.run(runList, {"2026-12-18", "--json"}), SubcommandStatus::DataError);
    QVERIFY2(folder.err.contains("broken.ics"), qPrintable(folder.err));
    const QVariantList items = QJsonDocument::fromJson(folder.out.toUtf8())["items"].toVariant().toList();
    // The 18th is a Friday: Plants and Late occur, while Stand-up belongs to Thursdays.
    QCOMPARE(items.size(), 2);
    const QVariantMap plants = items[0].toMap();
    QCOMPARE(plants["kind"], QVariant("repeats"));
    QCOMPARE(plants["time"], QVariant("09:00"));
    QCOMPARE(plants["date"], QVariant("2026-12-18"));
    // Reminders are given as UTC moments, earliest first: one hour before 09:00, then the start
    // itself.
    QCOMPARE(plants["reminders"], QVariant(QVariantList{"2026-12-18T08:00:00Z", "2026-12-18T09:00:00Z"}));
    QVERIFY(!plants["uid"].toString().isEmpty());
    QCOMPARE(items[1].toMap()["message"], QVariant("Late"));
    // Listing leaves the unreadable file where it is.
    QVERIFY(QFile::exists(QDir(RepeatingStore::folder(folder.path())).filePath("broken.ics")));
}

void tst_Subcommands::refusedWithoutAChange_data()
{
    QTest::addColumn<Subcommands::Run>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    // The << of a data row takes the type of its operand, and that has to be the column's type, so
    // the functions are first put into variables of type Run.
    const Subcommands::Run add = runAdd;
    const Subcommands::Run list = runList;
    const Subcommands::Run remove = runRemove;
    const Subcommands::Run sync = runSync;
    QTest::newRow("unknown option") << add << QStringList{"9:30", "x", "--hourly"} << "Unknown option 'hourly'.";
    // An interval needs a unit, so --every is accepted only beside an option such as --daily or
    // --weekly.
    QTest::newRow("every alone") << add << QStringList{"9:30", "x", "--every", "2"} << "--every goes with";
    QTest::newRow("every 0") << add << QStringList{"9:30", "x", "--every", "0", "--daily"} << "--every needs a number";
    QTest::newRow("every weekday") << add << QStringList{"9:30", "x", "--every", "2", "--weekdays"} << "--every goes with";
    QTest::newRow("daily and weekly") << add << QStringList{"9:30", "x", "--daily", "--weekly", "1"} << "Give one of";
    QTest::newRow("count once") << add << QStringList{"9:30", "x", "--count", "3"} << "for items that repeat";
    // --date means a single day and --from the start of a series, so the pair is refused even when
    // both name the same day.
    QTest::newRow("date and from") << add << QStringList{"9:30", "x", "--date", "2026-12-24", "--from", "2026-12-24"}
                                   << "--date is one day";
    QTest::newRow("until and count") << add << QStringList{"9:30", "x", "--daily", "--count", "3", "--until", "2027-01-01"}
                                     << "not both";
    // Without --from the series would start at Today, 16 December, which is after this end.
    QTest::newRow("until before from") << add << QStringList{"9:30", "x", "--daily", "--until", "2026-12-01"}
                                       << "--until comes before the first date";
    QTest::newRow("no such until") << add << QStringList{"9:30", "x", "--daily", "--until", "2026-02-30"} << "--until needs one date";
    QTest::newRow("no span") << add << QStringList{"9:30", "x", "--before", "soon"} << "'soon' is no span";
    QTest::newRow("span after") << add << QStringList{"9:30", "x", "--before", "-5m"} << "'-5m' is no span";
    QTest::newRow("no zone") << add << QStringList{"9:30", "x", "--zone", "Mars/Olympus"} << "'Mars/Olympus' is no time zone";
    // No month has six of one weekday.
    QTest::newRow("sixth Friday") << add << QStringList{"9:30", "x", "--monthly-on", "6th-fri"} << "'6th-fri' is no weekday of the month";
    // One unknown name refuses the whole list, and the message quotes just that name.
    QTest::newRow("one of several weekdays is none") << add << QStringList{"9:30", "x", "--weekly", "Mon,Funday"} << "'Funday' is no weekday";
    // Repeating items take another path to storage, so the checks of message and time are repeated
    // here for them.
    QTest::newRow("repeating, message of blanks") << add << QStringList{"9:30", " ", "--daily"} << "Message cannot be blank.";
    QTest::newRow("repeating, unreadable time") << add << QStringList{"25:00", "x", "--daily"} << "Invalid Time! '25:00'";
    // remove accepts one weekday only, so the list is quoted as a whole and not split at the
    // comma.
    QTest::newRow("remove: several weekdays") << remove << QStringList{"9:30", "x", "--weekly", "Mon,Tue"} << "'Mon,Tue' is no weekday";
    QTest::newRow("remove: no repeating options") << remove << QStringList{"9:30", "x", "--daily"} << "Unknown option 'daily'.";
    QTest::newRow("nothing") << add << QStringList{} << "The time and the message are missing.";
    QTest::newRow("no message") << add << QStringList{"9:30"} << "The message is missing.";
    QTest::newRow("option without its value") << add << QStringList{"9:30", "x", "--weekly"} << "Missing value after '--weekly'.";
    QTest::newRow("31 April") << add << QStringList{"9:30", "x", "--date", "2026-04-31"} << "'2026-04-31' is no date";
    QTest::newRow("date in no form") << add << QStringList{"9:30", "x", "--date", "tomorrow"} << "'tomorrow' is no date";
    QTest::newRow("no weekday") << add << QStringList{"9:30", "x", "--weekly", "Funday"} << "'Funday' is no weekday";
    QTest::newRow("weekday 7") << add << QStringList{"9:30", "x", "--weekly", "7"} << "'7' is no weekday";
    QTest::newRow("day 32") << add << QStringList{"9:30", "x", "--monthly", "32"} << "'32' is no day of the month";
    QTest::newRow("30 February") << add << QStringList{"9:30", "x", "--yearly", "02-30"} << "'02-30' is no day of the year";
    QTest::newRow("two kinds") << add << QStringList{"9:30", "x", "--weekly", "1", "--monthly", "1"} << "Give one of";
    QTest::newRow("message of blanks") << add << QStringList{"9:30", "   "} << "Message cannot be blank.";
    QTest::newRow("time of blanks") << add << QStringList{" ", "x"} << "Time cannot be blank.";
    QTest::newRow("unreadable time") << add << QStringList{"25:00", "x"} << "Invalid Time! '25:00'";
    // The marker counts as part of the time, so the message quotes both words together.
    QTest::newRow("PM after a 24-hour time") << add << QStringList{"19:00", "PM", "x"} << "Invalid Time! '19:00 PM'";
    QTest::newRow("hour alone") << add << QStringList{"7", "Dinner"} << "Invalid Time! '7'";
    QTest::newRow("13 PM") << add << QStringList{"13pm", "x"} << "Invalid Time! '13pm'";
    // PM has gone into the time, which leaves no word for the message.
    QTest::newRow("time and PM, no message") << add << QStringList{"7:00", "PM"} << "The message is missing.";
    QTest::newRow("repeating, PM after a 24-hour time") << add << QStringList{"19:00", "PM", "x", "--daily"}
                                                        << "Invalid Time! '19:00 PM'";
    QTest::newRow("remove: PM after a 24-hour time") << remove << QStringList{"21:30", "pm", "x"} << "Invalid Time! '21:30 pm'";
    QTest::newRow("remove: no weekday") << remove << QStringList{"9:30", "x", "--weekly", "Funday"} << "'Funday' is no weekday";
    QTest::newRow("remove: blank message") << remove << QStringList{"9:30", ""} << "Message cannot be blank.";
    QTest::newRow("list: 31 April") << list << QStringList{"2026-04-31"} << "'2026-04-31' is no date";
    QTest::newRow("list: no days") << list << QStringList{"--days", "0"} << "--days needs a number";
    QTest::newRow("list: two dates") << list << QStringList{"2026-12-24", "2026-12-25"} << "Unexpected argument '2026-12-25'.";
    QTest::newRow("sync: an argument") << sync << QStringList{"now"} << "unexpected argument 'now'";
    QTest::newRow("sync: server alone") << sync << QStringList{"--server", "https://dav.example.org/"} << "--server and --user go together";
    QTest::newRow("sync: calendar alone") << sync << QStringList{"--calendar", "Work"} << "--server and --user go together";
    // The password comes from standard input only, here empty; nothing is sent.
    QTest::newRow("sync: no password") << sync << QStringList{"--server", "http://127.0.0.1:9/", "--user", "alice"}
                                       << "the password is read from standard input, and none came";
}

void tst_Subcommands::refusedWithoutAChange()
{
    QFETCH(Subcommands::Run, command);
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);

    Folder folder;
    // One item is there beforehand, and it is the one the remove rows name, so a removal by
    // mistake would show.
    folder.write("20261216.pdt", record("09:30", "x"));
    const auto before = folder.contents();
    QCOMPARE(folder.run(command, arguments), SubcommandStatus::UsageError);
    QVERIFY2(folder.err.contains(message), qPrintable(folder.err));
    QVERIFY2(folder.err.contains("--help"), qPrintable(folder.err));
    QVERIFY2(folder.out.isEmpty(), qPrintable(folder.out));
    // contents() would include a lock file as well, so equality means that the refusal comes
    // before anything is written.
    QCOMPARE(folder.contents(), before);
    QVERIFY(!QFileInfo::exists(RepeatingStore::folder(folder.path())));
}

// A file the program may not replace (here a link in its place, which binds root too): the
// reason, as the dialog gives it, and nothing changed.
void tst_Subcommands::failedWriteIsADataError()
{
    Folder folder;
    folder.write("elsewhere", record("07:00", "kept"));
    QVERIFY(QFile::link(folder.dir.filePath("elsewhere"), folder.dir.filePath("Mondays.pdt")));
    // Reading goes through the link, so this snapshot guards the target's bytes as well as the
    // name Mondays.pdt.
    const auto before = folder.contents();
    QCOMPARE(folder.run(runAdd, {"08:00", "x", "--weekly", "Monday"}), SubcommandStatus::DataError);
    QVERIFY2(folder.err.contains("The item could not be added.") && folder.err.contains("Mondays.pdt: Is a symbolic link"),
             qPrintable(folder.err));
    // The item named here does exist behind the link, so the failure comes from the link and not
    // from a missing item.
    QCOMPARE(folder.run(runRemove, {"07:00", "kept", "--weekly", "Monday"}), SubcommandStatus::DataError);
    QVERIFY2(folder.err.contains("The item could not be deleted."), qPrintable(folder.err));
    auto after = folder.contents();
    after.remove(ItemsLockFileName); // made by the first writer, kept for good
    QCOMPARE(after, before);
}

void tst_Subcommands::listShowsTheDaysInTimeOrder()
{
    Folder folder;
    // The next four files each apply to Wednesday, 16 December 2026, one by date, weekday, day of
    // the month and day of the year. They are written out of time order, so the listing has to
    // sort across files.
    folder.write("20261216.pdt", record("18:00", "dated"));
    folder.write("Wednesdays.pdt", record("09:30", "weekly"));
    folder.write("Day_16.pdt", record("07:05", "monthly"));
    folder.write("Yly_1216.pdt", record("12:00", "yearly"));
    // Belongs to the 17th and must stay out of the first listing.
    folder.write("Thursdays.pdt", record("10:00", "next day"));

    QCOMPARE(folder.run(runList, {}), SubcommandStatus::Ok);
    QCOMPARE(folder.out, QString("Wednesday, 16 Dec 2026\n"
                                 "  07:05  monthly  monthly\n"
                                 "  09:30  weekly   weekly\n"
                                 "  12:00  yearly   yearly\n"
                                 "  18:00  dated    dated\n"));

    // The number of days includes the starting day, so 2 gives the 17th and 18th. Days are
    // separated by an empty line, and a day without items still gets its heading.
    QCOMPARE(folder.run(runList, {"17/12/2026", "--days", "2"}), SubcommandStatus::Ok);
    QCOMPARE(folder.out, QString("Thursday, 17 Dec 2026\n"
                                 "  10:00  weekly   next day\n"
                                 "\n"
                                 "Friday, 18 Dec 2026\n"
                                 "  (no items)\n"));
}

// The document scripts rely on, byte for byte.
void tst_Subcommands::listJson()
{
    Folder folder;
    folder.write("20261224.pdt", record("18:00", "Call \xE2\x80\x9C" "Bob\xE2\x80\x9D"));
    folder.write("Thursdays.pdt", record("09:30", "Stand-up"));

    // The range covers the 23rd and the 24th. The 23rd has nothing and leaves no trace, unlike in
    // the plain listing.
    QCOMPARE(folder.run(runList, {"2026-12-23", "--days", "2", "--json"}), SubcommandStatus::Ok);
    // The keys stand in alphabetical order within each item, and the items in time order, although
    // they come from different files.
    QCOMPARE(folder.out, QString::fromUtf8("{\n"
                                           "    \"items\": [\n"
                                           "        {\n"
                                           "            \"date\": \"2026-12-24\",\n"
                                           "            \"kind\": \"weekly\",\n"
                                           "            \"message\": \"Stand-up\",\n"
                                           "            \"time\": \"09:30\"\n"
                                           "        },\n"
                                           "        {\n"
                                           "            \"date\": \"2026-12-24\",\n"
                                           "            \"kind\": \"dated\",\n"
                                           "            \"message\": \"Call \xE2\x80\x9C" "Bob\xE2\x80\x9D\",\n"
                                           "            \"time\": \"18:00\"\n"
                                           "        }\n"
                                           "    ]\n"
                                           "}\n"));

    // Neither file applies to Today, and the result is still a document with an empty list, so a
    // script can read it the same way.
    QCOMPARE(folder.run(runList, {"--json"}), SubcommandStatus::Ok);
    QCOMPARE(QJsonDocument::fromJson(folder.out.toUtf8()).toVariant(), QVariant(QVariantMap{{"items", QVariantList{}}}));
}

// As Delete: the first of identical records; a time written by hand as 9:30 is the same time.
void tst_Subcommands::removeTakesOneRecord()
{
    Folder folder;
    // The first and the third record name the same item in different spelling. The first call
    // takes the one written 9:30, the second call the one written 09:30, and the other record
    // keeps its bytes throughout.
    folder.write("Day_5.pdt", record("9:30", "pay rent") + record("10:00", "b") + record("09:30", "pay rent"));
    QCOMPARE(folder.run(runRemove, {"09.30", "pay", "rent", "--monthly", "5"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("Day_5.pdt"), record("10:00", "b") + record("09:30", "pay rent"));
    QCOMPARE(folder.run(runRemove, {"9:30", "pay rent", "--monthly", "5"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("Day_5.pdt"), record("10:00", "b"));

    // The time as add takes it: PM a word of its own.
    folder.write("20261216.pdt", record("19:00", "Dinner with Sam") + record("07:00", "PM Dinner with Sam"));
    // 7:00 PM matches the record at 19:00. If PM were read as a word of the message, the record at
    // 07:00 would go instead.
    QCOMPARE(folder.run(runRemove, {"7:00", "PM", "Dinner", "with", "Sam"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("20261216.pdt"), record("07:00", "PM Dinner with Sam"));
}

void tst_Subcommands::removeOfAnItemNotThere()
{
    Folder folder;
    folder.write("20261216.pdt", record("09:30", "x"));
    const auto before = folder.contents();
    // Another time, another message, another kind's file, no file at all.
    for (const QStringList &arguments : {QStringList{"09:31", "x"}, QStringList{"09:30", "y"},
                                         QStringList{"09:30", "x", "--weekly", "Wednesday"},
                                         QStringList{"09:30", "x", "--date", "2026-12-17"}}) {
        // The arguments are well formed, so this is a data error and not a usage error.
        QCOMPARE(folder.run(runRemove, arguments), SubcommandStatus::DataError);
        QVERIFY2(folder.err.contains("holds no item"), qPrintable(folder.err));
    }
    // A removal that finds nothing leaves the folder exactly as it was, without even a lock file.
    QCOMPARE(folder.contents(), before);
}

void tst_Subcommands::helpOfASubcommand()
{
    Folder folder;
    for (const auto command : {runAdd, runRemove}) {
        QCOMPARE(folder.run(command, {"--help"}), SubcommandStatus::Ok);
        for (const char *option : {"--date <date>", "--weekly <weekday>", "--monthly <day>", "--yearly <MM-DD>", "time", "message"})
            QVERIFY2(folder.out.contains(option), qPrintable(folder.out));
    }
    QCOMPARE(folder.run(runList, {"-h"}), SubcommandStatus::Ok);
    QVERIFY2(folder.out.startsWith("Usage: qx-vantle list [options] [date]"), qPrintable(folder.out));
    // These are looked up by name, so the test also shows that the table of subcommands knows
    // them.
    for (const char *name : {"import", "export", "sync"}) {
        QCOMPARE(folder.run(Subcommands::find(name)->run, {"--help"}), SubcommandStatus::Ok);
        QVERIFY2(folder.out.startsWith(QStringLiteral("Usage: qx-vantle %1 ").arg(name)), qPrintable(folder.out));
        QVERIFY2(folder.err.isEmpty(), qPrintable(folder.err));
    }
    QCOMPARE(folder.run(runAdd, {"--help"}), SubcommandStatus::Ok);
    QVERIFY2(folder.out.contains("9:30 PM") && folder.out.contains("--before <span>"), qPrintable(folder.out));
    // Asking for help must not write anything to the data folder.
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

void tst_Subcommands::readDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    // An invalid date in this column stands for a text that has to be refused.
    QTest::addColumn<QDate>("date");

    const QDate christmasEve(2026, 12, 24);
    QTest::newRow("ISO") << "en_GB" << "2026-12-24" << christmasEve;
    // The ISO form is still checked against the calendar, and April has 30 days.
    QTest::newRow("ISO, 31 April") << "en_GB" << "2026-04-31" << QDate();
    QTest::newRow("ISO, 29 February of a leap year") << "en_GB" << "2028-02-29" << QDate(2028, 2, 29);
    QTest::newRow("UK") << "en_GB" << "24/12/2026" << christmasEve;
    // The British short form puts the day first, so 24 would be the month, and the text is refused
    // instead of being read the American way.
    QTest::newRow("UK, month and day swapped") << "en_GB" << "12/24/2026" << QDate();
    // The year 26 has to become 2026 and not 1926.
    QTest::newRow("US, two digits are this century's") << "en_US" << "12/24/26" << christmasEve;
    QTest::newRow("US, the whole year") << "en_US" << "12/24/2026" << christmasEve;
    QTest::newRow("Germany") << "de_DE" << "24.12.26" << christmasEve;
    QTest::newRow("words") << "en_GB" << "tomorrow" << QDate();
}

void tst_Subcommands::readDate()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(QDate, date);

    // A default-constructed QLocale is a copy of the current default.
    const QLocale pinned;
    QLocale::setDefault(QLocale(locale));
    const auto read = ItemArguments::readDate(text);
    // The default locale is put back before the comparison, because a failing QCOMPARE returns at
    // once and would leave the changed locale to the tests that follow.
    QLocale::setDefault(pinned);
    QCOMPARE(read.value_or(QDate()), date);
}

void tst_Subcommands::readWeekday_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("weekday"); // -1: none

    QTest::newRow("English") << "en_GB" << "Sunday" << 0;
    QTest::newRow("any case, short") << "en_GB" << "tHU" << 4;
    // The plural is accepted too, as it appears in the name Saturdays.pdt.
    QTest::newRow("the file's stem") << "en_GB" << "Saturdays" << 6;
    QTest::newRow("digit") << "en_GB" << "6" << 6;
    // A locale's own names are understood beside the English ones, which the next row shows still
    // work there.
    QTest::newRow("the locale's name") << "de_DE" << "Mittwoch" << 3;
    QTest::newRow("English in another locale") << "de_DE" << "Wednesday" << 3;
    QTest::newRow("no weekday") << "en_GB" << "Funday" << -1;
    // 6 is the highest number, so 7 is not taken as a second Sunday.
    QTest::newRow("7") << "en_GB" << "7" << -1;
    QTest::newRow("empty") << "en_GB" << "" << -1;
}

void tst_Subcommands::readWeekday()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, weekday);

    const QLocale pinned;
    QLocale::setDefault(QLocale(locale));
    const auto read = ItemArguments::readWeekday(text);
    QLocale::setDefault(pinned);
    // No weekday becomes -1, which cannot clash with Sunday's 0.
    QCOMPARE(read.value_or(-1), weekday);
}

VANTLE_TEST_MAIN(tst_Subcommands)
#include "tst_subcommands.moc"

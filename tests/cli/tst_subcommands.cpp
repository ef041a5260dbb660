#include "datafolderlock.h"
#include "itemarguments.h"
#include "subcommands.h"
#include "syncmodule.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextStream>

Q_DECLARE_METATYPE(Subcommands::Run)

namespace {

// Wednesday.
const QDate Today(2026, 12, 16);

QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return "\"" + time + "\",\"" + message + "\"\r\n";
}

// A data folder, and what a subcommand run in it printed.
struct Folder
{
    QTemporaryDir dir;
    QString out;
    QString err;

    QString path() const { return dir.path(); }

    int run(Subcommands::Run command, const QStringList &arguments)
    {
        out.clear();
        err.clear();
        QTextStream outStream(&out);
        QTextStream errStream(&err);
        QBuffer in;
        in.open(QIODevice::ReadOnly);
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
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Every file's name and bytes.
    QMap<QString, QByteArray> contents() const
    {
        QMap<QString, QByteArray> all;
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

    QTest::newRow("today by default, 9.30 read") << QStringList{"9.30", "Stand-up"} << "20261216.pdt"
                                                 << record("09:30", "Stand-up");
    QTest::newRow("words make one message, trimmed") << QStringList{"9:30", " Team", "meeting "} << "20261216.pdt"
                                                     << record("09:30", "Team meeting");
    QTest::newRow("straight quotes become typographic") << QStringList{"21:05", "Call \"Bob\""} << "20261216.pdt"
                                                        << record("21:05", "Call \xE2\x80\x9C" "Bob\xE2\x80\x9D");
    QTest::newRow("PM") << QStringList{"9:30 pm", "x"} << "20261216.pdt" << record("21:30", "x");
    QTest::newRow("ISO date") << QStringList{"8:00", "x", "--date", "2026-12-24"} << "20261224.pdt" << record("08:00", "x");
    QTest::newRow("the locale's short date") << QStringList{"8:00", "x", "--date=24/12/2026"} << "20261224.pdt"
                                             << record("08:00", "x");
    QTest::newRow("weekday by name") << QStringList{"8:00", "x", "--weekly", "monday"} << "Mondays.pdt"
                                     << record("08:00", "x");
    QTest::newRow("weekday short") << QStringList{"8:00", "x", "--weekly", "Sat"} << "Saturdays.pdt" << record("08:00", "x");
    QTest::newRow("weekday 0 is Sunday") << QStringList{"8:00", "x", "--weekly", "0"} << "Sundays.pdt" << record("08:00", "x");
    QTest::newRow("day of the month") << QStringList{"8:00", "x", "--monthly", "31"} << "Day_31.pdt" << record("08:00", "x");
    QTest::newRow("29 February") << QStringList{"8:00", "x", "--yearly", "02-29"} << "Yly_0229.pdt" << record("08:00", "x");
    QTest::newRow("a message after --") << QStringList{"8:00", "--", "-5 degrees"} << "20261216.pdt"
                                        << record("08:00", "-5 degrees");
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
    QStringList items = QDir(folder.path()).entryList({"*.pdt"}, QDir::Files);
    QCOMPARE(items, QStringList{file});
}

void tst_Subcommands::addKeepsWhatTheFileHeld()
{
    Folder folder;
    const QByteArray before = record("10:00", "first") + "\"07:00\",\"a\",\"07:30\",\"b\"\r\n";
    folder.write("Mondays.pdt", before);
    QCOMPARE(folder.run(runAdd, {"08:00", "new", "--weekly", "1"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("Mondays.pdt"), before + record("08:00", "new"));
}

void tst_Subcommands::refusedWithoutAChange_data()
{
    QTest::addColumn<Subcommands::Run>("command");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");

    const Subcommands::Run add = runAdd;
    const Subcommands::Run list = runList;
    const Subcommands::Run remove = runRemove;
    const Subcommands::Run sync = runSync;
    QTest::newRow("unknown option") << add << QStringList{"9:30", "x", "--daily"} << "Unknown option 'daily'.";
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
    folder.write("20261216.pdt", record("09:30", "x"));
    const auto before = folder.contents();
    QCOMPARE(folder.run(command, arguments), SubcommandStatus::UsageError);
    QVERIFY2(folder.err.contains(message), qPrintable(folder.err));
    QVERIFY2(folder.err.contains("--help"), qPrintable(folder.err));
    QVERIFY2(folder.out.isEmpty(), qPrintable(folder.out));
    QCOMPARE(folder.contents(), before);
}

// A file the program may not replace (here a link in its place, which binds root too): the
// reason, as the dialog gives it, and nothing changed.
void tst_Subcommands::failedWriteIsADataError()
{
    Folder folder;
    folder.write("elsewhere", record("07:00", "kept"));
    QVERIFY(QFile::link(folder.dir.filePath("elsewhere"), folder.dir.filePath("Mondays.pdt")));
    const auto before = folder.contents();
    QCOMPARE(folder.run(runAdd, {"08:00", "x", "--weekly", "Monday"}), SubcommandStatus::DataError);
    QVERIFY2(folder.err.contains("The item could not be added.") && folder.err.contains("Mondays.pdt: Is a symbolic link"),
             qPrintable(folder.err));
    QCOMPARE(folder.run(runRemove, {"07:00", "kept", "--weekly", "Monday"}), SubcommandStatus::DataError);
    QVERIFY2(folder.err.contains("The item could not be deleted."), qPrintable(folder.err));
    auto after = folder.contents();
    after.remove(ItemsLockFileName); // made by the first writer, kept for good
    QCOMPARE(after, before);
}

void tst_Subcommands::listShowsTheDaysInTimeOrder()
{
    Folder folder;
    folder.write("20261216.pdt", record("18:00", "dated"));
    folder.write("Wednesdays.pdt", record("09:30", "weekly"));
    folder.write("Day_16.pdt", record("07:05", "monthly"));
    folder.write("Yly_1216.pdt", record("12:00", "yearly"));
    folder.write("Thursdays.pdt", record("10:00", "next day"));

    QCOMPARE(folder.run(runList, {}), SubcommandStatus::Ok);
    QCOMPARE(folder.out, QString("Wednesday, 16 Dec 2026\n"
                                 "  07:05  monthly  monthly\n"
                                 "  09:30  weekly   weekly\n"
                                 "  12:00  yearly   yearly\n"
                                 "  18:00  dated    dated\n"));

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

    QCOMPARE(folder.run(runList, {"2026-12-23", "--days", "2", "--json"}), SubcommandStatus::Ok);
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

    QCOMPARE(folder.run(runList, {"--json"}), SubcommandStatus::Ok);
    QCOMPARE(QJsonDocument::fromJson(folder.out.toUtf8()).toVariant(), QVariant(QVariantMap{{"items", QVariantList{}}}));
}

// As Delete: the first of identical records; a time written by hand as 9:30 is the same time.
void tst_Subcommands::removeTakesOneRecord()
{
    Folder folder;
    folder.write("Day_5.pdt", record("9:30", "pay rent") + record("10:00", "b") + record("09:30", "pay rent"));
    QCOMPARE(folder.run(runRemove, {"09.30", "pay", "rent", "--monthly", "5"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("Day_5.pdt"), record("10:00", "b") + record("09:30", "pay rent"));
    QCOMPARE(folder.run(runRemove, {"9:30", "pay rent", "--monthly", "5"}), SubcommandStatus::Ok);
    QCOMPARE(folder.read("Day_5.pdt"), record("10:00", "b"));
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
        QCOMPARE(folder.run(runRemove, arguments), SubcommandStatus::DataError);
        QVERIFY2(folder.err.contains("holds no item"), qPrintable(folder.err));
    }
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
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

void tst_Subcommands::readDate_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");

    const QDate christmasEve(2026, 12, 24);
    QTest::newRow("ISO") << "en_GB" << "2026-12-24" << christmasEve;
    QTest::newRow("ISO, 31 April") << "en_GB" << "2026-04-31" << QDate();
    QTest::newRow("ISO, 29 February of a leap year") << "en_GB" << "2028-02-29" << QDate(2028, 2, 29);
    QTest::newRow("UK") << "en_GB" << "24/12/2026" << christmasEve;
    QTest::newRow("UK, month and day swapped") << "en_GB" << "12/24/2026" << QDate();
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

    const QLocale pinned;
    QLocale::setDefault(QLocale(locale));
    const auto read = ItemArguments::readDate(text);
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
    QTest::newRow("the file's stem") << "en_GB" << "Saturdays" << 6;
    QTest::newRow("digit") << "en_GB" << "6" << 6;
    QTest::newRow("the locale's name") << "de_DE" << "Mittwoch" << 3;
    QTest::newRow("English in another locale") << "de_DE" << "Wednesday" << 3;
    QTest::newRow("no weekday") << "en_GB" << "Funday" << -1;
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
    QCOMPARE(read.value_or(-1), weekday);
}

VANTLE_TEST_MAIN(tst_Subcommands)
#include "tst_subcommands.moc"

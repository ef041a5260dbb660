/*
 * Runs the import and export subcommands inside the test process, on temporary folders, and checks
 * their status, their two output texts and the files they leave. run() builds the context a
 * command gets and collects what it prints. snapshot() reads a folder before and after a command,
 * so that two maps can be compared to show what changed. calendarOf() and eventOf() build the
 * iCalendar input. Item files are checked as raw bytes or through ReadItems(), repeating items by
 * loading the store and expanding each series.
 */
#include "datafolderlock.h"
#include "itemcalendarreader.h"
#include "itemfile.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"
#include "subcommand.h"
#include "testsupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextStream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Given to the commands as the current day, so results do not depend on when the tests run. The
// large tests also count from it: one day on is 20270302.
const QDate Today(2027, 3, 1);

struct Run
{
    int status = -1;
    QString out;
    QString err;
};

// Takes the command as a function pointer, so import and export share one setup. The input bytes
// stand in for standard input, which import reads when its argument is "-".
Run run(int (*command)(const SubcommandContext &, const QStringList &), const QString &dataDirectory,
        const QStringList &arguments, const QByteArray &input = {})
{
    Run result;
    QTextStream out(&result.out);
    QTextStream err(&result.err);
    QBuffer in;
    in.setData(input);
    in.open(QIODevice::ReadOnly);
    const SubcommandContext context{dataDirectory, out, err, in, Today};
    result.status = command(context, arguments);
    out.flush();
    err.flush();
    return result;
}

// Every file of a folder with its bytes, for telling whether anything changed.
QMap<QString, QByteArray> snapshot(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden entries are listed too, so a leftover hidden temporary file would show up as a
    // difference.
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        QFile file(info.filePath());
        // A subfolder is recorded as "<other>" and not entered: its coming or going is noticed, a
        // change inside it is not. That is why the repeating items' folder gets a snapshot of its
        // own further down.
        files.insert(info.fileName(), info.isFile() && file.open(QIODevice::ReadOnly) ? file.readAll() : "<other>");
    }
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

QString fixture(const char *name)
{
    return TestSupport::testDataPath(QLatin1String(name));
}

// The events are put in as they are, so each must be a complete component ending in CRLF. The
// closing line is 15 bytes long with its line end, which the "cut off" row relies on.
QByteArray calendarOf(const QByteArray &events)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\n" + events + "END:VCALENDAR\r\n";
}

// The last argument holds DTSTART and any further properties, separated by CRLF but without one at
// the end, which is added here. The summary is not escaped, so it must already be valid iCalendar
// text.
QByteArray eventOf(int uid, const QByteArray &summary, const QByteArray &lines)
{
    return "BEGIN:VEVENT\r\nUID:" + QByteArray::number(uid) + "\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:" + summary
           + "\r\n" + lines + "\r\nEND:VEVENT\r\n";
}

} // namespace

// Each test makes its own temporary folders, so the tests do not depend on the order they run in.
// Slots ending in _data fill the table whose rows Qt Test feeds to the slot of the same name.
class TestIcalCommands : public QObject
{
    Q_OBJECT

private slots:
    // Export without a file is left out because it is valid: it prints the calendar on standard
    // output, as exportThenImportKeepsEveryItem uses it.
    void usageErrors_data()
    {
        QTest::addColumn<bool>("isExport");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("export with two files") << true << QStringList{"a.ics", "b.ics"};
        QTest::newRow("import without a file") << false << QStringList{};
        QTest::newRow("import with two files") << false << QStringList{"a.ics", "b.ics"};
    }
    void usageErrors()
    {
        QFETCH(bool, isExport);
        QFETCH(QStringList, arguments);
        QTemporaryDir dir;
        const Run result = run(isExport ? runExport : runImport, dir.path(), arguments);
        QCOMPARE(result.status, SubcommandStatus::UsageError);
        QVERIFY(result.err.contains(QStringLiteral("--help")));
        QVERIFY(result.out.isEmpty());
        // An empty folder shows that the arguments are refused before the data folder is touched:
        // not even a lock file is made.
        QVERIFY(snapshot(dir.path()).isEmpty());
    }

    // Help is printed, and anything else that looks like an option is refused: never taken for a
    // file to read or to write.
    void helpAndOptions_data()
    {
        QTest::addColumn<bool>("isExport");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text"); // on standard output for help, else on standard error
        QTest::newRow("import --help") << false << QStringList{"--help"} << 0 << "Usage: qx-vantle import";
        QTest::newRow("import -h") << false << QStringList{"-h"} << 0 << "Usage: qx-vantle import";
        QTest::newRow("export --help") << true << QStringList{"--help"} << 0 << "Usage: qx-vantle export";
        QTest::newRow("import --x") << false << QStringList{"--x"} << 2 << "Unknown option 'x'";
        // The option comes after a file name here, so it must be found in any position and not
        // only as the first argument.
        QTest::newRow("import a file and --x") << false << QStringList{"a.ics", "--x"} << 2 << "Unknown option 'x'";
        QTest::newRow("export --x") << true << QStringList{"--x"} << 2 << "Unknown option 'x'";
        QTest::newRow("export -x") << true << QStringList{"-x"} << 2 << "Unknown option 'x'";
    }
    void helpAndOptions()
    {
        QFETCH(bool, isExport);
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, text);
        QTemporaryDir data;
        QTemporaryDir work;
        writeFile(data.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        const auto before = snapshot(data.path());
        const QString previous = QDir::currentPath();
        // The names in the table are relative, so an export that took "--x" for a file would write
        // it into this empty folder, where the snapshot below finds it.
        QVERIFY(QDir::setCurrent(work.path()));
        const Run result = run(isExport ? runExport : runImport, data.path(), arguments);
        // Restored before the checks on the result, since a failing check returns at once and
        // would leave later tests in a folder that no longer exists.
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(result.status, status);
        QVERIFY2((status == 0 ? result.out : result.err).contains(text), qPrintable(result.out + result.err));
        if (status == 0)
            QVERIFY(result.err.isEmpty());
        QVERIFY(snapshot(work.path()).isEmpty());
        QCOMPARE(snapshot(data.path()), before);
    }

    // A file whose name starts with a dash, given after -- or with its folder.
    void fileNamedLikeAnOption()
    {
        QTemporaryDir from;
        QTemporaryDir to;
        QTemporaryDir work;
        writeFile(from.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        // After "--" the next argument is a file name even though it starts with dashes.
        const Run exported = run(runExport, from.path(), {QStringLiteral("--"), QStringLiteral("--x")});
        // With "./" in front the argument no longer starts with a dash, so it needs no "--".
        const Run imported = run(runImport, to.path(), {QStringLiteral("./--x")});
        QVERIFY(QDir::setCurrent(previous));
        QCOMPARE(exported.status, SubcommandStatus::Ok);
        QVERIFY(QFileInfo::exists(work.filePath(QStringLiteral("--x"))));
        QCOMPARE(imported.status, SubcommandStatus::Ok);
        QCOMPARE(ReadItems(to.path(), QStringLiteral("Mondays.pdt")), (QList<Item>{{"08:00", "Stand-up"}}));
    }

    // Each with a message and status 1; the data folder keeps every byte, and gets no new file.
    void badInputChangesNothing_data()
    {
        QTest::addColumn<QByteArray>("content"); // what the file to import holds
        QTest::addColumn<QString>("special");    // or: "missing", "directory", "huge"
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("lines");          // of the message
        QTest::newRow("missing") << QByteArray() << "missing" << "could not be read" << 1;
        QTest::newRow("directory") << QByteArray() << "directory" << "not a regular file" << 1;
        QTest::newRow("empty") << QByteArray() << QString() << "no VCALENDAR" << 1;
        QByteArray binary(4096, '\0');
        // Gives the same bytes on each run, spread over 0 to 250: the first three are 0, 138 and
        // 25. The zero byte at the start already cannot occur in a calendar text.
        for (int i = 0; i < binary.size(); ++i)
            binary[i] = char((i * 7919) % 251);
        QTest::newRow("binary") << binary << QString() << "binary" << 1;
        // The byte E9 would open a three-byte sequence in UTF-8, but a carriage return follows it,
        // so the text cannot be decoded.
        QTest::newRow("Latin-1")
            << calendarOf(eventOf(1, "Caf\xe9", "DTSTART:20270104T090000")) << QString() << "input.ics: The text is not UTF-8" << 1;
        QTest::newRow("1 GB") << QByteArray() << "huge" << "input.ics: The file is larger than 128 MB" << 1;
        QTest::newRow("a line of 1 MB")
            << calendarOf(eventOf(1, QByteArray(1024 * 1024, 'x'), "DTSTART:20270104T090000")) << QString()
            << "too long" << 1;
        // Removes exactly the END:VCALENDAR line, so the event itself is complete and only the
        // calendar is left open.
        QTest::newRow("cut off") << calendarOf(eventOf(1, "Walk", "DTSTART:20270104T090000")).chopped(15)
                                 << QString() << "cut off" << 1;
        QTest::newRow("a year no calendar shows")
            << calendarOf("BEGIN:VTODO\r\nUID:t@x\r\nDTSTAMP:20270101T000000Z\r\nDUE:-0270320T170000Z\r\n"
                          "SUMMARY:File taxes\r\nEND:VTODO\r\n")
            << QString() << "\"File taxes\": a date outside the years 100 to 9999" << 1;
        // Two message lines, one for each event: the hourly rule and the all-day event are both
        // refused, which leaves nothing to import.
        QTest::newRow("only what no item holds")
            << calendarOf(eventOf(1, "Hourly", "DTSTART:20270104T090000\r\nRRULE:FREQ=HOURLY;COUNT=3")
                          + eventOf(2, "Day off", "DTSTART;VALUE=DATE:20270104"))
            << QString() << "\"Hourly\": a recurrence the items cannot hold (FREQ=HOURLY;COUNT=3)" << 2;
    }
    void badInputChangesNothing()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, special);
        QFETCH(QString, message);
        QFETCH(int, lines);
        QTemporaryDir data;
        QTemporaryDir files;
        // The folder starts with an item file, so the comparison would catch a changed file as
        // well as an added one.
        writeFile(data.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        const auto before = snapshot(data.path());

        const QString source = files.filePath(QStringLiteral("input.ics"));
        if (special == QLatin1String("directory")) {
            QVERIFY(QDir(files.path()).mkdir(QStringLiteral("input.ics")));
        } else if (special == QLatin1String("huge")) {
            QFile huge(source);
            QVERIFY(huge.open(QIODevice::WriteOnly));
            QVERIFY(huge.resize(1024 * 1024 * 1024)); // sparse: no disk needed
        } else if (special != QLatin1String("missing")) {
            writeFile(source, content);
        }
        const Run result = run(runImport, data.path(), {source});
        QCOMPARE(result.status, SubcommandStatus::DataError);
        QVERIFY2(result.err.contains(message), qPrintable(result.err));
        // Trimmed first, because the line end after the last message would otherwise count as one
        // more line.
        QCOMPARE(result.err.trimmed().split(QLatin1Char('\n')).size(), lines);
        QCOMPARE(snapshot(data.path()), before);
    }

    void importTwiceAddsNothing()
    {
        QTemporaryDir data;
        // The same item as the meeting's Monday one, its time written otherwise.
        const QByteArray monday = "\"9:15\",\"Walk\"\r\n";
        writeFile(data.filePath(QStringLiteral("Mondays.pdt")), monday);
        // Four items in all: the first event gives a Monday and a Tuesday item, the second the
        // same Monday item again, the third a single date. Monday is in the file already and the
        // second event repeats it, so two are new and two were there.
        const QByteArray text = calendarOf(eventOf(1, "Walk", "DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU")
                                           + eventOf(2, "Walk", "DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY")
                                           + eventOf(3, "Dentist", "DTSTART:20270315T143000"));

        const Run first = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(first.status, SubcommandStatus::Ok);
        QCOMPARE(first.err, QString());
        QCOMPARE(first.out, QStringLiteral("Imported 2 item(s); 2 were there already.\n"));
        const auto after = snapshot(data.path());
        // The file keeps "9:15" as it was written: times are compared by their meaning, and a
        // match does not rewrite the record.
        QCOMPARE(after.value(QStringLiteral("Mondays.pdt")), monday);
        QCOMPARE(after.value(QStringLiteral("Tuesdays.pdt")), QByteArray("\"09:15\",\"Walk\"\r\n"));
        QCOMPARE(after.value(QStringLiteral("20270315.pdt")), QByteArray("\"14:30\",\"Dentist\"\r\n"));

        const Run second = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(second.status, SubcommandStatus::Ok);
        // The Tuesday item and the dated one now count as present too, which makes four.
        QCOMPARE(second.out, QStringLiteral("Imported 0 item(s); 4 were there already.\n"));
        QCOMPARE(snapshot(data.path()), after);
    }

    // Series the item files cannot hold go into the store whole, under their UIDs; importing
    // them again adds nothing, and a changed one replaces the one of its UID.
    void seriesBecomeRepeatingItems()
    {
        QTemporaryDir data;
        QFile file(fixture("unholdable.ics"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();

        const Run first = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(first.status, SubcommandStatus::DataError); // two are not imported
        QCOMPARE(first.out, QStringLiteral("Imported 0 item(s); 0 were there already. Repeating items: 7 added, "
                                           "0 replaced (the same UID), 0 there already.\n"));
        QStringList notImported = first.err.trimmed().split(QLatin1Char('\n'));
        QCOMPARE(notImported.size(), 2);
        QVERIFY2(notImported[0].startsWith(QStringLiteral("import: not imported: \"Hourly\"")), qPrintable(first.err));
        QVERIFY2(notImported[1].startsWith(QStringLiteral("import: not imported: \"Day off\"")), qPrintable(first.err));
        RepeatingStore::Contents store = RepeatingStore::load(data.path());
        QCOMPARE(store.skipped.size(), 0);
        QStringList uids;
        for (const RepeatingItem &item : store.items)
            uids << item.uid();
        // The checks below pick series by their place in the list, so this comparison also pins
        // down which series each index stands for.
        QCOMPARE(uids, (QStringList{"u0", "u1", "u2", "u3", "u4", "u5", "u6"}));
        // The fourth Thursday of November, and the last day of each month.
        QCOMPARE(SeriesExpansion(store.items[6]).occurrences(QDateTime(QDate(2028, 1, 1), QTime()),
                                                             QDateTime(QDate(2029, 1, 1), QTime()))
                     .value(0)
                     .start,
                 QDateTime(QDate(2028, 11, 23), QTime(12, 0)));
        // The range ends before 1 April, so three dates are expected. February has no 31st and
        // must still give its last day, the 28th in 2027, rather than be passed over.
        QList<QDate> monthEnds;
        for (const Occurrence &o : SeriesExpansion(store.items[5]).occurrences(QDateTime(QDate(2027, 1, 1), QTime()),
                                                                               QDateTime(QDate(2027, 4, 1), QTime())))
            monthEnds << o.start.date();
        QCOMPARE(monthEnds, (QList<QDate>{QDate(2027, 1, 31), QDate(2027, 2, 28), QDate(2027, 3, 31)}));
        // Taken from the store's own folder, because a snapshot of the data folder would show it
        // only as "<other>".
        const auto after = snapshot(RepeatingStore::folder(data.path()));

        const Run second = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QVERIFY2(second.out.contains(QStringLiteral("Repeating items: 0 added, 0 replaced (the same UID), 7 there already.")),
                 qPrintable(second.out));
        QCOMPARE(snapshot(RepeatingStore::folder(data.path())), after);

        // Only one excluded date differs and the UIDs stay the same, so one series counts as
        // replaced and the other six as already there.
        const Run changed = run(runImport, data.path(), {QStringLiteral("-")},
                                QByteArray(text).replace("EXDATE:20270111T090000", "EXDATE:20270118T090000"));
        QVERIFY2(changed.out.contains(QStringLiteral("Repeating items: 0 added, 1 replaced (the same UID), 6 there already.")),
                 qPrintable(changed.out));
        store = RepeatingStore::load(data.path());
        QCOMPARE(store.items.size(), 7);
        // Both checks are needed: the new date must be there and the old one gone, which shows
        // that the series was replaced and not merged with the stored one.
        QVERIFY(store.items[3].toICalendar().contains("EXDATE:20270118T090000"));
        QVERIFY(!store.items[3].toICalendar().contains("EXDATE:20270111T090000"));
    }

    // Cancelled events and done to-dos remind of nothing: counted in the summary, not a failure.
    void cancelledAndDoneAreLeftOut()
    {
        QTemporaryDir data;
        const QByteArray text = calendarOf(
            eventOf(1, "Dentist", "DTSTART:20270315T143000") + eventOf(2, "Party", "DTSTART:20270316T200000\r\nSTATUS:CANCELLED")
            + "BEGIN:VTODO\r\nUID:3\r\nDTSTAMP:20270101T000000Z\r\nSUMMARY:Taxes\r\nDUE:20270320T170000\r\n"
              "STATUS:COMPLETED\r\nEND:VTODO\r\n");
        const Run result = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(result.status, SubcommandStatus::Ok);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, QStringLiteral("Imported 1 item(s); 0 were there already. Left out 2 that remind of "
                                            "nothing: 1 cancelled, 1 to-do(s) done.\n"));
        // Limited to item files, since an import can also leave Items.lock and Imported.json in
        // the folder.
        QCOMPARE(QDir(data.path()).entryList({QStringLiteral("*.pdt")}), QStringList{"20270315.pdt"});
    }

    // What this program exports, it imports again as the same items in the same files.
    void exportThenImportKeepsEveryItem()
    {
        QTemporaryDir from;
        QTemporaryDir to;
        QTemporaryDir files;
        // One or more files for each kind of name: a date, a weekday, a day of the month and a day
        // of the year, the leap day among them. The messages hold a comma, which iCalendar
        // escapes, and characters outside ASCII, which must come through as the same UTF-8 bytes.
        const QMap<QString, QByteArray> items = {
            {"20270315.pdt", "\"09:30\",\"Dentist, Dr. \u201CWho\u201D\"\r\n\"18:00\",\"Gym\"\r\n"},
            {"Mondays.pdt", "\"08:00\",\"Stand-up\"\r\n"},
            {"Day_31.pdt", "\"18:45\",\"Thirty-first \u00FC\u20AC\"\r\n"},
            {"Yly_0229.pdt", "\"07:05\",\"Leap day\"\r\n"},
            {"Yly_1231.pdt", "\"23:59\",\"Year ends\"\r\n"},
        };
        for (auto it = items.cbegin(); it != items.cend(); ++it)
            writeFile(from.filePath(it.key()), it.value());

        const QString target = files.filePath(QStringLiteral("out.ics"));
        const Run exported = run(runExport, from.path(), {target});
        QCOMPARE(exported.status, SubcommandStatus::Ok);
        QCOMPARE(exported.err, QString());
        const Run toOut = run(runExport, from.path(), {});
        QCOMPARE(toOut.status, SubcommandStatus::Ok);
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // DTSTAMP may differ between the two exports, so it is cut from both texts up to the
        // carriage return. All the rest must be equal, whether written to a file or to standard
        // output.
        static const QRegularExpression stamp(QStringLiteral("DTSTAMP:[^\r]*"));
        QCOMPARE(QString(toOut.out).remove(stamp), QString::fromUtf8(file.readAll()).remove(stamp));

        const Run imported = run(runImport, to.path(), {target});
        QCOMPARE(imported.status, SubcommandStatus::Ok);
        auto got = snapshot(to.path());
        got.remove(QStringLiteral("Items.lock"));
        // The removal is checked, so the test also fails if the import did not write this file.
        // The lock file above is dropped without such a demand.
        QVERIFY(got.remove(QStringLiteral("Imported.json"))); // the items' events, for sync
        QCOMPARE(got, items);
    }

    // Repeating items go out whole, beside the item files' items, and come back as the same
    // items: one the item files could hold (every day) too, a zoned one with reminders, a
    // skipped and a moved occurrence. Importing the export again adds nothing.
    void exportThenImportKeepsRepeatingItems()
    {
        QTemporaryDir from;
        QTemporaryDir to;
        QTemporaryDir files;
        writeFile(from.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        RepeatingItem::Fields daily{"daily-1", "Pills", QDate(2027, 1, 4), QTime(8, 0), {}, {}, {}};
        daily.rule.frequency = RepeatRule::Frequency::Daily;
        // The quotes, semicolon and comma in the message are there to test the escaping, since the
        // last two separate values in iCalendar.
        RepeatingItem::Fields zoned{"zoned-1", "Call \"Tokyo\"; then, notes", QDate(2027, 1, 5), QTime(9, 30),
                                    QStringLiteral("Asia/Tokyo"), {}, {ReminderOffset{0, 900}, ReminderOffset{1, 0}}};
        zoned.rule.frequency = RepeatRule::Frequency::Weekly;
        // Tuesday and Thursday, counted from Monday as 1. The start, 5 January 2027, is a Tuesday,
        // and the occurrence moved below, 7 January, is a Thursday.
        zoned.rule.weekdays = {2, 4};
        zoned.rule.until = QDate(2027, 6, 30);
        QString error;
        auto first = RepeatingItem::create(daily, &error);
        QVERIFY2(first, qPrintable(error));
        auto second = RepeatingItem::create(zoned, &error);
        QVERIFY2(second, qPrintable(error));
        // An occurrence is named by the start the rule gives it, here 6 January at 08:00. The move
        // below does the same and passes the new day and time separately.
        first->skip(QStringLiteral("20270106T080000"));
        QVERIFY(second->move(QStringLiteral("20270107T093000"), QDate(2027, 1, 8), QTime(11, 0), &error));
        QVERIFY(RepeatingStore::save(from.path(), *first));
        QVERIFY(RepeatingStore::save(from.path(), *second));
        // The same fields serve for a third series with its own UID. It has no skipped or moved
        // occurrence, unlike the first one.
        daily.uid = QStringLiteral("daily-2");
        daily.message = QStringLiteral("Water the plants");
        auto plain = RepeatingItem::create(daily, &error);
        QVERIFY2(plain, qPrintable(error));
        QVERIFY(RepeatingStore::save(from.path(), *plain));

        const QString target = files.filePath(QStringLiteral("out.ics"));
        const Run exported = run(runExport, from.path(), {target});
        QCOMPARE(exported.status, SubcommandStatus::Ok);
        QCOMPARE(exported.err, QString());
        const Run imported = run(runImport, to.path(), {target});
        QCOMPARE(imported.err, QString());
        QCOMPARE(imported.status, SubcommandStatus::Ok);
        // The two kinds are counted apart: one item from Mondays.pdt and three series from the
        // store.
        QCOMPARE(imported.out, QStringLiteral("Imported 1 item(s); 0 were there already. Repeating items: 3 added, "
                                              "0 replaced (the same UID), 0 there already.\n"));
        QCOMPARE(ReadItems(to.path(), QStringLiteral("Mondays.pdt")), (QList<Item>{{"08:00", "Stand-up"}}));

        const RepeatingStore::Contents was = RepeatingStore::load(from.path());
        const RepeatingStore::Contents is = RepeatingStore::load(to.path());
        QCOMPARE(is.skipped.size(), 0);
        // Compared before the loop, which uses the indexes of one list on the other. The
        // occurrence lists below are compared in the same order for the same reason.
        QCOMPARE(is.items.size(), was.items.size());
        // The whole of 2027, so that the comparison covers the skipped and the moved occurrence in
        // January and the end of the weekly series on 30 June.
        const QDateTime start(QDate(2027, 1, 1), QTime(0, 0));
        const QDateTime end(QDate(2028, 1, 1), QTime(0, 0));
        for (qsizetype i = 0; i < was.items.size(); ++i) {
            QCOMPARE(is.items[i].uid(), was.items[i].uid());
            QCOMPARE(is.items[i].message(), was.items[i].message());
            QCOMPARE(is.items[i].zone(), was.items[i].zone());
            QCOMPARE(is.items[i].reminders(), was.items[i].reminders());
            const QList<Occurrence> before = SeriesExpansion(was.items[i]).occurrences(start, end);
            const QList<Occurrence> after = SeriesExpansion(is.items[i]).occurrences(start, end);
            QCOMPARE(after.size(), before.size());
            for (qsizetype n = 0; n < before.size(); ++n) {
                QCOMPARE(after[n].start, before[n].start);
                QCOMPARE(after[n].reminders, before[n].reminders);
            }
        }
        // The loop would also pass if the skip had been lost before the export, as both sides
        // would then agree. These two lines check the dates themselves: nothing on 6 January, one
        // occurrence the day after.
        QCOMPARE(SeriesExpansion(is.items[0]).occurrencesOn(QDate(2027, 1, 6)).size(), 0);
        QCOMPARE(SeriesExpansion(is.items[0]).occurrencesOn(QDate(2027, 1, 7)).size(), 1);

        const Run again = run(runImport, to.path(), {target});
        // Only the end of the summary is compared, so this check covers the counts of the
        // repeating items and not those of the item files.
        QVERIFY2(again.out.endsWith(QStringLiteral("Repeating items: 0 added, 0 replaced (the same UID), 3 there already.\n")),
                 qPrintable(again.out));
    }

    // The items of the files that can be written are added; the others are named with the reason.
    void importReportsFilesItCannotWrite()
    {
        QTemporaryDir data;
        // A folder under the item file's name cannot be opened as a file, whichever user runs the
        // test; permission bits would not stop root.
        QVERIFY(QDir(data.path()).mkdir(QStringLiteral("Tuesdays.pdt")));
        const QByteArray text = calendarOf(eventOf(1, "Walk", "DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,TU"));
        const Run result = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(result.status, SubcommandStatus::DataError);
        QVERIFY2(result.err.contains(QStringLiteral("Tuesdays.pdt")), qPrintable(result.err));
        // The weekly event asks for two items. Only the Monday one could be written, so the count
        // is 1 although the command ends with an error status.
        QCOMPARE(result.out, QStringLiteral("Imported 1 item(s); 0 were there already.\n"));
        QCOMPARE(ReadItems(data.path(), QStringLiteral("Mondays.pdt")), (QList<Item>{{"09:15", "Walk"}}));
    }

    // Another writer holding the folder's lock for longer than the wait: both commands give up with
    // its reason, and the folder keeps every byte.
    void busyFolder()
    {
        QTemporaryDir data;
        writeFile(data.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        // Lives until the end of the test, so both commands find the folder locked.
        const DataFolderLock otherWriter(data.path());
        QVERIFY(otherWriter.isHeld());
        // Taken once the lock is held, so that any file made by locking belongs to the state
        // before the commands.
        const auto before = snapshot(data.path());

        const Run imported = run(runImport, data.path(), {QStringLiteral("-")},
                                 calendarOf(eventOf(1, "Walk", "DTSTART:20270104T091500\r\nRRULE:FREQ=WEEKLY")));
        QCOMPARE(imported.status, SubcommandStatus::DataError);
        QVERIFY2(imported.err.contains(QStringLiteral("Another program")), qPrintable(imported.err));
        const Run exported = run(runExport, data.path(), {});
        QCOMPARE(exported.status, SubcommandStatus::DataError);
        QVERIFY2(exported.err.contains(QStringLiteral("Another program")), qPrintable(exported.err));
        // Standard output must stay empty, so that a caller who redirects it does not get part of
        // a calendar.
        QVERIFY(exported.out.isEmpty());
        QCOMPARE(snapshot(data.path()), before);
    }

    void exportToAFileThatCannotBeWritten()
    {
        QTemporaryDir data;
        writeFile(data.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        // The folders on the way to the file do not exist. Export must fail and name the path
        // rather than succeed without a file.
        const QString target = data.filePath(QStringLiteral("no/such/folder/out.ics"));
        const Run result = run(runExport, data.path(), {target});
        QCOMPARE(result.status, SubcommandStatus::DataError);
        QVERIFY2(result.err.contains(target), qPrintable(result.err));
    }

    // A named pipe (as /dev/stdout may be) is written into and stays a pipe; only a regular file
    // is replaced by a new one.
    void exportIntoAPipe()
    {
        QTemporaryDir data;
        writeFile(data.filePath(QStringLiteral("Mondays.pdt")), "\"08:00\",\"Stand-up\"\r\n");
        const QByteArray fifo = QFile::encodeName(data.filePath(QStringLiteral("out.fifo")));
        QCOMPARE(::mkfifo(fifo.constData(), 0600), 0);
        // Open for reading first, without waiting for a writer; the calendar fits the pipe.
        const int reader = ::open(fifo.constData(), O_RDONLY | O_NONBLOCK);
        QVERIFY(reader >= 0);
        // Runs in the same thread as the read below, so nothing empties the pipe while the
        // calendar is being written. Much more data than this one item would fill it and block the
        // test.
        const Run result = run(runExport, data.path(), {QFile::decodeName(fifo)});
        QByteArray received(65536, '\0');
        const ssize_t got = ::read(reader, received.data(), received.size());
        ::close(reader);
        QCOMPARE(result.status, SubcommandStatus::Ok);
        struct stat status {};
        // Looks at the name itself without following a link, so a symbolic link put in the pipe's
        // place would not pass.
        QCOMPARE(::lstat(fifo.constData(), &status), 0);
        QVERIFY(S_ISFIFO(status.st_mode));
        // Comes before the size is used, because read() gives -1 on failure.
        QVERIFY(got > 0);
        QVERIFY2(received.left(got).contains("SUMMARY:Stand-up"), received.left(got).constData());
    }

    // An export above what the import once took (16 MB) comes back whole: eleven files of
    // items with messages near the longest an item file holds.
    void bigExportRoundTrips()
    {
        QTemporaryDir from;
        QTemporaryDir to;
        QTemporaryDir files;
        QByteArray file;
        // Gives times from 09:00 to 09:06 and messages made of the letters a to g, so no two items
        // in a file are alike and none can be dropped as already there. Seven items in eleven
        // files make the 77 expected below.
        for (int i = 0; i < 7; ++i)
            file += "\"09:0" + QByteArray::number(i) + "\",\"" + QByteArray(120 * 1024, char('a' + i)) + "\"\r\n";
        // Writes the files for 2 to 12 March 2027, all with the same content.
        for (int day = 1; day <= 11; ++day)
            writeFile(from.filePath(Today.addDays(day).toString(u"yyyyMMdd") + QStringLiteral(".pdt")), file);
        const QString target = files.filePath(QStringLiteral("big.ics"));
        const Run exported = run(runExport, from.path(), {target});
        QCOMPARE(exported.status, SubcommandStatus::Ok);
        // The messages alone come to 7 × 120 × 1024 × 11 = 9,461,760 bytes. This check makes sure
        // that the exported form is past 16 MB, without which the import below would not test the
        // large size.
        QVERIFY(QFileInfo(target).size() > 16 * 1024 * 1024);
        const Run imported = run(runImport, to.path(), {target});
        QCOMPARE(imported.status, SubcommandStatus::Ok);
        QCOMPARE(imported.out, QStringLiteral("Imported 77 item(s); 0 were there already.\n"));
        auto got = snapshot(to.path());
        got.remove(QStringLiteral("Items.lock"));
        got.remove(QStringLiteral("Imported.json"));
        auto expected = snapshot(from.path());
        // The source folder can hold a lock file as well, so it is dropped from both sides and
        // only item files are compared.
        expected.remove(QStringLiteral("Items.lock"));
        QCOMPARE(got, expected);
    }

    // Ten thousand events, ten a day over a thousand days: each file is written once.
    void tenThousandEvents()
    {
        QTemporaryDir data;
        QByteArray events;
        // The remainder picks the day and the quotient the minute: events 1 and 1001 both fall on
        // 2 March, at 12:10 and 12:11. Adding 10 to the quotient keeps the minute at two digits,
        // from 10 to 19.
        for (int i = 0; i < 10000; ++i) {
            const QDate day = Today.addDays(i % 1000);
            events += eventOf(i, "Event " + QByteArray::number(i),
                              "DTSTART:" + day.toString(u"yyyyMMdd").toLatin1() + "T12" + QByteArray::number(10 + i / 1000) + "00");
        }
        const QByteArray text = calendarOf(events);
        const Run first = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(first.status, SubcommandStatus::Ok);
        QCOMPARE(first.out, QStringLiteral("Imported 10000 item(s); 0 were there already.\n"));
        QCOMPARE(ReadItems(data.path(), QStringLiteral("20270302.pdt")).mid(0, 2),
                 (QList<Item>{{"12:10", "Event 1"}, {"12:11", "Event 1001"}}));
        // One file for each of the thousand days, with ten items in it.
        QCOMPARE(QDir(data.path()).entryList({QStringLiteral("*.pdt")}).size(), 1000);
        // The repeat has to find all ten thousand items in files that now hold ten each, so
        // duplicates are tested at full size.
        const Run second = run(runImport, data.path(), {QStringLiteral("-")}, text);
        QCOMPARE(second.out, QStringLiteral("Imported 0 item(s); 10000 were there already.\n"));
    }
};

VANTLE_TEST_MAIN(TestIcalCommands)
#include "tst_icalcommands.moc"

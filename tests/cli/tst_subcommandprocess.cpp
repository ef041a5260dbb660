/*
 * Runs the built program as separate processes and checks exit status, output and the files left
 * in the data folder. start() launches it without a display and returns at once; run() adds the
 * waiting and collects the result in a Finished. The parallel test calls start() directly, so that
 * many processes are alive together while this one writes the same file through AppendItem. Each
 * test passes its own temporary folder with --data-dir.
 */
#include "itemfile.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace {

// One stored record: time and message in straight quotes, a comma between them, CR LF at the end.
// Nothing is escaped, so the message must not hold a straight quote itself.
QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return "\"" + time + "\",\"" + message + "\"\r\n";
}

// The program as a terminal starts it, with no display to open: a QApplication would end it.
std::unique_ptr<QProcess> start(const QStringList &arguments)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    // With xcb demanded and both display variables removed, creating a QApplication aborts the
    // process, which shows as a status other than 0.
    environment.insert("QT_QPA_PLATFORM", "xcb");
    process->setProcessEnvironment(environment);
    process->start(VANTLE_PROGRAM, arguments);
    return process;
}

struct Finished
{
    // The exit code, or -1 when the process crashed.
    int status = -1;
    QString out;
    QString err;
};

Finished run(const QStringList &arguments)
{
    const auto process = start(arguments);
    process->waitForFinished(60000);
    return {process->exitStatus() == QProcess::NormalExit ? process->exitCode() : -1,
            QString::fromUtf8(process->readAllStandardOutput()), QString::fromUtf8(process->readAllStandardError())};
}

} // namespace

class tst_SubcommandProcess : public QObject
{
    Q_OBJECT

private slots:
    void runsWithoutADisplay();
    void exitStatus_data();
    void exitStatus();
    void parallelWritersLoseNothing();
};

void tst_SubcommandProcess::runsWithoutADisplay()
{
    QTemporaryDir dir;
    const Finished added = run({"add", "--data-dir", dir.path(), "9.30", "Stand-up", "--date", "2026-12-24"});
    QCOMPARE(added.status, 0);
    QVERIFY2(added.err.isEmpty(), qPrintable(added.err));
    // Here the folder option stands before the subcommand, above it stood after it; both places
    // must work.
    const Finished listed = run({"--data-dir", dir.path(), "list", "2026-12-24", "--json"});
    QCOMPARE(listed.status, 0);
    QVERIFY2(listed.out.contains("\"message\": \"Stand-up\""), qPrintable(listed.out));
    // No running copy was started or reached.
    QVERIFY(!QFile::exists(dir.filePath("Running.lock")));
}

void tst_SubcommandProcess::exitStatus_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // Status 2 stands for arguments that were refused, status 1 for data that could not be used.
    QTest::newRow("unknown subcommand") << QStringList{"frobnicate"} << 2 << "qx-vantle: Unknown command 'frobnicate'.";
    QTest::newRow("unknown option") << QStringList{"list", "--weekly", "1"} << 2 << "qx-vantle list: Unknown option 'weekly'.";
    QTest::newRow("missing argument") << QStringList{"remove", "9:30"} << 2 << "qx-vantle remove: The message is missing.";
    QTest::newRow("data folder that is a file") << QStringList{"--data-dir", "DIR/20261216.pdt", "list"} << 1
                                                << "is not a folder";
}

void tst_SubcommandProcess::exitStatus()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, message);

    QTemporaryDir dir;
    QFile file(dir.filePath("20261216.pdt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(record("09:30", "x"));
    file.close();
    // The temporary path is not known when the rows are built, so they carry DIR in its place.
    arguments.replaceInStrings("DIR", dir.path());

    // Rows that name no folder get the temporary one, which keeps the run away from any other data
    // folder.
    if (!arguments.contains("--data-dir"))
        arguments = QStringList{"--data-dir", dir.path()} + arguments;
    const Finished finished = run(arguments);
    QCOMPARE(finished.status, status);
    QVERIFY2(finished.err.contains(message), qPrintable(finished.err));
    if (status == 2)
        QVERIFY2(finished.err.contains("--help'."), qPrintable(finished.err));
    QVERIFY(finished.out.isEmpty());
    // A refused command leaves no new file beside the one written above.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"20261216.pdt"});
}

// Many adds at once, while this process writes the same file the way the running program's
// dialogs do: every record is there afterwards, once.
void tst_SubcommandProcess::parallelWritersLoseNothing()
{
    QTemporaryDir dir;
    constexpr int Processes = 12;
    constexpr int OwnWrites = 30;
    std::vector<std::unique_ptr<QProcess>> processes;
    QByteArrayList expected;
    // All the processes are started before any is waited for, so their writes can overlap with
    // each other and with the loop below.
    for (int i = 0; i < Processes; ++i) {
        const QString message = QStringLiteral("from add %1").arg(i);
        processes.push_back(start({"add", "--data-dir", dir.path(), "10:00", message, "--weekly", "Monday"}));
        // Each message occurs once, so a lost or doubled record can be told apart.
        expected << record("10:00", message.toUtf8());
    }
    for (int i = 0; i < OwnWrites; ++i) {
        const QString message = QStringLiteral("own %1").arg(i);
        // Mondays.pdt is the file that --weekly Monday adds to, so both kinds of writer compete
        // for it.
        const ItemFileResult result = AppendItem(dir.path(), "Mondays.pdt", "11:00", message);
        QVERIFY2(result, qPrintable(result.reason()));
        expected << record("11:00", message.toUtf8());
    }
    for (const auto &process : processes) {
        QVERIFY(process->waitForFinished(60000));
        QVERIFY2(process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0,
                 process->readAllStandardError().constData());
    }

    QFile file(dir.filePath("Mondays.pdt"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArrayList lines = file.readAll().split('\n');
    // The file ends in a line feed, so splitting leaves an empty last piece. A torn last record
    // would show up here instead. The loop then gives each line its line feed back.
    QCOMPARE(lines.takeLast(), QByteArray());
    for (QByteArray &line : lines)
        line += '\n';
    // The order of arrival is open, so both lists are sorted. Duplicates survive sorting, so all
    // 42 records (12 and 30) must be there exactly once.
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    QCOMPARE(lines, expected);
    QVERIFY(!QFile::exists(dir.filePath(TempFileName)));
}

VANTLE_TEST_MAIN(tst_SubcommandProcess)
#include "tst_subcommandprocess.moc"

/*
 * Tests the small file that keeps the last moment watched, by comparing its bytes and what
 * WatchedRecord reads back. Reading is tried with well-formed, hand-written and damaged contents,
 * and must tell a missing file from an unusable one. Writing is tried with later and earlier
 * moments, within one WatchedRecord object and across two, and with the temporary file blocked.
 */
#include "testsupport.h"
#include "watchedrecord.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
}

// Replaces the whole contents, as WriteOnly truncates; the data is flushed when the QFile goes out
// of scope. QVERIFY in a helper leaves only the helper: the failure is recorded, but the calling
// test goes on.
void put(const QString &path, const QByteArray &data)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class tst_WatchedRecord : public QObject
{
    Q_OBJECT

private slots:
    void readsLeniently_data();
    void readsLeniently();
    void writesWholeAndNeverBackWithinARun();
    void refusedWriteKeepsTheRecord();
};

void tst_WatchedRecord::readsLeniently_data()
{
    QTest::addColumn<QByteArray>("file"); // "<none>": no file
    QTest::addColumn<QDateTime>("moment");
    QTest::addColumn<bool>("problem");

    QTest::newRow("none: first run") << QByteArray("<none>") << QDateTime() << false;
    QTest::newRow("as written") << QByteArray("2030-06-12T09:00:00\n") << at("2030-06-12T09:00:00") << false;
    QTest::newRow("by hand, no newline, no seconds")
        << QByteArray("  2030-06-12T09:00") << at("2030-06-12T09:00:00") << false;
    QTest::newRow("milliseconds") << QByteArray("2030-06-12T09:00:00.250\n") << at("2030-06-12T09:00:00.250") << false;
    QTest::newRow("empty") << QByteArray("") << QDateTime() << true;
    QTest::newRow("blank") << QByteArray(" \r\n") << QDateTime() << true;
    QTest::newRow("garbage") << QByteArray("yesterday, I think") << QDateTime() << true;
    QTest::newRow("no such date") << QByteArray("2030-02-30T09:00:00") << QDateTime() << true;
    // The length is given because the first byte is NUL; without it the array would end there and
    // this row would repeat the empty one.
    QTest::newRow("binary") << QByteArray("\x00\xff\x12\x80", 4) << QDateTime() << true;
    // The start alone would be a valid moment, but the 100000 characters after it make the record
    // unusable.
    QTest::newRow("a date-time and then a lot") << QByteArray("2030-06-12T09:00:00").append(100000, 'x')
                                                << QDateTime() << true;
}

void tst_WatchedRecord::readsLeniently()
{
    QFETCH(QByteArray, file);
    QFETCH(QDateTime, moment);
    QFETCH(bool, problem);

    QTemporaryDir dir;
    WatchedRecord record(dir.path());
    if (file != "<none>")
        put(dir.filePath(WatchedRecord::FileName), file);

    // A marker that read() overwrites only when it has a problem to report. A missing file gives
    // no moment and leaves the marker alone; a damaged one gives no moment and a reason.
    QString why = QStringLiteral("untouched");
    const std::optional<QDateTime> read = record.read(&why);
    QCOMPARE(read.value_or(QDateTime()), moment);
    QCOMPARE(why != QStringLiteral("untouched"), problem);
    if (problem)
        QVERIFY(why.contains(record.filePath()));
}

void tst_WatchedRecord::writesWholeAndNeverBackWithinARun()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(WatchedRecord::FileName);
    put(path, "2030-06-12T08:00:00\n");
    {
        WatchedRecord record(dir.path());
        QVERIFY(record.write(at("2030-06-12T10:00:00.900")));
        // The fraction is cut off, not rounded: 10:00:00.900 is written as 10:00:00, not 10:00:01.
        QCOMPARE(contents(path), QByteArray("2030-06-12T10:00:00\n"));
        // The clock set back: the record stays.
        QVERIFY(record.write(at("2030-06-12T09:00:00")));
        QCOMPARE(contents(path), QByteArray("2030-06-12T10:00:00\n"));
        QCOMPARE(record.read().value_or(QDateTime()), at("2030-06-12T10:00:00"));
    }
    // A new run starts from what it finds: its first moment is kept even if earlier.
    WatchedRecord next(dir.path());
    // 09:30 is earlier than the 10:00 in the file and is still written. The rule against going
    // back compares with what this object wrote itself, not with what it found.
    QVERIFY(next.write(at("2030-06-12T09:30:00")));
    QCOMPARE(contents(path), QByteArray("2030-06-12T09:30:00\n"));
    // Nothing but the record is left in the folder, and the items' Temp.pdt is never used.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{WatchedRecord::FileName});
}

void tst_WatchedRecord::refusedWriteKeepsTheRecord()
{
    QTemporaryDir dir;
    // A temporary file that cannot be made, whoever runs the test.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Watched.tmp")));
    const QString path = dir.filePath(WatchedRecord::FileName);
    put(path, "2030-06-12T08:00:00\n");

    WatchedRecord record(dir.path());
    // Must come before the write that warns. It swallows one matching message, and the test fails
    // if that message does not come.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("^The last moment watched cannot be kept in .*Watched.pdt: "));
    QVERIFY(!record.write(at("2030-06-12T10:00:00")));
    // Said once, not at every attempt.
    QVERIFY(!record.write(at("2030-06-12T10:10:00")));
    // A refused moment does not count as written, so a later attempt is not mistaken for a step
    // back.
    QVERIFY(!record.lastWritten().isValid());
    QCOMPARE(contents(path), QByteArray("2030-06-12T08:00:00\n"));
}

VANTLE_TEST_MAIN(tst_WatchedRecord)
#include "tst_watchedrecord.moc"

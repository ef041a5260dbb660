/*
 * Checks when the watcher of a data folder reports a change: once for each change or burst by
 * another writer to a file of interest, and not for the program's own writes or for other files.
 * Each test writes real files in a fresh temporary folder and counts changed() with a spy. To show
 * that no further signal comes, a test lets the event loop run for Quiet and counts again.
 */
#include "datafolderwatcher.h"
#include "itemfile.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace {

// Long enough for any event of a change to have been taken in.
constexpr int Quiet = DataFolderWatcher::SettleMs * 4;

// Adds to the existing file itself, where a rewrite through a temporary file puts a new file in
// its place. The bytes are flushed when file closes at the end of the function.
void appendInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    file.write(bytes);
}

} // namespace

class tst_DataFolderWatcher : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void changeByAnotherWriter_data();
    void changeByAnotherWriter();
    void burstIsOneChange();
    void ownChangeTellsNothing();
    void otherFilesTellNothing();
    void retargetKeepsAChangeNotYetTold();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_interest;
};

void tst_DataFolderWatcher::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    // The files that bear on one date, Wednesday 16 December 2026: the dated, weekly, monthly and
    // yearly one.
    m_interest = {"20261216.pdt", "Wednesdays.pdt", "Day_16.pdt", "Yly_1216.pdt"};
}

void tst_DataFolderWatcher::changeByAnotherWriter_data()
{
    QTest::addColumn<bool>("existing");
    QTest::addColumn<int>("change");

    enum { Rewrite, InPlace, Removed };
    QTest::newRow("file made") << false << int(Rewrite);
    QTest::newRow("file rewritten through Temp.pdt") << true << int(Rewrite);
    QTest::newRow("file written in place") << true << int(InPlace);
    QTest::newRow("file removed") << true << int(Removed);
}

void tst_DataFolderWatcher::changeByAnotherWriter()
{
    QFETCH(bool, existing);
    QFETCH(int, change);

    const QString path = m_dir->filePath("Wednesdays.pdt");
    if (existing)
        QVERIFY(AppendItem(m_dir->path(), "Wednesdays.pdt", "09:00", "a"));
    // The watcher gets a function, not a list, so a test can change m_interest later and have it
    // asked for again.
    DataFolderWatcher watcher(m_dir->path(), [this] { return m_interest; });
    QSignalSpy changed(&watcher, &DataFolderWatcher::changed);
    // Twice: a watch set anew after the first change must see the second.
    for (int round = 1; round <= 2; ++round) {
        // The numbers are those of the enum in the data function: 0 Rewrite, 1 InPlace, 2 Removed.
        // A removed file is made again in round 2, so that its return must be noticed too.
        if (change == 0)
            QVERIFY(AppendItem(m_dir->path(), "Wednesdays.pdt", "10:00", "b"));
        else if (change == 1)
            appendInPlace(path, "\"10:00\",\"b\"\r\n");
        else if (round == 1)
            QVERIFY(QFile::remove(path));
        else
            QVERIFY(AppendItem(m_dir->path(), "Wednesdays.pdt", "10:00", "b"));
        QVERIFY(changed.wait(5000));
        QTest::qWait(Quiet);
        // Exactly one signal per round; the wait before lets a surplus one show itself.
        QCOMPARE(changed.size(), round);
    }
}

// A rewrite is several events, and a script may add several items in a row.
void tst_DataFolderWatcher::burstIsOneChange()
{
    DataFolderWatcher watcher(m_dir->path(), [this] { return m_interest; });
    QSignalSpy changed(&watcher, &DataFolderWatcher::changed);
    for (const QString &name : m_interest)
        QVERIFY(AppendItem(m_dir->path(), name, "10:00", "b"));
    QVERIFY(changed.wait(5000));
    QTest::qWait(Quiet);
    QCOMPARE(changed.size(), 1);
}

void tst_DataFolderWatcher::ownChangeTellsNothing()
{
    DataFolderWatcher watcher(m_dir->path(), [this] { return m_interest; });
    QSignalSpy changed(&watcher, &DataFolderWatcher::changed);
    QVERIFY(AppendItem(m_dir->path(), "Day_16.pdt", "10:00", "mine"));
    // Called before the event loop runs again, so the write is acknowledged before the watcher
    // could report it.
    watcher.acknowledge();
    QTest::qWait(Quiet);
    QCOMPARE(changed.size(), 0);
}

void tst_DataFolderWatcher::otherFilesTellNothing()
{
    DataFolderWatcher watcher(m_dir->path(), [this] { return m_interest; });
    QSignalSpy changed(&watcher, &DataFolderWatcher::changed);
    // Both files belong to the day after, Thursday 17 December, and neither is in m_interest.
    QVERIFY(AppendItem(m_dir->path(), "Thursdays.pdt", "10:00", "b"));
    QVERIFY(AppendItem(m_dir->path(), "20261217.pdt", "10:00", "b"));
    QTest::qWait(Quiet);
    QCOMPARE(changed.size(), 0);
}

void tst_DataFolderWatcher::retargetKeepsAChangeNotYetTold()
{
    DataFolderWatcher watcher(m_dir->path(), [this] { return m_interest; });
    QSignalSpy changed(&watcher, &DataFolderWatcher::changed);
    QVERIFY(AppendItem(m_dir->path(), "Yly_1216.pdt", "10:00", "b"));
    // Another day selected before the change was taken in; today's files still matter.
    m_interest << "20261224.pdt";
    // No events have been processed since the write, so its report is still outstanding when the
    // list changes.
    watcher.retarget();
    QVERIFY(changed.wait(5000));
    // The newly watched file is watched.
    QVERIFY(AppendItem(m_dir->path(), "20261224.pdt", "10:00", "b"));
    // wait() counts only signals that come during the call, so the first report cannot satisfy it.
    QVERIFY(changed.wait(5000));
}

VANTLE_TEST_MAIN(tst_DataFolderWatcher)
#include "tst_datafolderwatcher.moc"

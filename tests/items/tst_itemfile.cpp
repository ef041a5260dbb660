/*
 * Tests reading, appending, removing and replacing records on real files in temporary folders, and
 * compares the files byte for byte. A change takes the data folder's lock, writes the new contents
 * to Temp.pdt, flushes and closes it, renames it over the item file and flushes the folder. The
 * system calls go through FileLayer, so the subclasses here can make one fail, let a second writer
 * in at a chosen moment, or note the order of calls. A layer counts only while a FileLayer::Scope
 * holds it in place, so the scope has to be set up before the calls under test. After a change,
 * failed or not, the tests look for two things: the item file is whole, and Temp.pdt is gone.
 */
#include "datafolderlock.h"
#include "filelayer.h"
#include "itemfile.h"
#include "itemfileformat.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <functional>
#include <iterator>
#include <mutex>
#include <sys/file.h>
#include <thread>

namespace {

// FailingLayer knows the item file by this name, so a test of the OpenItem step has to use it.
const QString ItemName = QStringLiteral("Mondays.pdt");

// A literal that may hold NUL bytes.
template<qsizetype N>
QByteArray raw(const char (&text)[N])
{
    // N counts the NUL that ends the literal, hence N - 1. Without a length, QByteArray would stop
    // at the first NUL inside the text.
    return QByteArray(text, N - 1);
}

// One line as the program writes it; record("09:30", "a") is 13 bytes with its CR LF. Nothing is
// escaped, so a quote in the message goes into the file as it is, which the damaged-line rows rely
// on.
QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return '"' + time + "\",\"" + message + "\"\r\n";
}

// A failed check marks the test as failed but returns from this helper only; the calling test goes
// on.
void writeBytes(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir + '/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The text "<missing>" tells a file that is not there from an empty one. Rows use the same text in
// their "before" column to ask for no file at all.
QByteArray readBytes(const QString &dir, const QString &name)
{
    QFile file(dir + '/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

bool exists(const QString &dir, const QString &name)
{
    return QFile::exists(dir + '/' + name);
}

// Alternating time and message, for comparing read results in tables.
QStringList flatten(const QList<Item> &items)
{
    QStringList result;
    for (const Item &item : items)
        result << item.Time << item.Message;
    return result;
}

// The real file system, with one step made to fail.
class FailingLayer : public FileLayer
{
public:
    // The step that fails, and it fails each time it is reached. Opening is split by path into
    // OpenItem and OpenTemp; ShortWrite first lets half of one write through.
    enum Step { OpenItem, ReadItem, UnlinkTemp, OpenTemp, ShortWrite, Fsync, Close, Rename };

    explicit FailingLayer(Step step)
        : m_step(step)
    {
    }

    int open(const char *path, int flags, mode_t mode) override
    {
        // The path has to be looked at because the lock file and the folder are opened through the
        // layer too, and those must still succeed. Failing before the real call also means that no
        // file is created.
        if ((m_step == OpenItem && QByteArray(path).endsWith('/' + ItemName.toUtf8()))
            || (m_step == OpenTemp && isTemp(path)))
            return fail(EACCES);
        return FileLayer::open(path, flags, mode);
    }
    ssize_t pread(int fd, void *buffer, size_t count, off_t offset) override
    {
        // No path is known here, so reads from any descriptor fail.
        if (m_step == ReadItem)
            return fail(EIO);
        return FileLayer::pread(fd, buffer, count, offset);
    }
    ssize_t write(int fd, const void *buffer, size_t count) override
    {
        // Half of the bytes go, then the disk is full.
        if (m_step == ShortWrite) {
            // m_wrote is never reset, so a second change through the same layer fails at its first
            // write.
            if (m_wrote)
                return fail(ENOSPC);
            m_wrote = true;
            // The short count is a success as far as write() goes. The caller has to notice it and
            // try to write the rest, and only then meets ENOSPC.
            return FileLayer::write(fd, buffer, count / 2);
        }
        return FileLayer::write(fd, buffer, count);
    }
    int fsync(int fd) override
    {
        // The real flush is left out when the step fails; the bytes already written stay in the
        // file, and it is for the caller to clear them away.
        return m_step == Fsync ? fail(EIO) : FileLayer::fsync(fd);
    }
    int close(int fd) override
    {
        // The descriptor is really closed before the error is reported. Otherwise it would leak,
        // and for the lock file the lock would stay held and make the next change find the folder
        // busy.
        const int result = FileLayer::close(fd);
        return m_step == Close ? fail(EIO) : result;
    }
    int rename(const char *from, const char *to) override
    {
        // A refused rename leaves both names as they were, so the finished Temp.pdt is still there
        // for the caller to remove.
        return m_step == Rename ? fail(EACCES) : FileLayer::rename(from, to);
    }
    int unlink(const char *path) override
    {
        // Limited to Temp.pdt, so that the removal of other files is not disturbed.
        if (m_step == UnlinkTemp && isTemp(path))
            return fail(EACCES);
        return FileLayer::unlink(path);
    }

private:
    // The slash makes the whole name count: a file called OldTemp.pdt does not match.
    static bool isTemp(const char *path) { return QByteArray(path).endsWith("/Temp.pdt"); }
    // Reports an error as the system calls do, with -1 and the reason in errno.
    static int fail(int error)
    {
        errno = error;
        return -1;
    }

    Step m_step;
    bool m_wrote = false;
};

// The real file system, where a second writer (a thread here, as another process would be)
// starts its own change when the first writer reaches one call of its change, and the first goes
// on once the second has finished or is kept waiting for the data folder's lock. With pauseSecond
// the second writer stops half way through writing Temp.pdt until resumeSecond().
class SecondWriterLayer : public FileLayer
{
public:
    // The layer puts itself in place for its lifetime, which the second writer never outlives.
    enum Moment { OpenTemp, WriteTemp, Rename };

    // Has to be built on the thread of the first writer, because m_first takes the id of the
    // thread that is running here.
    SecondWriterLayer(Moment moment, bool pauseSecond, std::function<ItemFileResult()> second)
        : m_moment(moment), m_pauseSecond(pauseSecond), m_second(std::move(second))
    {
    }
    ~SecondWriterLayer() override
    {
        // A paused second writer waits for m_resumed, so joining it without this would hang. This
        // matters when a failed check leaves the test before secondResult() is called.
        resumeSecond();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Lets a paused second writer go on, and waits for its result.
    ItemFileResult secondResult()
    {
        // Once the thread is joined it can no longer write m_secondResult, so the result is read
        // without the mutex. If the chosen moment never came there is no thread, and the result is
        // still the default one.
        resumeSecond();
        if (m_thread.joinable())
            m_thread.join();
        return m_secondResult;
    }

    int open(const char *path, int flags, mode_t mode) override
    {
        // O_CREAT picks the open that makes the file. The second writer therefore starts while the
        // first has no Temp.pdt of its own yet.
        if (m_moment == OpenTemp && (flags & O_CREAT) && QByteArray(path).endsWith("/Temp.pdt"))
            letSecondIn();
        return FileLayer::open(path, flags, mode);
    }
    ssize_t write(int fd, const void *buffer, size_t count) override
    {
        // Reached on each write by either writer; letSecondIn() acts only on the first writer's
        // first one.
        if (m_moment == WriteTemp)
            letSecondIn();
        // With count above 1, half is at least one byte. A count of 1 would give a write of 0
        // bytes, which moves nothing forward.
        if (m_pauseSecond && !isFirst() && count > 1) {
            std::unique_lock lock(m_mutex);
            if (!m_resumed) {
                // Half goes to the disk before the pause, so that anyone who looks meanwhile finds
                // an unfinished Temp.pdt.
                const ssize_t n = FileLayer::write(fd, buffer, count / 2);
                m_secondPaused = true;
                m_changed.notify_all();
                // The wait gives up the mutex, which resumeSecond() needs to set the flag. The
                // condition is checked before sleeping too, so a resume that came earlier is not
                // missed.
                m_changed.wait(lock, [this] { return m_resumed; });
                // The short count sends the caller round again for the rest; by then m_resumed is
                // set and the write goes through whole.
                return n;
            }
        }
        return FileLayer::write(fd, buffer, count);
    }
    int rename(const char *from, const char *to) override
    {
        // Here the first writer's Temp.pdt is complete but the item file still has its old
        // contents.
        if (m_moment == Rename)
            letSecondIn();
        return FileLayer::rename(from, to);
    }
    // A lock taken with flock() belongs to the open file, not to the process, so two threads that
    // each open the lock file shut each other out as two processes would.
    int flock(int fd, int operation) override
    {
        const int result = FileLayer::flock(fd, operation);
        // EWOULDBLOCK comes only from a try with LOCK_NB. The first writer gets the refusal
        // unchanged; for the second it is turned into a wait.
        if (result != 0 && errno == EWOULDBLOCK && !isFirst()) {
            {
                // Has to be told before the blocking call below. The first writer holds the lock
                // while it waits in letSecondIn(), so without this notice each would wait for the
                // other.
                const std::lock_guard lock(m_mutex);
                m_secondWaits = true;
            }
            m_changed.notify_all();
            // However long the first writer takes on a busy machine.
            return FileLayer::flock(fd, operation & ~LOCK_NB);
        }
        return result;
    }

private:
    // Both writers go through this one object, so only the thread tells them apart.
    bool isFirst() const { return std::this_thread::get_id() == m_first; }

    // Starts the second writer and holds the first one here until the second has finished, waits
    // for the lock or has paused. It does nothing when the second writer itself comes by, or when
    // the thread has been started already.
    void letSecondIn()
    {
        // The order of the two tests matters: the second writer stops at isFirst() and so never
        // reads m_thread, which the first may still be assigning.
        if (!isFirst() || m_thread.joinable())
            return;
        m_thread = std::thread([this] {
            // Runs without the mutex, because the change calls write() and flock() of this layer,
            // and these lock it themselves. std::mutex cannot be locked twice by one thread.
            const ItemFileResult result = m_second();
            const std::lock_guard lock(m_mutex);
            m_secondResult = result;
            m_secondDone = true;
            m_changed.notify_all();
        });
        std::unique_lock lock(m_mutex);
        // One of the three flags is enough. They stay set, so news that arrives before the wait
        // begins is not lost.
        m_changed.wait(lock, [this] { return m_secondDone || m_secondWaits || m_secondPaused; });
    }

    // The flag stays set: a second writer that has not yet reached its pause will then not stop at
    // all.
    void resumeSecond()
    {
        const std::lock_guard lock(m_mutex);
        m_resumed = true;
        m_changed.notify_all();
    }

    // As a member it ends after the destructor's body, which has joined the thread by then, so the
    // second writer's calls cannot slip past this layer.
    FileLayer::Scope m_scope{*this};
    const Moment m_moment;
    const bool m_pauseSecond;
    const std::function<ItemFileResult()> m_second;
    // The thread that builds the layer counts as the first writer.
    const std::thread::id m_first = std::this_thread::get_id();
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // The four flags are read and written under m_mutex, and only ever go from false to true.
    bool m_secondDone = false;
    bool m_secondWaits = false;
    bool m_secondPaused = false;
    bool m_resumed = false;
    ItemFileResult m_secondResult;
};

// The real file system, noting the calls that make a change last: "open", "fsync", "rename" and
// "close", each with the names it concerns, "." for the folder itself. Flushing the folder may be
// made to fail.
class RecordingLayer : public FileLayer
{
public:
    // With 0 the folder is really flushed; any other value is the errno its flush fails with.
    explicit RecordingLayer(int folderSyncError = 0)
        : m_folderSyncError(folderSyncError)
    {
    }

    // In the order of the calls, with the lock file's among them and syncfs noted too. Writing and
    // unlinking are not noted, which is why tests can expect two entries to stand next to each
    // other.
    QStringList calls;

    int open(const char *path, int flags, mode_t mode) override
    {
        const int fd = FileLayer::open(path, flags, mode);
        // A failed open has no descriptor to remember a name for, and leaves no entry.
        if (fd >= 0) {
            // The temporary folder has a different name on each run, so it is noted as "." to give
            // the tests something fixed to compare.
            m_names[fd] = (flags & O_DIRECTORY) ? QStringLiteral(".") : QFileInfo(QFile::decodeName(path)).fileName();
            calls.append("open " + m_names[fd]);
        }
        return fd;
    }
    int fsync(int fd) override
    {
        // Noted before the outcome is known, so a flush that is made to fail is in the list as
        // well.
        calls.append("fsync " + m_names.value(fd));
        // Only the flush of the folder fails. Temp.pdt is still flushed, and the change gets as
        // far as its rename.
        if (m_folderSyncError && m_names.value(fd) == ".") {
            errno = m_folderSyncError;
            return -1;
        }
        return FileLayer::fsync(fd);
    }
    int syncfs(int fd) override
    {
        calls.append("syncfs " + m_names.value(fd));
        return FileLayer::syncfs(fd);
    }
    int rename(const char *from, const char *to) override
    {
        // Names without their folder, for example "rename Temp.pdt Mondays.pdt".
        calls.append("rename " + QFileInfo(QFile::decodeName(from)).fileName() + ' '
                     + QFileInfo(QFile::decodeName(to)).fileName());
        return FileLayer::rename(from, to);
    }
    int close(int fd) override
    {
        // take() also forgets the name, since the system gives the same number to a file opened
        // later.
        calls.append("close " + m_names.take(fd));
        return FileLayer::close(fd);
    }

private:
    int m_folderSyncError;
    // From open descriptor to the name it was opened by, since fsync, syncfs and close are given
    // only the number.
    QHash<int, QString> m_names;
};

// The real file system with no flush to the disk, which proves nothing here and is slow, and
// with waits for the data folder's lock that last as long as another writer holds it.
class PatientLayer : public FileLayer
{
public:
    // Another process sees written bytes without a flush; a flush matters only for what survives a
    // crash.
    int fsync(int) override { return 0; }
    // Taking LOCK_NB away turns each try into a wait, so a change is not refused because the other
    // process is busy with its own.
    int flock(int fd, int operation) override { return FileLayer::flock(fd, operation & ~LOCK_NB); }
};

} // namespace

// Lets table columns hold these enum values. The macro has to stand at global scope, hence after
// the unnamed namespace.
Q_DECLARE_METATYPE(FailingLayer::Step)
Q_DECLARE_METATYPE(SecondWriterLayer::Moment)

class tst_ItemFile : public QObject
{
    Q_OBJECT

private slots:
    void appendCreatesFileWithOneRecord();
    void appendAddsAtEnd_data();
    void appendAddsAtEnd();

    void read_data();
    void read();
    void readOnlyFirstItemsOfHugeFile();
    void readNeverBlocksOnFifo();

    void rewrite_data();
    void rewrite();
    void rewriteOfMissingFileCreatesNothing();
    void leftoverTempIsNeverReadAndIsReplaced();
    void rewriteKeepsPermissions();
    void rewriteKeepsOwnerAndGroup();
    void linkIsNeverReplaced();
    void readOnlyFileOfAnotherUserIsLeftAlone();
    void rewriteRefusesHugeFile();

    void failedRewriteLosesNothing_data();
    void failedRewriteLosesNothing();
    void failedAppendIsTakenBack_data();
    void failedAppendIsTakenBack();
    void readOnlyDirectoryLosesNothing();

    void secondWriterAtTheWorstMoment_data();
    void secondWriterAtTheWorstMoment();
    void twoProcessesAppendingLoseNothing();
    void busyFolderChangesNothing();

    void appendNewItems_data();
    void appendNewItems();
    void appendNewItemsFlushesReplacedFilesEach();

    void folderFlushedAfterTheRename_data();
    void folderFlushedAfterTheRename();
    void failedFolderFlushIsToldNotFailed();
};

void tst_ItemFile::appendCreatesFileWithOneRecord()
{
    QTemporaryDir dir;
    QVERIFY(AppendItem(dir.path(), ItemName, "09:30", "Team meeting, room 2"));

    // 7 bytes for the quoted time, 1 for the comma, 22 for the quoted message and 2 for CR LF make
    // 32. The comma inside the message needs nothing but the quotes.
    const QByteArray expected = "\"09:30\",\"Team meeting, room 2\"\r\n";
    QCOMPARE(expected.size(), 32);
    QCOMPARE(readBytes(dir.path(), ItemName), expected);
    QCOMPARE(ReadItems(dir.path(), ItemName), (QList<Item>{{"09:30", "Team meeting, room 2"}}));
}

void tst_ItemFile::appendAddsAtEnd_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("items");

    // The new record goes to the end and nothing is sorted: the times stay 10:00, 08:00, 11:00.
    QTest::newRow("after earlier records") << record("10:00", "b") + record("08:00", "a") << "c"
        << record("10:00", "b") + record("08:00", "a") + record("11:00", "c")
        << QStringList{"10:00", "b", "08:00", "a", "11:00", "c"};
    QTest::newRow("empty file") << QByteArray() << "c" << record("11:00", "c")
        << QStringList{"11:00", "c"};
    // A damaged last line without its line end must not swallow the new record.
    QTest::newRow("last line unterminated") << QByteArray("\"10:00\",\"b\"") << "c"
        << QByteArray("\"10:00\",\"b\"\r\n") + record("11:00", "c")
        << QStringList{"10:00", "b", "11:00", "c"};
    // The old bytes are not converted, so the file then holds both encodings. It still reads
    // correctly because each line is decoded on its own.
    QTest::newRow("written as UTF-8 into a Windows-1252 file")
        << record("10:00", "Caf\xE9") << QString::fromUtf8("Th\xC3\xA9")
        << record("10:00", "Caf\xE9") + record("11:00", "Th\xC3\xA9")
        << QStringList{"10:00", QString::fromUtf8("Caf\xC3\xA9"), "11:00", QString::fromUtf8("Th\xC3\xA9")};
}

void tst_ItemFile::appendAddsAtEnd()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, message);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, items);

    QTemporaryDir dir;
    writeBytes(dir.path(), ItemName, before);
    // The time is the same for each row, so the rows give only the message.
    QVERIFY(AppendItem(dir.path(), ItemName, "11:00", message));
    QCOMPARE(readBytes(dir.path(), ItemName), after);
    QCOMPARE(flatten(ReadItems(dir.path(), ItemName)), items);
}

void tst_ItemFile::read_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("empty file") << QByteArray() << QStringList{};
    QTest::newRow("records in file order") << record("10:00", "b") + record("08:00", "a")
        << QStringList{"10:00", "b", "08:00", "a"};
    QTest::newRow("commas inside quotes") << record("09:30", "Team meeting, room 2, floor 3")
        << QStringList{"09:30", "Team meeting, room 2, floor 3"};
    // The quote before hi closes the field, and the rest up to the line end is ignored. The blank
    // after "say" stays, as it was inside the quotes.
    QTest::newRow("quote ends the field") << record("09:30", "say \"hi\" now")
        << QStringList{"09:30", "say "};
    // The message closes after a, and b is skipped up to the comma. What follows the comma is a
    // third field without a partner, so it is dropped with the line and cannot pair up with the
    // next one.
    QTest::newRow("text after quote up to comma ignored, next line intact")
        << record("09:30", "a\"b,c") + record("10:00", "d") << QStringList{"09:30", "a", "10:00", "d"};
    // Blanks are trimmed only where there are no quotes; "say " above keeps its own.
    QTest::newRow("unquoted fields trimmed") << QByteArray("09:30 ,  Lunch break \r\n")
        << QStringList{"09:30", "Lunch break"};
    QTest::newRow("blanks before quoted fields") << QByteArray("  \"09:30\" , \t\"x\"\r\n")
        << QStringList{"09:30", "x"};
    QTest::newRow("blank lines skipped")
        << QByteArray("\r\n\r\n") + record("09:30", "a") + "   \r\n\t\r\n" + record("10:00", "b")
        << QStringList{"09:30", "a", "10:00", "b"};
    QTest::newRow("odd field dropped with its line")
        << QByteArray("\"09:30\"\r\n") + record("10:00", "b") << QStringList{"10:00", "b"};
    // The complete pair before the odd field is kept; only the third field goes.
    QTest::newRow("odd field at end of line dropped")
        << QByteArray("\"09:30\",\"a\",\"10:00\"\r\n") + record("11:00", "c")
        << QStringList{"09:30", "a", "11:00", "c"};
    QTest::newRow("two pairs on one line") << QByteArray("\"09:00\",\"a\",\"10:00\",\"b\"\r\n")
        << QStringList{"09:00", "a", "10:00", "b"};
    QTest::newRow("LF, lone CR, no line end at the end")
        << QByteArray("\"09:00\",\"a\"\n\"10:00\",\"b\"\r\"11:00\",\"c\"")
        << QStringList{"09:00", "a", "10:00", "b", "11:00", "c"};
    QTest::newRow("unclosed quote runs to line end")
        << QByteArray("\"09:30\",\"Team meet\r\n") + record("10:00", "b")
        << QStringList{"09:30", "Team meet", "10:00", "b"};
    // The comma is enough to make a second field, if an empty one. A line with the time alone has
    // no pair and is dropped, as above.
    QTest::newRow("trailing comma gives empty message") << QByteArray("\"09:30\",\r\n")
        << QStringList{"09:30", ""};
    // By its commas this line has three fields, enough for one pair, yet it must give no item, and
    // the lines around it must not suffer.
    QTest::newRow("binary junk line gives nothing")
        << record("09:30", "a") + raw("\x00\x01\x02junk,\x7F\xFF,x\r\n") + record("10:00", "b")
        << QStringList{"09:30", "a", "10:00", "b"};
    QTest::newRow("tab inside a message kept") << record("09:30", "a\tb") << QStringList{"09:30", "a\tb"};
    // The message alone is MaxLineBytes long, so the time, quotes and comma push the line over the
    // limit. The reader has to find its end all the same to go on with the next one.
    QTest::newRow("huge line gives nothing")
        << record("09:30", QByteArray(ItemFileFormat::MaxLineBytes, 'x')) + record("10:00", "b")
        << QStringList{"10:00", "b"};
    QTest::newRow("UTF-8 byte-order mark skipped") << "\xEF\xBB\xBF" + record("09:30", "a")
        << QStringList{"09:30", "a"};
    QTest::newRow("UTF-8") << record("09:30", "Caf\xC3\xA9 \xE2\x98\x95")
        << QStringList{"09:30", QString::fromUtf8("Caf\xC3\xA9 \xE2\x98\x95")};
    // An E9 byte followed by a blank is not valid UTF-8, so the whole line is read as
    // Windows-1252: 80 is the euro sign, 93 and 94 are curly quotes. 81 has no character there and
    // becomes U+0081.
    QTest::newRow("Windows-1252") << record("09:30", "Caf\xE9 \x80 \x93x\x94 \x81")
        << QStringList{"09:30", QString::fromUtf8("Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D \xC2\x81")};
    QTest::newRow("each line decoded on its own")
        << record("09:30", "Caf\xE9") + record("10:00", "Caf\xC3\xA9")
        << QStringList{"09:30", QString::fromUtf8("Caf\xC3\xA9"), "10:00", QString::fromUtf8("Caf\xC3\xA9")};
    // C0 AF is a two-byte form of the slash that UTF-8 forbids. A lenient decoder would give "/";
    // here the line counts as not UTF-8.
    QTest::newRow("overlong UTF-8 read as Windows-1252") << record("09:30", "\xC0\xAF")
        << QStringList{"09:30", QString::fromUtf8("\xC3\x80\xC2\xAF")};
}

void tst_ItemFile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);

    QTemporaryDir dir;
    writeBytes(dir.path(), ItemName, bytes);
    QCOMPARE(flatten(ReadItems(dir.path(), ItemName)), items);
}

void tst_ItemFile::readOnlyFirstItemsOfHugeFile()
{
    QTemporaryDir dir;
    QByteArray bytes;
    // Stops as soon as the file is larger than MaxFileBytes, so it is over the limit by one short
    // record at most.
    while (bytes.size() <= ItemFileFormat::MaxFileBytes)
        bytes += record("09:30", "a");
    writeBytes(dir.path(), ItemName, bytes);

    const QList<Item> items = ReadItems(dir.path(), ItemName);
    // Reading gives the first items of a file that is too large, while a rewrite refuses it: see
    // rewriteRefusesHugeFile().
    QCOMPARE(items.size(), ItemFileFormat::MaxItemsPerFile);
    QCOMPARE(items.first(), (Item{"09:30", "a"}));
}

void tst_ItemFile::readNeverBlocksOnFifo()
{
    QTemporaryDir dir;
    // Opening a FIFO in the ordinary way waits until someone opens its other end. Nobody does
    // here, so a blocking open would hang the test instead of failing it.
    QCOMPARE(::mkfifo(QFile::encodeName(dir.path() + '/' + ItemName).constData(), 0666), 0);
    QVERIFY(ReadItems(dir.path(), ItemName).isEmpty());
    QVERIFY(!AppendItem(dir.path(), ItemName, "09:30", "a"));
    QVERIFY(!RemoveItem(dir.path(), ItemName, "09:30", "a"));
}

void tst_ItemFile::rewrite_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("remove");  // time, message; empty: replace instead
    QTest::addColumn<QStringList>("replace"); // old time, old message, new time, new message
    QTest::addColumn<QByteArray>("after");

    const QByteArray a = record("08:00", "a");
    const QByteArray b = record("09:00", "b");
    const QByteArray c = record("10:00", "c");
    // Marks the column a row does not use; rewrite() calls RemoveItem() when "remove" is filled
    // and ReplaceItem() otherwise.
    const QStringList none;

    // The file stays, empty; it is not deleted with its last record.
    QTest::newRow("remove the only record") << b << QStringList{"09:00", "b"} << none << QByteArray();
    QTest::newRow("remove keeps order of the rest") << a + b + c << QStringList{"09:00", "b"} << none << a + c;
    // Identical records are one item each: a call changes the first in file order.
    QTest::newRow("remove one copy") << a + b + c + b << QStringList{"09:00", "b"} << none << a + c + b;
    // The new record takes the place of the old one, and the second copy of b is left alone.
    QTest::newRow("replace one copy in place") << b + a + b << none
        << QStringList{"09:00", "b", "07:15", "x"} << record("07:15", "x") + a + b;
    // A line that changes is written anew: the copy that remains becomes a record of its own and
    // ends in CR LF, although the line ended in LF.
    QTest::newRow("remove one of two copies on one line")
        << QByteArray("\"09:00\",\"b\",\"09:00\",\"b\"\n") + c << QStringList{"09:00", "b"} << none << b + c;
    // Upper case, or a blank at the end of either field, makes a different item, so only the first
    // of the four goes.
    QTest::newRow("remove matches exactly, case-sensitive")
        << record("12:00", "Lunch") + record("12:00", "lunch") + record("12:00", "Lunch ")
           + record("12:00 ", "Lunch")
        << QStringList{"12:00", "Lunch"} << none
        << record("12:00", "lunch") + record("12:00", "Lunch ") + record("12:00 ", "Lunch");
    // Times are compared as text here, while AppendNewItems() takes 9:00 and 09:00 for the same
    // time. That nothing matched is still a success.
    QTest::newRow("9:05 is not 09:05 in a file") << record("9:05", "a") << QStringList{"09:05", "a"} << none
        << record("9:05", "a");
    QTest::newRow("message with commas") << a + record("09:00", "x, y, z") << QStringList{"09:00", "x, y, z"}
        << none << a;
    QTest::newRow("replace without change keeps the bytes") << a + b + c << none
        << QStringList{"09:00", "b", "09:00", "b"} << a + b + c;
    QTest::newRow("no match keeps the bytes") << a + b << QStringList{"11:00", "z"} << none << a + b;
    QTest::newRow("Windows-1252 record kept byte for byte")
        << record("08:00", "Caf\xE9") + b << QStringList{"09:00", "b"} << none << record("08:00", "Caf\xE9");
    // The match is made on the decoded text, not on the bytes; the new record is then written as
    // UTF-8 whatever the old one was in.
    QTest::newRow("Windows-1252 record matched and replaced as UTF-8")
        << record("08:00", "Caf\xE9") + b << none
        << QStringList{"08:00", QString::fromUtf8("Caf\xC3\xA9"), "08:00", QString::fromUtf8("Th\xC3\xA9")}
        << record("08:00", "Th\xC3\xA9") + b;
    // Lines that are not touched keep their odd bytes and their own line ends, and the last one is
    // not given a line end it did not have.
    QTest::newRow("damaged lines carried over unchanged")
        << raw("junk\n\x00\x01\r\n\"odd\"\r") + b + "\"10:00\",\"c\""
        << QStringList{"09:00", "b"} << none << raw("junk\n\x00\x01\r\n\"odd\"\r\"10:00\",\"c\"");
    QTest::newRow("other pair of a two-pair line kept")
        << QByteArray("\"09:00\",\"b\",\"10:00\",\"c\"\n") << QStringList{"09:00", "b"} << none << c;
    // The old last line had no line end; the record written in its place gets one.
    QTest::newRow("unterminated match replaced with a whole record")
        << a + "\"09:00\",\"b\"" << none << QStringList{"09:00", "b", "09:00", "B"} << a + record("09:00", "B");
}

void tst_ItemFile::rewrite()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, remove);
    QFETCH(QStringList, replace);
    QFETCH(QByteArray, after);

    QTemporaryDir dir;
    writeBytes(dir.path(), ItemName, before);
    if (!remove.isEmpty())
        QVERIFY(RemoveItem(dir.path(), ItemName, remove[0], remove[1]));
    else
        QVERIFY(ReplaceItem(dir.path(), ItemName, replace[0], replace[1], replace[2], replace[3]));

    // Checked on its own because a rewrite that removes the last record must still leave a file.
    QVERIFY(exists(dir.path(), ItemName));
    QCOMPARE(readBytes(dir.path(), ItemName), after);
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::rewriteOfMissingFileCreatesNothing()
{
    QTemporaryDir dir;
    // A missing file is a failure, unlike a file in which nothing matches.
    QVERIFY(!RemoveItem(dir.path(), ItemName, "09:00", "b"));
    QVERIFY(!ReplaceItem(dir.path(), ItemName, "09:00", "b", "10:00", "c"));
    QVERIFY(!exists(dir.path(), ItemName));
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::leftoverTempIsNeverReadAndIsReplaced()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    writeBytes(dir.path(), ItemName, record("09:00", "b") + record("10:00", "c"));
    // A leftover that is a link to a file elsewhere: the rewrite must not write through it.
    writeBytes(elsewhere.path(), "victim", record("07:00", "old"));
    // Opening Temp.pdt for writing would follow this link and overwrite the victim. The leftover
    // has to be unlinked, which removes the link and not its target.
    QVERIFY(QFile::link(elsewhere.path() + "/victim", dir.path() + '/' + TempFileName));

    QCOMPARE(ReadItems(dir.path(), ItemName), (QList<Item>{{"09:00", "b"}, {"10:00", "c"}}));
    QVERIFY(RemoveItem(dir.path(), ItemName, "09:00", "b"));

    QCOMPARE(readBytes(dir.path(), ItemName), record("10:00", "c"));
    QVERIFY(!exists(dir.path(), TempFileName));
    // The file behind the link has its old bytes, so nothing was written through it.
    QCOMPARE(readBytes(elsewhere.path(), "victim"), record("07:00", "old"));

    // An ordinary leftover goes the same way.
    writeBytes(dir.path(), TempFileName, record("07:00", "old") + record("07:30", "older"));
    // This leftover is longer than the new contents. Were it written over without being cut, its
    // tail would show up in the comparison below.
    QVERIFY(ReplaceItem(dir.path(), ItemName, "10:00", "c", "10:30", "d"));
    QCOMPARE(readBytes(dir.path(), ItemName), record("10:30", "d"));
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::rewriteKeepsPermissions()
{
    QTemporaryDir dir;
    writeBytes(dir.path(), ItemName, record("09:00", "b") + record("10:00", "c"));
    const QByteArray path = QFile::encodeName(dir.path() + '/' + ItemName);
    // The rename puts a new file in place of the old one, so the mode has to be carried over. 0640
    // is not what a new file usually gets, which makes a lost mode visible.
    QCOMPARE(::chmod(path.constData(), 0640), 0);

    QVERIFY(RemoveItem(dir.path(), ItemName, "09:00", "b"));
    struct stat status {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0640));
}

void tst_ItemFile::rewriteKeepsOwnerAndGroup()
{
    if (::geteuid() != 0)
        QSKIP("only the superuser may hand a file to another user");
    QTemporaryDir dir;
    writeBytes(dir.path(), ItemName, record("09:00", "b"));
    const QByteArray path = QFile::encodeName(dir.path() + '/' + ItemName);
    QCOMPARE(::chmod(path.constData(), 0666), 0);
    // Two different numbers, so that user and group cannot be mixed up unnoticed.
    QCOMPARE(::chown(path.constData(), 65534, 65533), 0);
    const mode_t mask = ::umask(077); // creation masks the mode; the rewrite puts it back
    // Kept in a variable so that the umask is put back before a failed check can leave the test.
    // With 077 in force a new file asked for with 0666 would get only 0600.
    const bool appended = bool(AppendItem(dir.path(), ItemName, "10:00", "c"));
    ::umask(mask);
    QVERIFY(appended);

    struct stat status {};
    QCOMPARE(::stat(path.constData(), &status), 0);
    QCOMPARE(status.st_uid, uid_t(65534));
    QCOMPARE(status.st_gid, gid_t(65533));
    QCOMPARE(status.st_mode & 0777, mode_t(0666));
}

void tst_ItemFile::linkIsNeverReplaced()
{
    // Whether the link points into the folder, out of it, or nowhere.
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QByteArray bytes = record("09:00", "b");
    writeBytes(elsewhere.path(), "target.pdt", bytes);
    writeBytes(dir.path(), "Day_5.pdt", bytes);
    // The second target is relative and so means the file in the data folder itself. The third
    // does not exist; an append that followed the link would create it.
    const QList<QPair<QString, QString>> links{{ItemName, elsewhere.path() + "/target.pdt"},
                                               {"Yly_0305.pdt", "Day_5.pdt"},
                                               {"20010305.pdt", elsewhere.path() + "/missing.pdt"}};
    // The rename would replace the link itself and leave its target with the old records, so each
    // change has to refuse a link.
    for (const auto &[name, target] : links) {
        QVERIFY(QFile::link(target, dir.path() + '/' + name));
        const ItemFileResult results[] = {AppendItem(dir.path(), name, "10:00", "c"),
                                          RemoveItem(dir.path(), name, "09:00", "b"),
                                          ReplaceItem(dir.path(), name, "09:00", "b", "10:00", "c")};
        for (const ItemFileResult &result : results) {
            QVERIFY(!result);
            QCOMPARE(result.reason(), QStringLiteral("Is a symbolic link"));
        }
        // symLinkTarget() gives an absolute path. absoluteFilePath() leaves the absolute targets
        // alone and puts the folder before Day_5.pdt.
        QCOMPARE(QFileInfo(dir.path() + '/' + name).symLinkTarget(), QDir(dir.path()).absoluteFilePath(target));
    }
    // Read through, left alone.
    QCOMPARE(ReadItems(dir.path(), ItemName), (QList<Item>{{"09:00", "b"}}));
    QCOMPARE(readBytes(elsewhere.path(), "target.pdt"), bytes);
    QCOMPARE(readBytes(dir.path(), "Day_5.pdt"), bytes);
    QVERIFY(!exists(elsewhere.path(), "missing.pdt"));
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::readOnlyFileOfAnotherUserIsLeftAlone()
{
    // The folder lets anyone write; only the file's own permission forbids the change. The
    // superuser, whom permissions do not bind, tries it as an ordinary user.
    QTemporaryDir dir;
    const QByteArray bytes = record("09:00", "b");
    writeBytes(dir.path(), ItemName, bytes);
    const QByteArray path = QFile::encodeName(dir.path() + '/' + ItemName);
    // A rename needs permission for the folder only, so here it would succeed on a file the user
    // may not write. The file's own mode therefore has to be checked separately.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    QCOMPARE(::chmod(path.constData(), 0444), 0);
    struct stat before {};
    QCOMPARE(::stat(path.constData(), &before), 0);

    // Gives a plain bool, because in the forked child a failed check could not reach the test's
    // report; the child passes the answer on as its exit status.
    const auto tryChanges = [&] {
        const ItemFileResult results[] = {AppendItem(dir.path(), ItemName, "10:00", "c"),
                                          RemoveItem(dir.path(), ItemName, "09:00", "b"),
                                          ReplaceItem(dir.path(), ItemName, "09:00", "b", "10:00", "c")};
        return std::all_of(std::begin(results), std::end(results),
                           [](const ItemFileResult &result) { return !result && result.error() == EACCES; });
    };
    if (::geteuid() == 0) {
        // The child gives up its rights for good, so the test itself stays superuser. The group
        // goes first, as an ordinary user may no longer change it, and _exit() keeps the child
        // from running the destructor that deletes the folder.
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(::setgid(65534) == 0 && ::setuid(65534) == 0 && tryChanges() ? 0 : 1);
        int status = -1;
        // A signal may interrupt the wait; only then is it tried again.
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
    } else {
        QVERIFY(tryChanges());
    }

    QCOMPARE(readBytes(dir.path(), ItemName), bytes);
    struct stat after {};
    QCOMPARE(::stat(path.constData(), &after), 0);
    // The same inode shows that the file was not replaced by a copy with equal bytes.
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_mode, before.st_mode);
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::rewriteRefusesHugeFile()
{
    QTemporaryDir dir;
    QByteArray bytes = record("09:30", "a");
    // The record's 13 bytes come on top of MaxFileBytes, so the file is just over the limit. Its
    // item is easy to find, but a rewrite from only the part that was read would lose the rest.
    bytes += QByteArray(ItemFileFormat::MaxFileBytes, '\n');
    writeBytes(dir.path(), ItemName, bytes);

    QVERIFY(!RemoveItem(dir.path(), ItemName, "09:30", "a"));
    QCOMPARE(readBytes(dir.path(), ItemName), bytes);
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::failedRewriteLosesNothing_data()
{
    QTest::addColumn<FailingLayer::Step>("step");
    QTest::addColumn<bool>("leftoverStays"); // the step fails before the leftover is removed

    // The rows follow the order of the steps. The first three fail while the leftover is still in
    // place; from the fourth on it has been removed, and a Temp.pdt made since has to be cleared
    // away as well.
    QTest::newRow("item file cannot be opened") << FailingLayer::OpenItem << true;
    QTest::newRow("item file cannot be read") << FailingLayer::ReadItem << true;
    QTest::newRow("leftover temp cannot be removed") << FailingLayer::UnlinkTemp << true;
    QTest::newRow("temp cannot be created") << FailingLayer::OpenTemp << false;
    QTest::newRow("disk full while writing") << FailingLayer::ShortWrite << false;
    QTest::newRow("flush fails") << FailingLayer::Fsync << false;
    QTest::newRow("close fails") << FailingLayer::Close << false;
    QTest::newRow("rename refused") << FailingLayer::Rename << false;
}

void tst_ItemFile::failedRewriteLosesNothing()
{
    QFETCH(FailingLayer::Step, step);
    QFETCH(bool, leftoverStays);

    QTemporaryDir dir;
    const QByteArray before = record("08:00", "a") + record("09:00", "b") + record("10:00", "c");
    const QByteArray leftover = record("07:00", "old");
    writeBytes(dir.path(), ItemName, before);
    writeBytes(dir.path(), TempFileName, leftover);

    // Put in place only after the files have been prepared and kept for both changes, so the
    // second meets the same failure with the first one's clean-up behind it.
    FailingLayer layer(step);
    FileLayer::Scope scope(layer);
    QVERIFY(!RemoveItem(dir.path(), ItemName, "09:00", "b"));
    QVERIFY(!ReplaceItem(dir.path(), ItemName, "09:00", "b", "11:00", "d"));

    QCOMPARE(readBytes(dir.path(), ItemName), before);
    // A leftover that stays must be untouched, not half removed or rewritten.
    QCOMPARE(readBytes(dir.path(), TempFileName), leftoverStays ? leftover : QByteArray("<missing>"));
}

void tst_ItemFile::failedAppendIsTakenBack_data()
{
    QTest::addColumn<FailingLayer::Step>("step");

    QTest::newRow("file cannot be opened") << FailingLayer::OpenItem;
    // AppendItem() reads the old file too, so a read error has to stop it before anything is
    // changed.
    QTest::newRow("last byte cannot be read") << FailingLayer::ReadItem;
    QTest::newRow("disk full while writing") << FailingLayer::ShortWrite;
    QTest::newRow("flush fails") << FailingLayer::Fsync;
}

void tst_ItemFile::failedAppendIsTakenBack()
{
    QFETCH(FailingLayer::Step, step);

    QTemporaryDir dir;
    const QByteArray before = record("08:00", "a");
    writeBytes(dir.path(), ItemName, before);

    FailingLayer layer(step);
    FileLayer::Scope scope(layer);
    // The new record is 43 bytes and the whole file 56. Half of either, 21 or 28 bytes, already
    // holds part of the new record, so a failed write that was not taken back would show.
    QVERIFY(!AppendItem(dir.path(), ItemName, "09:00", "a longer message than the first"));
    QCOMPARE(readBytes(dir.path(), ItemName), before);
}

void tst_ItemFile::readOnlyDirectoryLosesNothing()
{
    if (::geteuid() == 0)
        QSKIP("permissions do not bind the superuser; the failing layer covers this case");

    QTemporaryDir dir;
    const QByteArray before = record("08:00", "a") + record("09:00", "b");
    writeBytes(dir.path(), ItemName, before);
    // The folder can be listed and entered but nothing in it created, renamed or removed.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);

    // No lock file can be made there either: each call fails with the folder's own reason.
    const ItemFileResult results[] = {RemoveItem(dir.path(), ItemName, "09:00", "b"),
                                      ReplaceItem(dir.path(), ItemName, "09:00", "b", "10:00", "c"),
                                      AppendItem(dir.path(), "Day_5.pdt", "10:00", "c")};
    // Put back before the checks, as a failed one would leave the test at once and the temporary
    // folder could not be emptied.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    for (const ItemFileResult &result : results)
        QCOMPARE(result.reason(), qt_error_string(EACCES));

    QCOMPARE(readBytes(dir.path(), ItemName), before);
    QVERIFY(!exists(dir.path(), TempFileName));
    QVERIFY(!exists(dir.path(), "Day_5.pdt"));
}

void tst_ItemFile::secondWriterAtTheWorstMoment_data()
{
    QTest::addColumn<SecondWriterLayer::Moment>("moment");
    QTest::addColumn<bool>("pauseSecond");

    QTest::newRow("second writer done before the first makes Temp.pdt") << SecondWriterLayer::OpenTemp << false;
    QTest::newRow("second writer done while the first writes Temp.pdt") << SecondWriterLayer::WriteTemp << false;
    // The lock keeps the second writer from making its Temp.pdt until the first has let go. Its
    // pause therefore falls after the first writer's rename, and the test may read the item file
    // next to a half-written Temp.pdt.
    QTest::newRow("second writer half way through its Temp.pdt at the first's rename")
        << SecondWriterLayer::Rename << true;
}

// Two writers add to one file at once: each call that reports success has its record in the
// file, a reader never meets half a file, and Temp.pdt is gone when both are done.
void tst_ItemFile::secondWriterAtTheWorstMoment()
{
    QFETCH(SecondWriterLayer::Moment, moment);
    QFETCH(bool, pauseSecond);

    QTemporaryDir dir;
    const QString path = dir.path();
    const Item old{"08:00", "old"};
    const Item first{"09:00", "first writer"};
    const Item second{"10:00", "second writer"};
    writeBytes(path, ItemName, record("08:00", "old"));

    // The lambda holds references to path and second. Both are declared before the layer and so
    // outlive it, and with it the thread.
    SecondWriterLayer layer(moment, pauseSecond,
                            [&] { return AppendItem(path, ItemName, second.Time, second.Message); });
    QVERIFY(AppendItem(path, ItemName, first.Time, first.Message));
    // The second writer may have finished since.
    QCOMPARE(ReadItems(path, ItemName).mid(0, 2), (QList<Item>{old, first}));
    // Lets the second writer go on if it is paused, and waits for it, so the checks that follow
    // see the final state.
    QVERIFY(layer.secondResult());
    QCOMPARE(ReadItems(path, ItemName), (QList<Item>{old, first, second}));
    QVERIFY(!exists(path, TempFileName));
}

void tst_ItemFile::twoProcessesAppendingLoseNothing()
{
    constexpr int Rounds = 100;
    QTemporaryDir dir;
    const QString path = dir.path();
    // Set up before the fork, so that both processes have it. With the ordinary lock a change
    // could be refused while the other process holds the folder, and the counts would not come to
    // 100.
    PatientLayer layer;
    FileLayer::Scope scope(layer);
    const auto appendAll = [&](const QString &writer) {
        // Counts the appends that report success, to be held against the records really found.
        int stored = 0;
        for (int i = 0; i < Rounds; ++i)
            stored += bool(AppendItem(path, ItemName, "12:00", writer + QString::number(i)));
        return stored;
    };

    // The child works in the same folder with its own copy of the layer. It leaves by _exit(), or
    // its copy of the QTemporaryDir would delete the folder under the parent.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(appendAll("child ") == Rounds ? 0 : 1);
    QCOMPARE(appendAll("parent "), Rounds);
    int status = -1;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);

    // Each writer's records, all of them, in the order it added them.
    QStringList parent;
    QStringList other;
    // How the two writers' records are interleaved depends on timing, so they are sorted out by
    // prefix and only the order within each writer is compared.
    for (const Item &item : ReadItems(path, ItemName))
        (item.Message.startsWith("parent ") ? parent : other).append(item.Message);
    QStringList expectedParent;
    QStringList expectedChild;
    for (int i = 0; i < Rounds; ++i) {
        expectedParent.append("parent " + QString::number(i));
        expectedChild.append("child " + QString::number(i));
    }
    QCOMPARE(parent, expectedParent);
    QCOMPARE(other, expectedChild);
    QVERIFY(!exists(path, TempFileName));
}

void tst_ItemFile::busyFolderChangesNothing()
{
    QTemporaryDir dir;
    const QByteArray before = record("08:00", "a");
    writeBytes(dir.path(), ItemName, before);

    // Held by the test itself: the lock also shuts out a second holder in the same process, so no
    // other process is needed.
    const DataFolderLock otherWriter(dir.path());
    // Without the lock the append would simply succeed and the test would prove nothing.
    QVERIFY(otherWriter.isHeld());
    const ItemFileResult result = AppendItem(dir.path(), ItemName, "09:00", "b");
    QVERIFY(!result);
    // The reason has its own text rather than the system's, since no file operation has gone
    // wrong.
    QCOMPARE(result.reason(), QStringLiteral("Another program is changing the item files; try again in a moment"));
    QCOMPARE(readBytes(dir.path(), ItemName), before);
    QVERIFY(!exists(dir.path(), TempFileName));
}

void tst_ItemFile::appendNewItems_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QStringList>("additions"); // time, message, ...
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<int>("added");
    QTest::addColumn<int>("present");
    QTest::addColumn<int>("error");

    QTest::newRow("new file") << QByteArray("<missing>") << QStringList{"09:00", "a", "10:00", "b"}
        << record("09:00", "a") + record("10:00", "b") << 2 << 0 << 0;
    // The same clock time written otherwise; the same message in another case is another item.
    QTest::newRow("held already") << record("9:00", "a") << QStringList{"09:00", "a", "09:00", "A"}
        << record("9:00", "a") + record("09:00", "A") << 1 << 1 << 0;
    // The second copy is compared with the first, which has only just been added: 1 added, 1
    // present.
    QTest::newRow("repeated among the additions") << QByteArray() << QStringList{"09:00", "a", "09:00", "a"}
        << record("09:00", "a") << 1 << 1 << 0;
    // The missing line end shows that the file was left alone; an append would have completed the
    // last line first, as in appendAddsAtEnd().
    QTest::newRow("all held: the file is not rewritten") << QByteArray("\"09:00\",\"a\"")
        << QStringList{"09:00", "a"} << QByteArray("\"09:00\",\"a\"") << 0 << 1 << 0;
    // With MaxItemsPerFile records, one more would lie beyond the point where the reader stops and
    // never be seen. The addition is refused with EFBIG, and both counts stay 0.
    QByteArray full;
    for (int i = 0; i < ItemFileFormat::MaxItemsPerFile; ++i)
        full += record("08:00", QByteArray::number(i));
    QTest::newRow("a file the reader would not read to its end") << full << QStringList{"09:00", "a"}
        << full << 0 << 0 << EFBIG;
}

void tst_ItemFile::appendNewItems()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, additions);
    QFETCH(QByteArray, after);
    QFETCH(int, added);
    QFETCH(int, present);
    QFETCH(int, error);

    QTemporaryDir dir;
    if (before != "<missing>")
        writeBytes(dir.path(), ItemName, before);
    ItemFileAddition addition{ItemName, {}};
    // Takes the list in pairs; with two pairs i is 0 and then 2.
    for (qsizetype i = 0; i + 1 < additions.size(); i += 2)
        addition.items.append({additions[i], additions[i + 1]});
    const QList<ItemFileAdded> results = AppendNewItems(dir.path(), {addition});
    // One result for each file asked for, with its own error and counts.
    QCOMPARE(results.size(), 1);
    QCOMPARE(results[0].result.error(), error);
    QCOMPARE(results[0].added, added);
    QCOMPARE(results[0].present, present);
    QCOMPARE(readBytes(dir.path(), ItemName), after);
    QVERIFY(!exists(dir.path(), TempFileName));
}

// A file that held records is flushed before it is replaced, as by every rewrite; new files wait
// for one flush of the whole file system at the end.
void tst_ItemFile::appendNewItemsFlushesReplacedFilesEach()
{
    QTemporaryDir dir;
    writeBytes(dir.path(), ItemName, record("08:00", "a"));
    RecordingLayer layer;
    FileLayer::Scope scope(layer);
    const QList<ItemFileAdded> results = AppendNewItems(
        dir.path(), {{QStringLiteral("Day_1.pdt"), {{"09:00", "b"}}}, {ItemName, {{"09:00", "b"}}}});
    QVERIFY(results[0].result && results[1].result);

    // indexOf() gives -1 for a call that was not made, which the check below refuses together with
    // a rename that comes first of all.
    const qsizetype newRename = layer.calls.indexOf("rename Temp.pdt Day_1.pdt");
    const qsizetype replaceRename = layer.calls.indexOf("rename Temp.pdt " + ItemName);
    QVERIFY(newRename > 0 && replaceRename > newRename);
    // Up to the new file's rename, its Temp.pdt must not have been flushed; that is left to syncfs
    // at the end.
    QVERIFY(!layer.calls.mid(0, newRename).contains("fsync Temp.pdt"));
    // The two entries right before the rename: the contents are on the disk and the file is closed
    // before it takes the old one's place.
    QCOMPARE(layer.calls.mid(replaceRename - 2, 2), (QStringList{"fsync Temp.pdt", "close Temp.pdt"}));
    // mid() without a length runs to the end, so nothing more may follow. syncfs covers the new
    // files through the folder's descriptor, and the lock is let go last, when the flushing is
    // done.
    QCOMPARE(layer.calls.mid(replaceRename + 1),
             (QStringList{"open .", "fsync .", "close .", "open .", "syncfs .", "close .", "close Items.lock"}));
}

void tst_ItemFile::folderFlushedAfterTheRename_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("change");

    QTest::newRow("append") << record("08:00", "a") << "append";
    // Making a new file goes through Temp.pdt and a rename as well, so the same order is expected.
    QTest::newRow("append making the file") << QByteArray("<missing>") << "append";
    QTest::newRow("remove") << record("08:00", "a") << "remove";
    QTest::newRow("replace") << record("08:00", "a") << "replace";
}

void tst_ItemFile::folderFlushedAfterTheRename()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, change);

    QTemporaryDir dir;
    if (before != "<missing>")
        writeBytes(dir.path(), ItemName, before);
    RecordingLayer layer;
    FileLayer::Scope scope(layer);
    const ItemFileResult result = change == "append" ? AppendItem(dir.path(), ItemName, "09:00", "b")
                                  : change == "remove" ? RemoveItem(dir.path(), ItemName, "08:00", "a")
                                                       : ReplaceItem(dir.path(), ItemName, "08:00", "a", "09:00", "b");
    QVERIFY(result);

    const qsizetype rename = layer.calls.indexOf("rename Temp.pdt " + ItemName);
    QVERIFY(rename > 0);
    // Were the rename to reach the disk before the contents, a crash could leave the item file's
    // name on an empty or partial file.
    QCOMPARE(layer.calls.mid(rename - 2, 2), (QStringList{"fsync Temp.pdt", "close Temp.pdt"}));
    // The rename is a change to the folder, so flushing the file alone would not make it last.
    QCOMPARE(layer.calls.mid(rename + 1, 3), (QStringList{"open .", "fsync .", "close ."}));
}

void tst_ItemFile::failedFolderFlushIsToldNotFailed()
{
    QTemporaryDir dir;
    // Only the folder's flush fails, after the rename has been made.
    RecordingLayer layer(EIO);
    FileLayer::Scope scope(layer);
    // Has to be announced before the call. The test also fails if the warning does not come or
    // reads differently, so the message itself is checked here.
    QTest::ignoreMessage(QtWarningMsg, qPrintable("The data folder " + dir.path()
                                                  + " could not be flushed to the disk: " + qt_error_string(EIO)));
    // The record is in place by then. A caller told that the append failed might repeat it and
    // store the item twice.
    QVERIFY(AppendItem(dir.path(), ItemName, "09:00", "b"));
    QCOMPARE(readBytes(dir.path(), ItemName), record("09:00", "b"));
}

VANTLE_TEST_MAIN(tst_ItemFile)
#include "tst_itemfile.moc"

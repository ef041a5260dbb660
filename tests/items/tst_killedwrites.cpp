#include "filelayer.h"
#include "itemfile.h"
#include "itemfileformat.h"
#include "testsupport.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

// The program may be killed at any moment (log-out, power button, OOM killer). Each case runs a
// change of an item file in a child process that dies by SIGKILL part way through; afterwards
// the file must hold the whole old content or the whole new one.

namespace {

const QString ItemName = QStringLiteral("Mondays.pdt");
const QByteArray Absent = QByteArrayLiteral("<absent>");

QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return '"' + time + "\",\"" + message + "\"\r\n";
}

QByteArray fileBytes(const QString &dir)
{
    QFile file(dir + '/' + ItemName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : Absent;
}

void setFile(const QString &dir, const QByteArray &bytes)
{
    QFile::remove(dir + '/' + ItemName);
    QFile::remove(dir + '/' + TempFileName);
    if (bytes == Absent)
        return;
    QFile file(dir + '/' + ItemName);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The real file system, numbering every call. The process kills itself just before call number
// killAt. Writes go at most a few bytes at a time, as the kernel may do, so that a kill can
// also fall between the pieces of one record.
class KillingLayer : public FileLayer
{
public:
    static constexpr size_t PieceBytes = 5;

    explicit KillingLayer(int killAt)
        : m_killAt(killAt)
    {
    }

    int calls() const { return m_calls; }

    int open(const char *path, int flags, mode_t mode) override
    {
        step();
        return FileLayer::open(path, flags, mode);
    }
    ssize_t pread(int fd, void *buffer, size_t count, off_t offset) override
    {
        step();
        return FileLayer::pread(fd, buffer, count, offset);
    }
    ssize_t write(int fd, const void *buffer, size_t count) override
    {
        step();
        return FileLayer::write(fd, buffer, std::min(count, PieceBytes));
    }
    int fstat(int fd, struct stat *status) override
    {
        step();
        return FileLayer::fstat(fd, status);
    }
    int ftruncate(int fd, off_t length) override
    {
        step();
        return FileLayer::ftruncate(fd, length);
    }
    int fsync(int fd) override
    {
        step();
        return FileLayer::fsync(fd);
    }
    int close(int fd) override
    {
        step();
        return FileLayer::close(fd);
    }
    int rename(const char *from, const char *to) override
    {
        step();
        return FileLayer::rename(from, to);
    }
    int unlink(const char *path) override
    {
        step();
        return FileLayer::unlink(path);
    }

private:
    void step()
    {
        if (m_calls++ == m_killAt)
            ::raise(SIGKILL);
    }

    int m_killAt;
    int m_calls = 0;
};

using Change = std::function<ItemFileResult()>;

// Runs change in a child process; the child's exit status, or -signal when a signal ended it.
int runInChild(const Change &change, int killAt)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        KillingLayer layer(killAt);
        FileLayer::Scope scope(layer);
        ::_exit(change() ? 0 : 1);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) ? -WTERMSIG(status) : WEXITSTATUS(status);
}

} // namespace

class tst_KilledWrites : public QObject
{
    Q_OBJECT

private slots:
    void killedAtEveryCall_data();
    void killedAtEveryCall();
    void killedAtRandomMoments();
};

void tst_KilledWrites::killedAtEveryCall_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("change"); // append, remove or replace

    const QByteArray items = record("08:00", "Breakfast") + record("09:00", "Stand-up, room 2")
                             + record("10:00", "Coffee");
    QTest::newRow("append") << items << "append";
    QTest::newRow("append to a missing file") << Absent << "append";
    QTest::newRow("append after a last line without line end")
        << QByteArray("\"08:00\",\"Breakfast\"") << "append";
    QTest::newRow("remove") << items << "remove";
    QTest::newRow("replace") << items << "replace";
}

void tst_KilledWrites::killedAtEveryCall()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, change);

    QTemporaryDir dir;
    const QString path = dir.path();
    const Change run = [&] {
        if (change == "append")
            return AppendItem(path, ItemName, "11:30", "Lunch with Ana");
        if (change == "remove")
            return RemoveItem(path, ItemName, "09:00", "Stand-up, room 2");
        return ReplaceItem(path, ItemName, "09:00", "Stand-up, room 2", "09:15", "Stand-up, room 3");
    };

    // Once through without a kill: the new content, and how many calls it takes.
    setFile(path, before);
    KillingLayer counter(-1);
    {
        FileLayer::Scope scope(counter);
        QVERIFY(run());
    }
    const QByteArray after = fileBytes(path);
    QVERIFY(after != before);
    QVERIFY(counter.calls() > 3);

    for (int killAt = 0; killAt <= counter.calls(); ++killAt) {
        setFile(path, before);
        const int status = runInChild(run, killAt);
        QCOMPARE(status, killAt < counter.calls() ? -SIGKILL : 0);
        const QByteArray now = fileBytes(path);
        if (now != before && now != after) {
            qWarning("killed before call %d of %d", killAt, counter.calls());
            QCOMPARE(now, after);
        }
        // Whatever the kill left behind, the next change works on what the file holds.
        const QList<Item> items = ReadItems(path, ItemName);
        QVERIFY(AppendItem(path, ItemName, "23:00", "Bed"));
        const Item bed{"23:00", "Bed"};
        QCOMPARE(ReadItems(path, ItemName), items + QList<Item>{bed});
    }
}

void tst_KilledWrites::killedAtRandomMoments()
{
    // The real file system and no help from the layer: a child cycles one item through
    // append, replace and remove until it is killed after a random delay. The message is large,
    // so that a write spans several pages and a kill can land inside it.
    QTemporaryDir dir;
    const QString path = dir.path();
    const QByteArray base = record("08:00", "Breakfast") + record("10:00", "Coffee");
    const QString message = QString(100 * 1024, QLatin1Char('m'));
    const QByteArray withNew = base + record("12:00", message.toUtf8());
    const QByteArray withReplaced = base + record("13:00", message.toUtf8());
    QVERIFY(withNew.size() < ItemFileFormat::MaxLineBytes + base.size());

    QRandomGenerator random(20010305);
    for (int round = 0; round < 60; ++round) {
        setFile(path, base);
        const pid_t pid = ::fork();
        if (pid == 0) {
            for (;;) {
                AppendItem(path, ItemName, "12:00", message);
                ReplaceItem(path, ItemName, "12:00", message, "13:00", message);
                RemoveItem(path, ItemName, "13:00", message);
            }
        }
        const unsigned delay = random.bounded(200u, 20000u);
        ::usleep(delay);
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        const QByteArray now = fileBytes(path);
        if (now != base && now != withNew && now != withReplaced) {
            qWarning("round %d, killed after %u us: the file holds %lld bytes", round, delay,
                     qlonglong(now.size()));
            QFAIL("the item file holds neither the old nor the new content");
        }
    }
}

VANTLE_TEST_MAIN(tst_KilledWrites)
#include "tst_killedwrites.moc"

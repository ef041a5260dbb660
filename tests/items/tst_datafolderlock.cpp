/*
 * Checks the three outcomes of DataFolderLock on temporary folders: lock held, lock refused, and
 * change let through without a lock. The object's truth value says whether the change may go on
 * and isHeld() whether a lock is really there, so the two differ only in the third outcome.
 * Contention is tried within one process and across a fork. For the third outcome, FileLayer
 * subclasses set through FileLayer::Scope make system calls fail with chosen errno values.
 */
#include "datafolderlock.h"
#include "filelayer.h"
#include "testsupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <memory>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;

// Lets addColumn and QFETCH carry the pointer as a column of a test table.
Q_DECLARE_METATYPE(std::shared_ptr<FileLayer>)

namespace {

// A file that cannot be opened yields a marker text, so an absent file is told apart from an empty
// one.
QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A folder on a read-only file system, as the layer below the lock sees it.
class ReadOnlyLayer : public FileLayer
{
public:
    int open(const char *path, int flags, mode_t mode) override
    {
        // The access mode is a value under a mask, not a flag of its own, so it is compared after
        // masking. O_CREAT is refused as well, since it could make a file even in a read-only
        // open.
        if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT)) {
            errno = EROFS;
            return -1;
        }
        return FileLayer::open(path, flags, mode);
    }
    int access(const char *path, int mode) override
    {
        if (mode & W_OK) {
            errno = EROFS;
            return -1;
        }
        return FileLayer::access(path, mode);
    }
};

// A network file system whose server keeps no locks.
class NoLocksLayer : public FileLayer
{
public:
    int flock(int, int) override
    {
        // Only flock fails here; opening the lock file still works as usual.
        errno = ENOLCK;
        return -1;
    }
};

} // namespace

class tst_DataFolderLock : public QObject
{
    Q_OBJECT

private slots:
    void oneHolderAtATime();
    void letGoWhenItsProcessIsKilled();
    void linkAtItsNameIsNeverFollowed_data();
    void linkAtItsNameIsNeverFollowed();
    void noLockToTakeLetsTheChangeGoOn_data();
    void noLockToTakeLetsTheChangeGoOn();
};

void tst_DataFolderLock::oneHolderAtATime()
{
    QTemporaryDir dir;
    {
        // The inner block ends the lives of first and second, so that third finds the folder free
        // without waiting.
        const DataFolderLock first(dir.path());
        QVERIFY(first);
        QVERIFY(first.isHeld());

        // The wait is bounded, and the refusal says why.
        const DataFolderLock second(dir.path(), 50ms);
        QVERIFY(!second);
        QVERIFY(!second.isHeld());
        QCOMPARE(second.result().error(), EWOULDBLOCK);
        QCOMPARE(second.result().reason(),
                 QStringLiteral("Another program is changing the item files; try again in a moment"));
    }
    const DataFolderLock third(dir.path(), 0ms);
    QVERIFY(third.isHeld());
    QVERIFY(QFile::exists(dir.path() + '/' + ItemsLockFileName));
}

void tst_DataFolderLock::letGoWhenItsProcessIsKilled()
{
    QTemporaryDir dir;
    int ready[2];
    QCOMPARE(::pipe(ready), 0);
    const pid_t child = ::fork();
    // The child sleeps with the lock held until it is killed, so no destructor of its own can let
    // go.
    if (child == 0) {
        const DataFolderLock lock(dir.path(), 0ms);
        const char held = lock.isHeld() ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    // The read waits until the child has tried the lock. As the parent's write end is closed, a
    // child that dies early gives end of file, and the test fails instead of hanging.
    QCOMPARE(::read(ready[0], &held, 1), ssize_t(1));
    ::close(ready[0]);
    QCOMPARE(held, 'y');
    QVERIFY(!DataFolderLock(dir.path(), 0ms));

    ::kill(child, SIGKILL);
    int status = 0;
    // Reaping the child makes sure it is gone before the lock is tried with no wait; a signal may
    // interrupt the call, hence the retry on EINTR.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    QVERIFY(DataFolderLock(dir.path(), 0ms).isHeld());
}

void tst_DataFolderLock::linkAtItsNameIsNeverFollowed_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("link to a file elsewhere") << true;
    QTest::newRow("link to nothing yet") << false;
}

void tst_DataFolderLock::linkAtItsNameIsNeverFollowed()
{
    QFETCH(bool, targetExists);

    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString target = elsewhere.path() + "/victim";
    if (targetExists) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("kept");
    }
    // In the second row the link dangles, and an open that followed it with O_CREAT would create
    // the target.
    QVERIFY(QFile::link(target, dir.path() + '/' + ItemsLockFileName));

    const DataFolderLock lock(dir.path(), 0ms);
    QVERIFY(!lock);
    QCOMPARE(lock.result().reason(), QStringLiteral("Items.lock: Is a symbolic link"));
    QCOMPARE(readBytes(target), targetExists ? QByteArray("kept") : QByteArray("<missing>"));
}

// A folder that takes no files lets the change fail on its own at Temp.pdt, with its usual
// reason; a file system that keeps no locks lets it go on unlocked.
void tst_DataFolderLock::noLockToTakeLetsTheChangeGoOn_data()
{
    QTest::addColumn<std::shared_ptr<FileLayer>>("layer");
    QTest::newRow("read-only folder") << std::shared_ptr<FileLayer>(new ReadOnlyLayer);
    QTest::newRow("file system without locks") << std::shared_ptr<FileLayer>(new NoLocksLayer);
}

void tst_DataFolderLock::noLockToTakeLetsTheChangeGoOn()
{
    QFETCH(std::shared_ptr<FileLayer>, layer);
    QTemporaryDir dir;
    // Declared before the lock, so the layer stays in place until the lock has been destroyed.
    FileLayer::Scope scope(*layer);
    const DataFolderLock lock(dir.path(), 0ms);
    QVERIFY(lock);
    QVERIFY(!lock.isHeld());
}

VANTLE_TEST_MAIN(tst_DataFolderLock)
#include "tst_datafolderlock.moc"

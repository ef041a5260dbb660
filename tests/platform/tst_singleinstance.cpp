#include "singleinstance.h"
#include "testsupport.h"

#include <QFile>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A later start, as another process makes it: in a thread of its own, so that this thread's
// event loop is free to answer for the running copy.
class LaterStart
{
public:
    LaterStart(const QString &folder, const QString &key, std::chrono::milliseconds patience = 10s)
    {
        m_thread.reset(QThread::create([=, this] {
            SingleInstance instance(folder, key);
            outcome = instance.start(patience);
            error = instance.errorString();
        }));
        m_thread->start();
    }
    ~LaterStart() { m_thread->wait(); }
    bool finished() const { return m_thread->isFinished(); }

    std::atomic<SingleInstance::Outcome> outcome{SingleInstance::Outcome::Running};
    QString error;

private:
    std::unique_ptr<QThread> m_thread;
};

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void keyPerUserAndFolder();
    void secondStartHandsOver();
    void simultaneousStarts();
    void leftoversOfADeadCopy();
    void silentHolderFails();
    void strangeRequestIgnored();
    void lockReleasedOnEnd();
    void runsWithoutItsSocket();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_key = QStringLiteral("qx-vantle-test");
};

void tst_SingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_SingleInstance::keyPerUserAndFolder()
{
    const QString a = SingleInstance::keyFor("/home/a/.local/share/qx-vantle");
    QCOMPARE(SingleInstance::keyFor("/home/a/.local/share/qx-vantle"), a);
    QVERIFY(SingleInstance::keyFor("/home/a/other") != a);
    QVERIFY(a.startsWith(QStringLiteral("qx-vantle-%1-").arg(::getuid())));
    // Safe as a file name whatever the folder's name holds, and short enough for a socket path.
    const QString odd = SingleInstance::keyFor("/x/../a b/\n$(rm)/" + QString(500, u'v'));
    QVERIFY(odd.size() < 60);
    QVERIFY(QRegularExpression("^[a-z0-9-]+$").match(odd).hasMatch());
}

void tst_SingleInstance::secondStartHandsOver()
{
    SingleInstance first(m_dir->path(), m_key);
    QSignalSpy opened(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);

    for (int n = 1; n <= 2; ++n) {
        LaterStart later(m_dir->path(), m_key);
        QTRY_VERIFY(later.finished());
        QCOMPARE(later.outcome.load(), SingleInstance::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), n);
    }
}

// Several starts at once: exactly one runs, every other one hands over to it.
void tst_SingleInstance::simultaneousStarts()
{
    constexpr int Starts = 4;
    std::atomic<int> running = 0;
    std::atomic<int> handedOver = 0;
    std::atomic<bool> done = false;
    std::vector<std::unique_ptr<QThread>> threads;
    for (int i = 0; i < Starts; ++i) {
        threads.emplace_back(QThread::create([&, this] {
            SingleInstance instance(m_dir->path(), m_key);
            switch (instance.start()) {
            case SingleInstance::Outcome::Running: {
                ++running;
                // Serve the others until they are through.
                QEventLoop loop;
                QTimer poll;
                QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
                    if (done)
                        loop.quit();
                });
                poll.start(10);
                loop.exec();
                break;
            }
            case SingleInstance::Outcome::HandedOver:
                ++handedOver;
                break;
            case SingleInstance::Outcome::Failed:
                break;
            }
        }));
    }
    for (auto &thread : threads)
        thread->start();
    QTRY_COMPARE_WITH_TIMEOUT(running + handedOver, Starts, 15000);
    done = true;
    for (auto &thread : threads)
        QVERIFY(thread->wait(5000));
    QCOMPARE(running.load(), 1);
}

// A copy that was killed leaves its lock and socket file behind; the next start runs.
void tst_SingleInstance::leftoversOfADeadCopy()
{
    QProcess dead;
    dead.start("true");
    QVERIFY(dead.waitForStarted());
    const qint64 deadPid = dead.processId();
    QVERIFY(dead.waitForFinished());
    QFile lock(m_dir->filePath(m_key + ".lock"));
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nqx-vantle\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(m_dir->filePath(m_key + ".socket"));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    SingleInstance next(m_dir->path(), m_key);
    QCOMPARE(next.start(), SingleInstance::Outcome::Running);
    LaterStart later(m_dir->path(), m_key);
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.outcome.load(), SingleInstance::Outcome::HandedOver);
}

// A holder that never answers is not waited for without end, and no second copy runs.
void tst_SingleInstance::silentHolderFails()
{
    QLockFile held(m_dir->filePath(m_key + ".lock"));
    QVERIFY(held.tryLock(0));
    QLocalServer deaf;
    QVERIFY(deaf.listen(m_dir->filePath(m_key + ".socket")));

    SingleInstance later(m_dir->path(), m_key);
    QCOMPARE(later.start(300ms), SingleInstance::Outcome::Failed);
    QVERIFY2(later.errorString().contains("does not answer"), qPrintable(later.errorString()));
}

void tst_SingleInstance::strangeRequestIgnored()
{
    SingleInstance first(m_dir->path(), m_key);
    QSignalSpy opened(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);

    for (const QByteArray &request : {QByteArray("quit\n"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(m_dir->filePath(m_key + ".socket"));
        QVERIFY(socket.waitForConnected(1000));
        socket.write(request);
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QVERIFY(socket.readAll().isEmpty());
    }
    QCOMPARE(opened.size(), 0);
}

void tst_SingleInstance::lockReleasedOnEnd()
{
    {
        SingleInstance first(m_dir->path(), m_key);
        QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    }
    SingleInstance next(m_dir->path(), m_key);
    QCOMPARE(next.start(300ms), SingleInstance::Outcome::Running);
}

// A socket path the system refuses (too long for a local socket): the copy runs and still keeps
// others from running.
void tst_SingleInstance::runsWithoutItsSocket()
{
    const QString key = m_key + QString(120, u'k');
    SingleInstance first(m_dir->path(), key);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    QVERIFY(!first.errorString().isEmpty());
    SingleInstance later(m_dir->path(), key);
    QCOMPARE(later.start(300ms), SingleInstance::Outcome::Failed);
}

VANTLE_TEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"

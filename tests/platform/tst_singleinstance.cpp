#include "singleinstance.h"
#include "testsupport.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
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
#include <sys/un.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A later start, as another process makes it: in a thread of its own, so that this thread's
// event loop is free to answer for the running copy.
class LaterStart
{
public:
    LaterStart(const QString &dataFolder, const QString &runtimeFolder, std::chrono::milliseconds patience = 10s)
    {
        m_thread.reset(QThread::create([=, this] {
            SingleInstance instance(dataFolder, runtimeFolder);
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

// Everything a request to a running copy leaves waiting in its server, once taken in.
QList<QLocalSocket *> takeConnections(QLocalServer &server)
{
    QList<QLocalSocket *> sockets;
    do {
        while (QLocalSocket *socket = server.nextPendingConnection())
            sockets << socket;
    } while (server.waitForNewConnection(0));
    return sockets;
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void keyPerUserAndFolder();
    void secondStartHandsOver();
    void runtimeFolders_data();
    void runtimeFolders();
    void longDataFolder_data();
    void longDataFolder();
    void dataFolderSocketThatJustFits();
    void simultaneousStarts();
    void leftoversOfADeadCopy();
    void heldLockRespected_data();
    void heldLockRespected();
    void busyHolderAskedOnce();
    void holderEndingWhileAsked();
    void requestsThatWaitedOpenOnce();
    void releasedCopyStopsAnswering();
    void strangeRequestIgnored();
    void lockReleasedOnEnd();

private:
    // A runtime folder by its name in the tables: "none" is no folder at all, "unusable" one
    // that cannot hold anything (below a plain file), any other name a private folder.
    QString runtimeFolder(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
};

void tst_SingleInstance::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_data = m_dir->filePath("data");
    QVERIFY(QDir().mkpath(m_data));
}

QString tst_SingleInstance::runtimeFolder(const QString &name)
{
    if (name == "none")
        return {};
    if (name == "unusable") {
        QFile plain(m_dir->filePath("plain"));
        if (!plain.exists() && plain.open(QIODevice::WriteOnly))
            plain.close();
        return plain.fileName() + "/runtime";
    }
    const QString folder = m_dir->filePath("runtime-" + name);
    QDir().mkpath(folder);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return folder;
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
    const QString runtime = runtimeFolder("a");
    SingleInstance first(m_data, runtime);
    QSignalSpy opened(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    QVERIFY2(first.errorString().isEmpty(), qPrintable(first.errorString()));
    // Nobody else may ask this copy anything.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                        | QFile::WriteOther | QFile::ExeOther;
    QCOMPARE(QFileInfo(first.serverPath()).permissions() & others, QFile::Permissions());

    for (int n = 1; n <= 2; ++n) {
        LaterStart later(m_data, runtime);
        QTRY_VERIFY(later.finished());
        QCOMPARE(later.outcome.load(), SingleInstance::Outcome::HandedOver);
        QTRY_COMPARE(opened.size(), n);
    }
}

// Starts from environments that resolve the runtime folder differently meet in the data folder.
void tst_SingleInstance::runtimeFolders_data()
{
    QTest::addColumn<QString>("firstRuntime");
    QTest::addColumn<QString>("laterRuntime");
    QTest::newRow("another runtime folder") << "a" << "b";
    QTest::newRow("later start's runtime folder unusable") << "a" << "unusable";
    QTest::newRow("first start's runtime folder unusable") << "unusable" << "a";
    QTest::newRow("no runtime folder") << "none" << "none";
}

void tst_SingleInstance::runtimeFolders()
{
    QFETCH(QString, firstRuntime);
    QFETCH(QString, laterRuntime);
    SingleInstance first(m_data, runtimeFolder(firstRuntime));
    QSignalSpy opened(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    QVERIFY2(first.errorString().isEmpty(), qPrintable(first.errorString()));
    QVERIFY(QFileInfo::exists(m_data + "/Running.lock"));

    LaterStart later(m_data, runtimeFolder(laterRuntime), 1s);
    QTRY_VERIFY(later.finished());
    QVERIFY2(later.outcome == SingleInstance::Outcome::HandedOver, qPrintable(later.error));
    QTRY_COMPARE(opened.size(), 1);
}

// A data folder whose socket path would not fit a socket address: the socket goes to the
// runtime folder, where only starts that see the same runtime folder find it. The others must
// not run a second copy.
void tst_SingleInstance::longDataFolder_data()
{
    QTest::addColumn<QString>("firstRuntime");
    QTest::addColumn<QString>("laterRuntime");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<SingleInstance::Outcome>("laterOutcome");
    QTest::newRow("same runtime folder") << "a" << "a" << true << SingleInstance::Outcome::HandedOver;
    QTest::newRow("another runtime folder") << "a" << "b" << true << SingleInstance::Outcome::Failed;
    QTest::newRow("no usable runtime folder") << "unusable" << "unusable" << false << SingleInstance::Outcome::Failed;
}

void tst_SingleInstance::longDataFolder()
{
    QFETCH(QString, firstRuntime);
    QFETCH(QString, laterRuntime);
    QFETCH(bool, reachable);
    QFETCH(SingleInstance::Outcome, laterOutcome);
    m_data = m_dir->filePath(QString(60, u'l') + '/' + QString(60, u'l'));
    QVERIFY(QDir().mkpath(m_data));

    SingleInstance first(m_data, runtimeFolder(firstRuntime));
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    QCOMPARE(first.errorString().isEmpty(), reachable);
    if (!reachable)
        QVERIFY2(first.errorString().contains("later starts cannot reach"), qPrintable(first.errorString()));

    LaterStart later(m_data, runtimeFolder(laterRuntime), 300ms);
    QTRY_VERIFY(later.finished());
    QVERIFY2(later.outcome == laterOutcome, qPrintable(later.error));
    if (laterOutcome == SingleInstance::Outcome::Failed) {
        QVERIFY2(later.error.contains("cannot be reached") && later.error.contains("Running.lock"),
                 qPrintable(later.error));
    }
}

// The longest socket path a socket address holds still lies in the data folder, where every start
// finds it, though the socket is first made elsewhere and moved there.
void tst_SingleInstance::dataFolderSocketThatJustFits()
{
    const int longest = int(sizeof(sockaddr_un::sun_path)) - 1;
    m_data = m_dir->filePath(QString(longest - m_dir->path().size() - int(qstrlen("//Running.socket")), u'f'));
    QVERIFY(QDir().mkpath(m_data));
    QCOMPARE(QFile::encodeName(m_data + "/Running.socket").size(), longest);

    SingleInstance first(m_data, runtimeFolder("a"));
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    QCOMPARE(first.serverPath(), m_data + "/Running.socket");
    LaterStart later(m_data, runtimeFolder("b"), 300ms);
    QTRY_VERIFY(later.finished());
    QVERIFY2(later.outcome == SingleInstance::Outcome::HandedOver, qPrintable(later.error));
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
        const QString runtime = runtimeFolder(QString::number(i));
        threads.emplace_back(QThread::create([&, runtime, this] {
            SingleInstance instance(m_data, runtime);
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
    QFile lock(m_data + "/Running.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write(QByteArray::number(deadPid) + "\nqx-vantle\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    lock.close();
    QFile socket(m_data + "/Running.socket");
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    const QString runtime = runtimeFolder("a");
    SingleInstance next(m_data, runtime);
    QCOMPARE(next.start(), SingleInstance::Outcome::Running);
    LaterStart later(m_data, runtime);
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.outcome.load(), SingleInstance::Outcome::HandedOver);
}

// A lock whose holder cannot be reached is not broken: no second copy runs, and the start ends
// with a message that says who holds it.
void tst_SingleInstance::heldLockRespected_data()
{
    QTest::addColumn<bool>("elsewhere");
    QTest::newRow("live copy on this host without its socket") << false;
    QTest::newRow("copy on another host") << true;
}

void tst_SingleInstance::heldLockRespected()
{
    QFETCH(bool, elsewhere);
    const QString lockPath = m_data + "/Running.lock";
    QLockFile held(lockPath);
    QByteArray contents;
    if (elsewhere) {
        // Its process number means nothing here, however old the lock is.
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::WriteOnly));
        contents = "1\nqx-vantle\nsomewhere-else.example\n";
        lock.write(contents);
        lock.flush();
        QVERIFY(lock.setFileTime(QDateTime::currentDateTime().addYears(-1), QFileDevice::FileModificationTime));
        lock.close();
    } else {
        QVERIFY(held.tryLock(0));
    }

    SingleInstance later(m_data, runtimeFolder("a"));
    QCOMPARE(later.start(300ms), SingleInstance::Outcome::Failed);
    QVERIFY2(later.errorString().contains("cannot be reached"), qPrintable(later.errorString()));
    if (elsewhere) {
        QVERIFY2(later.errorString().contains("somewhere-else.example"), qPrintable(later.errorString()));
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        QCOMPARE(lock.readAll(), contents);
    }
}

// A running copy still busy starting up: the later start asks once and waits for the answer,
// well past any short timeout, instead of leaving a request behind each time it gives up.
void tst_SingleInstance::busyHolderAskedOnce()
{
    QLockFile held(m_data + "/Running.lock");
    QVERIFY(held.tryLock(0));
    QLocalServer busy;
    QVERIFY(busy.listen(m_data + "/Running.socket"));

    LaterStart later(m_data, runtimeFolder("a"));
    QThread::msleep(3500); // busy: no event loop runs here
    QTRY_VERIFY(busy.hasPendingConnections());
    const QList<QLocalSocket *> requests = takeConnections(busy);
    QCOMPARE(requests.size(), 1);
    QVERIFY(!later.finished());

    QLocalSocket *request = requests.first();
    QTRY_VERIFY(request->canReadLine());
    QCOMPARE(request->readLine(), QByteArray("open\n"));
    request->write("ok\n");
    request->flush();
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.outcome.load(), SingleInstance::Outcome::HandedOver);
}

// The wait for an answer ends with the holder: a start that was asking a copy that ends runs.
void tst_SingleInstance::holderEndingWhileAsked()
{
    auto held = std::make_unique<QLockFile>(m_data + "/Running.lock");
    QVERIFY(held->tryLock(0));
    auto ending = std::make_unique<QLocalServer>();
    QVERIFY(ending->listen(m_data + "/Running.socket"));

    LaterStart later(m_data, runtimeFolder("a"));
    QTRY_VERIFY(ending->hasPendingConnections());
    QLocalSocket *request = ending->nextPendingConnection();
    QTRY_VERIFY(request->canReadLine());
    ending.reset();
    held.reset();
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.outcome.load(), SingleInstance::Outcome::Running);
}

// Starts that asked while this copy was busy are each answered once and open the window once.
void tst_SingleInstance::requestsThatWaitedOpenOnce()
{
    SingleInstance first(m_data, runtimeFolder("a"));
    QSignalSpy opened(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);

    auto ask = [&first] {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(first.serverPath());
        if (socket->waitForConnected(1000)) {
            socket->write("open\n");
            socket->waitForBytesWritten(1000);
        }
        return socket;
    };
    // No event loop has run since start: the copy is still busy.
    std::vector<std::unique_ptr<QLocalSocket>> waiting;
    for (int i = 0; i < 3; ++i)
        waiting.push_back(ask());
    QByteArray answers[3];
    QTRY_VERIFY(std::all_of(std::begin(answers), std::end(answers), [&](QByteArray &answer) {
        const auto i = &answer - answers;
        answer += waiting[i]->readAll();
        return waiting[i]->state() == QLocalSocket::UnconnectedState;
    }));
    for (const QByteArray &answer : answers)
        QCOMPARE(answer, QByteArray("ok\n"));
    QCoreApplication::processEvents();
    QCOMPARE(opened.size(), 1);

    // A start once the copy is idle opens the window again.
    auto another = ask();
    QTRY_COMPARE(another->state(), QLocalSocket::UnconnectedState);
    QTRY_COMPARE(opened.size(), 2);
}

// A copy that is ending (an alert still open after Exit) lets a new start run, and the new copy's
// socket outlives the old process.
void tst_SingleInstance::releasedCopyStopsAnswering()
{
    const QString runtime = runtimeFolder("a");
    auto first = std::make_unique<SingleInstance>(m_data, runtime);
    QSignalSpy opened(first.get(), &SingleInstance::activationRequested);
    QCOMPARE(first->start(), SingleInstance::Outcome::Running);
    first->release();
    QVERIFY(!QFileInfo::exists(m_data + "/Running.lock"));
    QLocalSocket asking;
    asking.connectToServer(m_data + "/Running.socket");
    QVERIFY(!asking.waitForConnected(100));

    SingleInstance next(m_data, runtime);
    QCOMPARE(next.start(300ms), SingleInstance::Outcome::Running);
    QCOMPARE(opened.size(), 0);
    first.reset();
    LaterStart later(m_data, runtime);
    QTRY_VERIFY(later.finished());
    QCOMPARE(later.outcome.load(), SingleInstance::Outcome::HandedOver);
}

void tst_SingleInstance::strangeRequestIgnored()
{
    SingleInstance first(m_data, runtimeFolder("a"));
    QSignalSpy opened(&first, &SingleInstance::activationRequested);
    QCOMPARE(first.start(), SingleInstance::Outcome::Running);

    for (const QByteArray &request : {QByteArray("quit\n"), QByteArray(4096, 'x')}) {
        QLocalSocket socket;
        socket.connectToServer(first.serverPath());
        QVERIFY(socket.waitForConnected(1000));
        socket.write(request);
        QTRY_COMPARE(socket.state(), QLocalSocket::UnconnectedState);
        QVERIFY(socket.readAll().isEmpty());
    }
    QCoreApplication::processEvents();
    QCOMPARE(opened.size(), 0);
}

void tst_SingleInstance::lockReleasedOnEnd()
{
    const QString runtime = runtimeFolder("a");
    {
        SingleInstance first(m_data, runtime);
        QCOMPARE(first.start(), SingleInstance::Outcome::Running);
    }
    SingleInstance next(m_data, runtime);
    QCOMPARE(next.start(300ms), SingleInstance::Outcome::Running);
}

VANTLE_TEST_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"

#include "alertsound.h"
#include "testsupport.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

// Only what the program itself promises; that a sound is heard is the end-to-end test's part
// (e2e_sound.sh, with a real sound server).
class tst_AlertSound : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void hungSoundServerHoldsNothingUp();
    void noSoundServerIsSilence();

private:
    QTemporaryDir m_dir;
};

void tst_AlertSound::initTestCase()
{
    // Never a sound server of the machine's, and none started for the test.
    const QString config = m_dir.filePath("client.conf");
    QFile file(config);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("autospawn = no\n");
    file.close();
    qputenv("PULSE_CLIENTCONFIG", config.toUtf8());
    qputenv("GSETTINGS_BACKEND", "memory");
}

// A sound server that takes the connection and never answers: the player waits on it, on its
// own thread; the caller and its event loop go on, and further plays meanwhile are dropped.
void tst_AlertSound::hungSoundServerHoldsNothingUp()
{
    QLocalServer server;
    QVERIFY(server.listen(m_dir.filePath("hung")));
    qputenv("PULSE_SERVER", ("unix:" + server.fullServerName()).toUtf8());

    QList<QLocalSocket *> held;
    connect(&server, &QLocalServer::newConnection, this, [&] {
        while (QLocalSocket *socket = server.nextPendingConnection())
            held << socket;
    });

    auto *sound = new AlertSound;
    QSignalSpy attempted(sound, &AlertSound::attempted);
    QThread *playedOn = nullptr;
    connect(sound, &AlertSound::attempted, this, [&playedOn] { playedOn = QThread::currentThread(); },
            Qt::DirectConnection);
    sound->play();
    QTRY_VERIFY(!held.isEmpty());
    sound->play();
    sound->play();
    QTest::qWait(300);
    QCOMPARE(attempted.size(), 0);

    // The server goes: the play fails, silently, and only once.
    for (QLocalSocket *socket : std::as_const(held))
        socket->abort();
    server.close();
    QTRY_COMPARE_WITH_TIMEOUT(attempted.size(), 1, 10000);
    QVERIFY(attempted.at(0).at(0).toInt() != 0);
    QVERIFY(playedOn && playedOn != QThread::currentThread());
    QTest::qWait(300);
    QCOMPARE(attempted.size(), 1);
    delete sound;
}

void tst_AlertSound::noSoundServerIsSilence()
{
    qputenv("PULSE_SERVER", ("unix:" + m_dir.filePath("none")).toUtf8());
    AlertSound sound;
    QSignalSpy attempted(&sound, &AlertSound::attempted);
    sound.play();
    QTRY_COMPARE_WITH_TIMEOUT(attempted.size(), 1, 10000);
    QVERIFY(attempted.at(0).at(0).toInt() != 0);
    // Another try later, as at the next reminder.
    sound.play();
    QTRY_COMPARE_WITH_TIMEOUT(attempted.size(), 2, 10000);
}

VANTLE_TEST_MAIN(tst_AlertSound)
#include "tst_alertsound.moc"

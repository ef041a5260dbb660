#include "terminationsignals.h"
#include "testsupport.h"

#include <QSignalSpy>

#include <csignal>

class tst_TerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void signalReachesTheEventLoop_data();
    void signalReachesTheEventLoop();
    void ignoredAtStartStaysIgnored();
};

void tst_TerminationSignals::signalReachesTheEventLoop_data()
{
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGINT") << SIGINT;
    QTest::newRow("SIGHUP") << SIGHUP;
}

void tst_TerminationSignals::signalReachesTheEventLoop()
{
    QFETCH(int, number);
    // Whatever the test was started with (a script's background ignores SIGINT).
    std::signal(number, SIG_DFL);
    {
        TerminationSignals signals_;
        QVERIFY(signals_.isInstalled());
        QSignalSpy spy(&signals_, &TerminationSignals::received);
        // Two at once are one ending.
        std::raise(number);
        std::raise(number);
        // Delivered from the loop, never inside the handler.
        QCOMPARE(spy.size(), 0);
        QVERIFY(spy.wait(5000));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), number);
        QCoreApplication::processEvents();
        QCOMPARE(spy.size(), 1);
    }
    // The previous handler is back, and a second instance may take over.
    struct sigaction now {};
    ::sigaction(number, nullptr, &now);
    QVERIFY(now.sa_handler == SIG_DFL);
    TerminationSignals again;
    QVERIFY(again.isInstalled());
}

void tst_TerminationSignals::ignoredAtStartStaysIgnored()
{
    std::signal(SIGHUP, SIG_IGN);
    {
        TerminationSignals signals_;
        struct sigaction now {};
        ::sigaction(SIGHUP, nullptr, &now);
        QVERIFY(now.sa_handler == SIG_IGN);
        // The others are taken all the same.
        ::sigaction(SIGTERM, nullptr, &now);
        QVERIFY(now.sa_handler != SIG_IGN && now.sa_handler != SIG_DFL);
    }
    std::signal(SIGHUP, SIG_DFL);
}

VANTLE_TEST_MAIN(tst_TerminationSignals)
#include "tst_terminationsignals.moc"

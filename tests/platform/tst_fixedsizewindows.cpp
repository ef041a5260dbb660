/*
 * Checks that maximising a fixed-size window or dialog is undone with its size kept, while a
 * resizable window stays maximised and each of them can still be minimised. Every table row shows
 * one window under an application-wide event filter and then changes its state from code.
 */
#include "fixedsizewindows.h"
#include "testsupport.h"

#include <QDialog>

class tst_FixedSizeWindows : public QObject
{
    Q_OBJECT

private slots:
    void maximiseRefusedByFixedWindows_data();
    void maximiseRefusedByFixedWindows();
};

void tst_FixedSizeWindows::maximiseRefusedByFixedWindows_data()
{
    QTest::addColumn<bool>("dialog");
    QTest::addColumn<bool>("fixed");
    QTest::addColumn<bool>("maximised");

    QTest::newRow("fixed window") << false << true << false;
    QTest::newRow("fixed dialog") << true << true << false;
    QTest::newRow("resizable window") << false << false << true;
}

void tst_FixedSizeWindows::maximiseRefusedByFixedWindows()
{
    QFETCH(bool, dialog);
    QFETCH(bool, fixed);
    QFETCH(bool, maximised);

    FixedSizeWindows guard;
    qApp->installEventFilter(&guard);
    std::unique_ptr<QWidget> window(dialog ? new QDialog : new QWidget);
    if (fixed)
        window->setFixedSize(300, 200);
    else
        window->resize(300, 200);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));

    window->setWindowState(Qt::WindowMaximized);
    // The widget takes the new state at once; the filter's undoing shows only later, hence the
    // retry below.
    QVERIFY(window->isMaximized());
    if (maximised) {
        // Lets pending events run, so that an undoing under way would show.
        QTest::qWait(0);
        QVERIFY(window->isMaximized());
    } else {
        QTRY_VERIFY(!window->isMaximized());
        QCOMPARE(window->size(), QSize(300, 200));
    }
    // Minimised and normal states pass untouched.
    window->setWindowState(Qt::WindowMinimized);
    QTRY_VERIFY(window->isMinimized());
}

VANTLE_TEST_MAIN(tst_FixedSizeWindows)
#include "tst_fixedsizewindows.moc"

#include "calendar.h"
#include "calendartestaccess.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QBackingStore>
#include <QScreen>

// This program runs on four screens at once, of 96, 120, 144 and 192 dots per inch, as desktops
// set Xft.dpi: Qt scales them by 1, 1.25, 1.5 and 2. The screens must exist before the
// application object, so they are set while the program loads.
namespace {
const bool fourScreens = qputenv("QT_QPA_PLATFORM", "offscreen:configfile="
                                   + TestSupport::testDataPath(QStringLiteral("screens.json")).toLocal8Bit());

using Access = CalendarTestAccess;

// What the window system shows of the window: the pixels of its backing store (the offscreen
// platform keeps them in an image, in device pixels).
QImage shown(QWidget &window)
{
    const auto *pixels = dynamic_cast<const QImage *>(window.backingStore()->paintDevice());
    return pixels ? pixels->copy().convertToFormat(QImage::Format_RGB32) : QImage();
}

qsizetype differingPixels(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return a.width() * a.height();
    qsizetype count = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    return count;
}

} // namespace

class tst_CalendarScreens : public QObject
{
    Q_OBJECT

private slots:
    void partialRepaintsEqualAFullOne_data();
    void partialRepaintsEqualAFullOne();
};

void tst_CalendarScreens::partialRepaintsEqualAFullOne_data()
{
    QTest::addColumn<QString>("screenName");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1") << "dpi96" << 1.0;
    QTest::newRow("1.25") << "dpi120" << 1.25;
    QTest::newRow("1.5") << "dpi144" << 1.5;
    QTest::newRow("2") << "dpi192" << 2.0;
}

// Day changes by keys and mouse repaint two cells and move the focus frame; afterwards the screen
// must hold exactly what a full repaint draws, to the last device pixel.
void tst_CalendarScreens::partialRepaintsEqualAFullOne()
{
    QFETCH(QString, screenName);
    QFETCH(qreal, ratio);
    QVERIFY(fourScreens);
    QScreen *screen = nullptr;
    for (QScreen *candidate : QGuiApplication::screens()) {
        if (candidate->name() == screenName)
            screen = candidate;
    }
    QVERIFY(screen);

    QWidget window;
    window.setScreen(screen);
    window.move(screen->geometry().topLeft() + QPoint(10, 10));
    auto &calendar = *new Calendar(&window);
    calendar.setGeometry(0, 0, 232, 183);
    window.resize(232, 183);
    Access::place(calendar, QDate(1999, 3, 10));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(calendar.devicePixelRatioF(), ratio);
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    Access::ctlFocus(calendar)->setFocus();
    QCoreApplication::processEvents();

    QLineEdit *grid = Access::ctlFocus(calendar);
    const CalendarLayout &layout = Access::layout(calendar);
    const CalendarState &s = Access::state(calendar);
    const auto click = [&](int day) {
        QTest::mouseClick(&calendar, Qt::LeftButton, {},
                          QPoint(layout.DayCellLeft(day) + s.CellWidth / 2, layout.DayCellTop(day) + s.CellHeight / 2));
    };
    QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    click(3);
    QTest::keyClick(grid, Qt::Key_Left);
    click(25);
    QTest::keyClick(grid, Qt::Key_Up);
    click(17);
    QCOMPARE(calendar.Value(), QDate(1999, 3, 17));
    QCoreApplication::processEvents();
    const QImage afterPartial = shown(window);
    const QImage imageAfterPartial = Access::screen(calendar).copy();
    QCOMPARE(afterPartial.size(), (QSizeF(232, 183) * ratio).toSize());

    calendar.Refresh();
    window.repaint();
    QCoreApplication::processEvents();
    QCOMPARE(differingPixels(Access::screen(calendar), imageAfterPartial), 0);
    QCOMPARE(differingPixels(shown(window), afterPartial), 0);
}

VANTLE_TEST_MAIN(tst_CalendarScreens)
#include "tst_calendarscreens.moc"

#include "calendar.h"
#include "calendartestaccess.h"
#include "testsupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>

// This program runs as on a screen scaled by 2; the factor must be set before the application
// object exists, so it is set while the program loads.
namespace {
const bool scaledScreen = qputenv("QT_SCALE_FACTOR", "2");

using Access = CalendarTestAccess;

// True when every 2 x 2 block of the device area is one colour: drawn at 1 and blown up.
bool blocky(const QImage &image, const QRect &device)
{
    for (int y = device.top() & ~1; y < device.bottom(); y += 2)
        for (int x = device.left() & ~1; x < device.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
                return false;
        }
    return true;
}

QRect device(const QRect &logical)
{
    return QRect(logical.topLeft() * 2, logical.size() * 2);
}

} // namespace

class tst_CalendarScaled : public QObject
{
    Q_OBJECT

private slots:
    void logicalLayoutDevicePixels();
};

// The layout keeps its numbers in logical pixels; the picture has twice as many device pixels,
// lines cover whole blocks and text uses the finer grid.
void tst_CalendarScaled::logicalLayoutDevicePixels()
{
    QVERIFY(scaledScreen);
    QWidget window;
    QLineEdit elsewhere(&window);
    elsewhere.setGeometry(0, 190, 100, 20);
    auto &calendar = *new Calendar(&window);
    calendar.UserControl_InitProperties();
    Access::place(calendar, QDate(1999, 3, 10));
    calendar.setGeometry(0, 0, 232, 183);
    window.resize(232, 215);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(calendar.devicePixelRatioF(), 2.0);

    const CalendarState &s = Access::state(calendar);
    QCOMPARE(s.CellWidth, 32);
    QCOMPARE(s.CellHeight, 23);
    const QImage &screen = Access::screen(calendar);
    QCOMPARE(screen.size(), QSize(464, 366));

    // The frame's right line, x 225, is two device columns of black.
    for (int x : {450, 451})
        QCOMPARE(screen.pixel(x, 200), qRgb(0, 0, 0));

    const CalendarLayout &layout = Access::layout(calendar);
    auto cell = [&](int day) { return QRect(layout.DayCellLeft(day), layout.DayCellTop(day), s.CellWidth, s.CellHeight); };
    QVERIFY(blocky(screen, device(QRect(cell(17).topLeft(), QSize(s.CellWidth, 1)))));
    QVERIFY(!blocky(screen, device(cell(17).adjusted(2, 2, -2, -2))));

    // A new day inside the month still changes its two cells only.
    const QImage before = screen.copy();
    calendar.setDay(17);
    const QImage after = Access::screen(calendar);
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                QVERIFY(device(cell(10)).contains(x, y) || device(cell(17)).contains(x, y));
    QVERIFY(before != after);

    // Assistive technology finds the selected day where it is drawn: in logical pixels, the
    // cell's rectangle is the layout's, whose device area is the one the new day repainted.
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&calendar);
    const QList<QAccessibleInterface *> selected = table->tableInterface()->selectedCells();
    QCOMPARE(selected.size(), 1);
    QCOMPARE(selected.first()->text(QAccessible::Name), QStringLiteral("Wednesday, 17 March 1999"));
    const QRect place = selected.first()->rect();
    QCOMPARE(QRect(calendar.mapFromGlobal(place.topLeft()), place.size()), cell(17));
    QCOMPARE(table->childAt(place.center().x(), place.center().y()), selected.first());
}

VANTLE_TEST_MAIN(tst_CalendarScaled)
#include "tst_calendarscaled.moc"

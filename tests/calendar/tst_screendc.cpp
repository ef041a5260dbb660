/*
 * Checks ScreenDC, which keeps an image, copies rectangles into it and draws focus frames on it,
 * with or without a window to show it. The tests compare the image pixel by pixel with what the
 * copied source and the rectangle should give. Two tests use a ScreenWindow to see that a copy
 * repaints the changed part and that the window shows the same pixels. resize must come first on a
 * ScreenDC without a window, because until then it has no image.
 */
#include "screendc.h"
#include "screenwindow.h"
#include "testsupport.h"

#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

namespace {

// Format_RGB32 pixels read back as opaque, so they can be compared directly with qRgb values.
QImage filledSource(QSize size, QRgb colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Pixels that differ between two images of one size.
QList<QPoint> differences(const QImage &a, const QImage &b)
{
    QList<QPoint> result;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                result.append(QPoint(x, y));
    return result;
}

} // namespace

class tst_ScreenDC : public QObject
{
    Q_OBJECT

private slots:
    void bitBltCopiesOnlyItsRectangle_data();
    void bitBltCopiesOnlyItsRectangle();
    void bitBltRepaintsOnlyTheChangedPart();
    void windowShowsTheImage();
    void focusRect_data();
    void focusRect();
    void resizeKeepsTheOverlap();
    void noWindowNoImage();
};

void tst_ScreenDC::bitBltCopiesOnlyItsRectangle_data()
{
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("copied");

    QTest::newRow("inside") << QRect(5, 6, 10, 7) << QRect(5, 6, 10, 7);
    QTest::newRow("one pixel") << QRect(0, 0, 1, 1) << QRect(0, 0, 1, 1);
    QTest::newRow("whole") << QRect(0, 0, 40, 30) << QRect(0, 0, 40, 30);
    // The image is 40 by 30, so of the columns 35 to 54 just 35 to 39 remain, and of the rows just
    // 25 to 29.
    QTest::newRow("over the edge") << QRect(35, 25, 20, 20) << QRect(35, 25, 5, 5);
    // The columns run from -5 to 2; the three from 0 to 2 lie inside.
    QTest::newRow("left of the image") << QRect(-5, 2, 8, 3) << QRect(0, 2, 3, 3);
    QTest::newRow("empty") << QRect(3, 3, 0, 5) << QRect();
}

void tst_ScreenDC::bitBltCopiesOnlyItsRectangle()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, copied);

    ScreenDC screen(nullptr);
    screen.resize(QSize(40, 30));
    // A copy with the right size and format. Filling it leaves the screen alone until the BitBlt
    // below.
    QImage before = screen.image();
    before.fill(Qt::white);
    screen.BitBlt(0, 0, 40, 30, before);

    // The source has one colour throughout, so this tests which pixels are written, not which
    // source pixel each one comes from.
    screen.BitBlt(rect.x(), rect.y(), rect.width(), rect.height(), filledSource(QSize(40, 30), qRgb(1, 2, 3)));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
            QCOMPARE(screen.image().pixel(x, y), copied.contains(x, y) ? qRgb(1, 2, 3) : qRgb(255, 255, 255));
}

void tst_ScreenDC::bitBltRepaintsOnlyTheChangedPart()
{
    ScreenWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the paints from showing the window finish, so that after the reset below the record
    // holds just the repaint that BitBlt causes.
    QCoreApplication::processEvents();
    window.painted = QRegion();

    window.screen.BitBlt(10, 5, 7, 9, filledSource(QSize(60, 40), qRgb(200, 0, 0)));
    // The repaint arrives through the event loop, so the check has to wait for it.
    QTRY_VERIFY(!window.painted.isEmpty());
    QCOMPARE(window.painted, QRegion(10, 5, 7, 9));
}

void tst_ScreenDC::windowShowsTheImage()
{
    ScreenWindow window;
    QImage picture(60, 40, QImage::Format_RGB32);
    // Red grows with x and green with y, so no two pixels are alike and a shifted or mirrored
    // picture would differ.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            picture.setPixel(x, y, qRgb(x * 4, y * 6, (x + y) % 256));
    window.screen.BitBlt(0, 0, 60, 40, picture);

    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, picture);
}

void tst_ScreenDC::focusRect_data()
{
    // Right and Bottom lie just outside the rectangle: the cell from 3 to 13 covers the columns 3
    // to 12.
    QTest::addColumn<RECT>("rect");

    QTest::newRow("cell") << RECT{3, 4, 13, 12};
    QTest::newRow("odd corner") << RECT{4, 4, 9, 9};
    QTest::newRow("one pixel high") << RECT{2, 5, 12, 6};
    QTest::newRow("one pixel wide") << RECT{7, 1, 8, 11};
    QTest::newRow("single pixel") << RECT{6, 6, 7, 7};
    QTest::newRow("partly outside") << RECT{-3, -2, 5, 4};
    QTest::newRow("empty") << RECT{5, 5, 5, 9};
    QTest::newRow("inverted") << RECT{9, 9, 4, 4};
}

void tst_ScreenDC::focusRect()
{
    QFETCH(RECT, rect);

    ScreenDC screen(nullptr);
    screen.resize(QSize(20, 15));
    QImage picture(20, 15, QImage::Format_RGB32);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 20; ++x)
            picture.setPixel(x, y, qRgb(10 * x, 15 * y, 90));
    screen.BitBlt(0, 0, 20, 15, picture);

    screen.DrawFocusRect(rect);
    const QRect area = rect.toQRect();
    for (int y = 0; y < 15; ++y) {
        for (int x = 0; x < 20; ++x) {
            const bool onFrame = area.contains(x, y)
                                 && (x == rect.Left || x == rect.Right - 1 || y == rect.Top || y == rect.Bottom - 1);
            // The dots follow the coordinates of the image, not the corner of the rectangle. For
            // the cell at (3, 4) the sum is 7, so the corner itself stays plain and (4, 4) gets
            // the first dot of the top edge.
            const bool dotted = onFrame && (x + y) % 2 == 0;
            // The XOR inverts red, green and blue and leaves the alpha byte as it is.
            const QRgb expected = dotted ? picture.pixel(x, y) ^ 0x00FFFFFFu : picture.pixel(x, y);
            QVERIFY2(screen.image().pixel(x, y) == expected, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }

    // Inverting the same pixels again restores them, so a frame is removed by drawing it a second
    // time.
    screen.DrawFocusRect(rect);
    QCOMPARE(differences(screen.image(), picture), QList<QPoint>());
}

void tst_ScreenDC::resizeKeepsTheOverlap()
{
    ScreenDC screen(nullptr);
    screen.resize(QSize(10, 10));
    screen.BitBlt(0, 0, 10, 10, filledSource(QSize(10, 10), qRgb(0, 128, 255)));

    // Wider but lower: the overlap is 10 by 6, so (9, 5) is the last pixel kept and (10, 0) the
    // first new one.
    screen.resize(QSize(20, 6));
    QCOMPARE(screen.size(), QSize(20, 6));
    QCOMPARE(screen.image().size(), QSize(20, 6));
    QCOMPARE(screen.image().pixel(9, 5), qRgb(0, 128, 255));
    QCOMPARE(screen.image().pixel(0, 0), qRgb(0, 128, 255));
    QVERIFY(screen.image().pixel(10, 0) != qRgb(0, 128, 255));
}

void tst_ScreenDC::noWindowNoImage()
{
    // Before the first resize there is nothing to draw on; nothing may crash.
    ScreenDC screen(nullptr);
    QVERIFY(screen.image().isNull());
    screen.BitBlt(0, 0, 5, 5, filledSource(QSize(5, 5), qRgb(1, 1, 1)));
    screen.DrawFocusRect(RECT{0, 0, 5, 5});
    QImage target(5, 5, QImage::Format_RGB32);
    QPainter painter(&target);
    screen.paint(painter, QRect(0, 0, 5, 5));
    // An empty size gives no image, the same state as before the first resize.
    screen.resize(QSize(0, 0));
    QVERIFY(screen.image().isNull());
}

VANTLE_TEST_MAIN(tst_ScreenDC)
#include "tst_screendc.moc"

/*
 * Checks drawing on a screen scaled by 2, pixel by pixel. A test sets up an OffScreenDC from the
 * window's screen, draws into it in logical coordinates and, where the screen matters, copies it
 * there with BlastToScreen. The images hold device pixels, so a logical area of 60 × 40 is an
 * image of 120 × 80. Filled shapes and focus dots must cover whole 2 × 2 blocks, while text must
 * use the finer device pixels.
 */
#include "offscreendc.h"
#include "screendc.h"
#include "screenwindow.h"
#include "testsupport.h"

#include <QPainter>
#include <QPaintEvent>
#include <QPalette>
#include <QWidget>

// This program runs as on a screen scaled by 2; the factor must be set before the application
// object exists, so it is set while the program loads.
namespace {
const bool scaledScreen = qputenv("QT_SCALE_FACTOR", "2");

// True when every 2 × 2 block of the area is one colour: a picture drawn at 1 and blown up.
bool blocky(const QImage &image, const QRect &area)
{
    // Clearing the lowest bit starts on the block grid, so 5 becomes 4. bottom() is the last row
    // inside the area: for QRect(0, 0, 20, 14) it is 13, y runs from 0 to 12, and the reads at y +
    // 1 reach row 13.
    for (int y = area.top() & ~1; y < area.bottom(); y += 2)
        for (int x = area.left() & ~1; x < area.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
                return false;
        }
    return true;
}

} // namespace

class tst_SurfaceScaled : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void imagesHoldDevicePixels();
    void logicalRectanglesCoverWholeDeviceBlocks();
    void focusFrameDotsAreLogicalPixels();
    void textIsDrawnAtDeviceResolution();
    void windowShowsTheSurface();

private:
    QPalette m_savedPalette;
};

void tst_SurfaceScaled::initTestCase()
{
    // qputenv gives false on failure, and without the factor the pixel counts in these tests would
    // not hold.
    QVERIFY(scaledScreen);
    m_savedPalette = QGuiApplication::palette();
    // The raised rectangle is compared with exact greys, so the palette is fixed here and
    // cleanupTestCase puts the saved one back.
    QPalette palette = m_savedPalette;
    palette.setColor(QPalette::Button, QColor(192, 192, 192));
    palette.setColor(QPalette::Light, QColor(255, 255, 255));
    palette.setColor(QPalette::Dark, QColor(128, 128, 128));
    QGuiApplication::setPalette(palette);
}

void tst_SurfaceScaled::cleanupTestCase()
{
    QGuiApplication::setPalette(m_savedPalette);
}

void tst_SurfaceScaled::imagesHoldDevicePixels()
{
    ScreenWindow window;
    QCOMPARE(window.devicePixelRatioF(), 2.0);
    QCOMPARE(window.screen.size(), QSize(60, 40));
    QCOMPARE(window.screen.image().size(), QSize(120, 80));

    OffScreenDC surface;
    surface.Initialize(&window.screen, 60, 40);
    QCOMPARE(surface.image().size(), QSize(120, 80));
    QCOMPARE(surface.image().devicePixelRatio(), 2.0);
}

void tst_SurfaceScaled::logicalRectanglesCoverWholeDeviceBlocks()
{
    ScreenWindow window;
    OffScreenDC surface;
    surface.Initialize(&window.screen, 30, 30);
    surface.FillRect(0, 0, 30, 30, 0x00FFFFFFu, QString(), 0);
    surface.Draw3DRect(1, 2, 10, 10, QString(), 0, OffScreenDC::AppearanceRaised);
    surface.InvertRect(20, 20, 3, 2);
    // With -1 for both sizes the whole surface must reach the screen: the loop below checks all 60
    // × 60 device pixels of its 30 × 30 logical ones.
    surface.BlastToScreen(0, 0, -1, -1);

    const QImage &image = window.screen.image();
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x) {
            // Device pixels 2 and 3 both belong to logical pixel 1, so every expected colour
            // covers a full block.
            const int lx = x / 2;
            const int ly = y / 2;
            QRgb expected = qRgb(255, 255, 255);
            // The rectangle at (1, 2) of size 10 × 10 covers columns 1 to 10 and rows 2 to 11.
            if (lx >= 1 && lx <= 10 && ly >= 2 && ly <= 11) {
                // The dark edges are tested first because they win the shared corners: (10, 2) and
                // (1, 11) are dark, not light.
                if (lx == 10 || ly == 11)
                    expected = qRgb(128, 128, 128);
                else if (lx == 1 || ly == 2)
                    expected = qRgb(255, 255, 255);
                else
                    expected = qRgb(192, 192, 192);
            } else if (lx >= 20 && lx <= 22 && ly >= 20 && ly <= 21) {
                // InvertRect turned white into black on columns 20 to 22 and rows 20 to 21.
                expected = qRgb(0, 0, 0);
            }
            QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

void tst_SurfaceScaled::focusFrameDotsAreLogicalPixels()
{
    ScreenWindow window;
    window.screen.BitBlt(0, 0, 60, 40, [] {
        QImage white(120, 80, QImage::Format_RGB32);
        white.setDevicePixelRatio(2);
        white.fill(Qt::white);
        return white;
    }());
    // Right and bottom lie outside the frame, so its last corner is (7, 5). The points checked
    // below fit dots where x + y is even: 4 at (2, 2) and 12 at (7, 5) are dots, 5 at (3, 2) is a
    // gap.
    window.screen.DrawFocusRect(RECT{2, 2, 8, 6});

    const QImage &image = window.screen.image();
    QCOMPARE(image.pixel(4, 4), qRgb(0, 0, 0)); // logical (2, 2): a dot
    QCOMPARE(image.pixel(5, 5), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(6, 4), qRgb(255, 255, 255)); // logical (3, 2): a gap
    QCOMPARE(image.pixel(14, 10), qRgb(0, 0, 0)); // logical (7, 5): the far corner
    QCOMPARE(image.pixel(16, 10), qRgb(255, 255, 255)); // outside
    QVERIFY(blocky(image, QRect(0, 0, 20, 14)));

    // Drawing the same frame again takes it away. image is a reference to the screen's image, so
    // it shows this second drawing as well.
    window.screen.DrawFocusRect(RECT{2, 2, 8, 6});
    QCOMPARE(image.pixel(4, 4), qRgb(255, 255, 255));
}

void tst_SurfaceScaled::textIsDrawnAtDeviceResolution()
{
    ScreenWindow window;
    OffScreenDC surface;
    surface.Initialize(&window.screen, 60, 40);
    auto font = std::make_shared<StdFont>();
    font->setName(QStringLiteral("Arial"));
    surface.setFont(font);
    surface.FillRect(0, 0, 60, 40, 0x00FFFFFFu, QStringLiteral("28"), 0);

    // Grows to the smallest rectangle around every pixel that is not white, which here means the
    // caption.
    QRect ink;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (surface.image().pixel(x, y) != qRgb(255, 255, 255))
                ink |= QRect(x, y, 1, 1);
    // An 8.25-point caption is about 8 logical pixels high: 16 device pixels, not blown up.
    QVERIFY2(ink.height() >= 14, qPrintable(QString::number(ink.height())));
    // A caption blown up from scale 1 could pass the height check too, but it would consist of
    // uniform blocks.
    QVERIFY(!blocky(surface.image(), ink));
}

void tst_SurfaceScaled::windowShowsTheSurface()
{
    ScreenWindow window;
    OffScreenDC surface;
    surface.Initialize(&window.screen, 60, 40);
    surface.setFont(std::make_shared<StdFont>());
    surface.FillRect(0, 0, 60, 40, 0x0000FF00u, QString(), 0);
    surface.Draw3DRect(5, 5, 20, 15, QStringLiteral("12"), 0, OffScreenDC::AppearanceSelected);
    surface.BlastToScreen(0, 0, -1, -1);

    // QImage equality also looks at the format, so the grabbed picture is converted first.
    const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(120, 80));
    QCOMPARE(shown, window.screen.image());
}

VANTLE_TEST_MAIN(tst_SurfaceScaled)
#include "tst_surfacescaled.moc"

/*
 * Draws into small OffScreenDC surfaces and compares the pixels read back from image(). Colours go
 * in with red in the lowest byte, and rgb() turns them into QRgb for the comparisons. Most tests
 * start from whiteSurface(), which fixes background, font and text colour. initTestCase() puts
 * fixed button colours into the application palette, from which the 3D drawing takes its face,
 * highlight and shadow, and cleanupTestCase() restores the saved palette. Expected text positions
 * come from font metrics or from a second drawing, so they follow whatever font the system
 * supplies for the requested name.
 */
#include "calendarerror.h"
#include "offscreendc.h"
#include "screendc.h"
#include "testsupport.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>

namespace {

constexpr quint32 White = 0x00FFFFFFu;
constexpr quint32 Black = 0;
constexpr quint32 Face = 0x00C0C0C0u;      // RGB(192, 192, 192)
constexpr quint32 Highlight = 0x00FFFFFFu; // RGB(255, 255, 255)
constexpr quint32 Shadow = 0x00808080u;    // RGB(128, 128, 128)

// Swaps the byte order: 0x00336699 has 0x99 in its lowest byte and becomes red 0x99, green 0x66,
// blue 0x33. qRgb also sets alpha to 255, which is what pixel() returns for an RGB32 image.
QRgb rgb(quint32 bgr)
{
    return qRgb(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Each call makes a new object, so a test that changes its font does not affect the others.
// captionSize() measures with the same name and size as the surfaces draw with.
std::shared_ptr<StdFont> testFont()
{
    auto font = std::make_shared<StdFont>();
    font->setName(QStringLiteral("Arial"));
    font->setSize(12);
    return font;
}

// A white surface with black text in the test font.
std::unique_ptr<OffScreenDC> whiteSurface(int width, int height, ScreenDC *target = nullptr)
{
    // Initialize has to come before the FillRect, because a surface without a size has no picture
    // to paint. A null target is enough for tests that read image() and do not blast.
    auto surface = std::make_unique<OffScreenDC>();
    surface->Initialize(target, width, height);
    surface->setFont(testFont());
    surface->setTextColor(Black);
    surface->FillRect(0, 0, width, height, White, QString(), 0);
    return surface;
}

// The smallest rectangle holding every pixel that is not the background.
QRect inkBox(const QImage &image, QRgb background)
{
    // Uniting a null rectangle with another gives the other, so the first ink pixel starts the
    // box. Without ink the box stays null, which a caller can see from isEmpty().
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// This is the text's cell, advance by line height, and not its ink: the glyphs may start some
// pixels inside it. Alignment is computed from the cell.
QSize captionSize(const QString &caption)
{
    const QFontMetrics metrics(testFont()->toQFont());
    return QSize(metrics.horizontalAdvance(caption), metrics.height());
}

} // namespace

class tst_OffScreenDC : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void fillRectWithoutCaption_data();
    void fillRectWithoutCaption();
    void captionAlignment_data();
    void captionAlignment();
    void wideCaptionIsCentredAndCutOnBothSides();
    void raised3DRect();
    void appearances_data();
    void appearances();
    void selectedCaptionIsInverted();
    void buttonColoursAreReadOncePerSurface();
    void invertRect();
    void blastToScreen_data();
    void blastToScreen();
    void fontNoneRestoresTheStartingFont();
    void fontIsTakenWhenSet();
    void uninitialisedSurfaceIsHarmless();

private:
    QPalette m_savedPalette;
};

// Without fixed colours the expected pixels would change with the desktop theme. Light supplies
// the highlight and Dark the shadow.
void tst_OffScreenDC::initTestCase()
{
    m_savedPalette = QGuiApplication::palette();
    QPalette palette = m_savedPalette;
    palette.setColor(QPalette::Button, rgb(Face));
    palette.setColor(QPalette::Light, rgb(Highlight));
    palette.setColor(QPalette::Dark, rgb(Shadow));
    QGuiApplication::setPalette(palette);
}

void tst_OffScreenDC::cleanupTestCase()
{
    QGuiApplication::setPalette(m_savedPalette);
}

void tst_OffScreenDC::fillRectWithoutCaption_data()
{
    // The filled column is rect cut to the 20 x 12 surface. From (-2, -3) a 5 x 5 rectangle
    // reaches x 2 and y 1, which leaves 3 x 2 pixels at the origin.
    QTest::addColumn<QRect>("rect");
    QTest::addColumn<QRect>("filled");

    QTest::newRow("inside") << QRect(3, 2, 7, 5) << QRect(3, 2, 7, 5);
    QTest::newRow("one pixel") << QRect(4, 4, 1, 1) << QRect(4, 4, 1, 1);
    QTest::newRow("whole surface") << QRect(0, 0, 20, 12) << QRect(0, 0, 20, 12);
    QTest::newRow("over the right and bottom") << QRect(15, 9, 10, 10) << QRect(15, 9, 5, 3);
    QTest::newRow("over the left and top") << QRect(-2, -3, 5, 5) << QRect(0, 0, 3, 2);
    // A zero or negative size paints nothing. The default QRect contains no point, so the whole
    // surface is expected to stay white.
    QTest::newRow("no width") << QRect(5, 5, 0, 4) << QRect();
    QTest::newRow("negative height") << QRect(5, 5, 4, -2) << QRect();
}

void tst_OffScreenDC::fillRectWithoutCaption()
{
    QFETCH(QRect, rect);
    QFETCH(QRect, filled);

    const auto surface = whiteSurface(20, 12);
    surface->FillRect(rect.x(), rect.y(), rect.width(), rect.height(), 0x00336699u, QString(), 0);

    // The colour is recorded even in the rows where nothing is painted.
    QCOMPARE(surface->BackColor(), 0x00336699u);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x)
            QCOMPARE(surface->image().pixel(x, y), filled.contains(x, y) ? qRgb(0x99, 0x66, 0x33) : rgb(White));
}

void tst_OffScreenDC::captionAlignment_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QRect>("box");
    QTest::addColumn<QPoint>("origin"); // where the text's cell starts

    const QString caption = QStringLiteral("Hg");
    const QSize text = captionSize(caption);
    const QRect box(20, 10, 81, 45);
    // Centring uses whole-number division, and the other positions keep 3 pixels from the box
    // edge: with left 20 and width 81, right-aligned text starts at 98 less its width.
    const int centre = box.left() + (box.width() - text.width()) / 2;
    const int left = box.left() + 3;
    const int right = box.left() + box.width() - 3 - text.width();
    const int middle = box.top() + (box.height() - text.height()) / 2;
    const int top = box.top() + 3;
    const int bottom = box.top() + box.height() - 3 - text.height();

    // Codes 0 to 8 form a grid: the remainder by 3 picks centre, left or right, and the quotient
    // picks middle, top or bottom. Code 5 has remainder 2 and quotient 1, hence right top.
    QTest::newRow("0 centre middle") << 0 << box << QPoint(centre, middle);
    QTest::newRow("1 left middle") << 1 << box << QPoint(left, middle);
    QTest::newRow("2 right middle") << 2 << box << QPoint(right, middle);
    QTest::newRow("3 centre top") << 3 << box << QPoint(centre, top);
    QTest::newRow("4 left top") << 4 << box << QPoint(left, top);
    QTest::newRow("5 right top") << 5 << box << QPoint(right, top);
    QTest::newRow("6 centre bottom") << 6 << box << QPoint(centre, bottom);
    QTest::newRow("7 left bottom") << 7 << box << QPoint(left, bottom);
    QTest::newRow("8 right bottom") << 8 << box << QPoint(right, bottom);
    // Other codes draw at the surface origin, so the box must hold it to show anything.
    QTest::newRow("9 at origin") << 9 << QRect(0, 0, 81, 45) << QPoint(0, 0);
    QTest::newRow("-1 at origin") << -1 << QRect(0, 0, 81, 45) << QPoint(0, 0);
}

void tst_OffScreenDC::captionAlignment()
{
    QFETCH(int, code);
    QFETCH(QRect, box);
    QFETCH(QPoint, origin);

    const QString caption = QStringLiteral("Hg");
    const QSize text = captionSize(caption);

    // The reference: the same caption with its cell at (10, 10), where nothing clips it.
    const auto reference = whiteSurface(120, 60);
    // Code 4 insets the text by 3 pixels, so a box at 7 puts the cell at 10.
    reference->FillRect(7, 7, 100, 50, White, caption, 4);
    const QRect referenceInk = inkBox(reference->image(), rgb(White));
    // Without ink the comparison of ink boxes below would prove nothing. The ink must also lie
    // inside the cell, so that a box with room for the cell cuts none of it.
    QVERIFY(!referenceInk.isEmpty());
    QVERIFY(QRect(QPoint(10, 10), text).contains(referenceInk));
    // ...and where Qt's own layout puts a text whose top left is (10, 10).
    QImage laidOut(reference->image().size(), QImage::Format_RGB32);
    // A new QImage has undefined pixels, so it needs the same white first. Its format matters as
    // well, since comparing two QImages also compares their formats.
    laidOut.fill(Qt::white);
    QPainter painter(&laidOut);
    painter.setFont(testFont()->toQFont());
    painter.drawText(QRect(QPoint(10, 10), text), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, caption);
    painter.end();
    QCOMPARE(reference->image(), laidOut);

    const auto surface = whiteSurface(120, 60);
    surface->FillRect(box.x(), box.y(), box.width(), box.height(), White, caption, code);
    // The ink must move exactly as far as the cell does. For code 7 the cell starts at x 23, so
    // the ink lies 13 pixels to the right of the reference.
    QCOMPARE(inkBox(surface->image(), rgb(White)), referenceInk.translated(origin - QPoint(10, 10)));
}

void tst_OffScreenDC::wideCaptionIsCentredAndCutOnBothSides()
{
    const QString caption = QStringLiteral("WMWMWMWMWM");
    const QSize text = captionSize(caption);
    // A box narrower than the caption by an odd number of pixels: the offset truncates toward zero.
    const QRect box(60, 5, text.width() - 21, 24);
    // The difference is -21, and -21 / 2 gives -10 where rounding down would give -11. The caption
    // therefore loses 10 pixels on the left and 11 on the right.
    const int originX = box.left() + (box.width() - text.width()) / 2;
    QCOMPARE(originX, box.left() - 10);

    const auto surface = whiteSurface(240, 34);
    surface->FillRect(box.x(), box.y(), box.width(), box.height(), White, caption, 0);

    // The same caption unclipped with its cell at originX, in a box of the same height.
    const auto reference = whiteSurface(240, 34);
    // Code 1 adds 3 to the left edge, so starting 3 pixels early puts the cell at originX. The
    // same top and height give the same vertical centring.
    reference->FillRect(originX - 3, box.y(), 200, box.height(), White, caption, 1);

    // Ink in the first and last columns of the box shows that the caption really reaches both
    // edges. QRect::right() is the last column inside, not the one after it.
    bool inkAtLeft = false;
    bool inkAtRight = false;
    for (int y = 0; y < 34; ++y) {
        for (int x = 0; x < 240; ++x) {
            const QRgb pixel = surface->image().pixel(x, y);
            if (box.contains(x, y)) {
                QCOMPARE(pixel, reference->image().pixel(x, y));
                inkAtLeft |= x == box.left() && pixel != rgb(White);
                inkAtRight |= x == box.right() && pixel != rgb(White);
            } else {
                QCOMPARE(pixel, rgb(White));
            }
        }
    }
    QVERIFY(inkAtLeft);
    QVERIFY(inkAtRight);
}

void tst_OffScreenDC::raised3DRect()
{
    const auto surface = whiteSurface(12, 12);
    surface->Draw3DRect(0, 0, 10, 10, QString(), 0, OffScreenDC::AppearanceRaised);

    const QImage &image = surface->image();
    // The right and bottom lines own the corners they share with the top and left ones, so (9, 0)
    // and (0, 9) are shadow and the highlight ends at 8.
    for (int i = 0; i <= 8; ++i) {
        QCOMPARE(image.pixel(i, 0), rgb(Highlight));
        QCOMPARE(image.pixel(0, i), rgb(Highlight));
    }
    for (int i = 0; i <= 9; ++i) {
        QCOMPARE(image.pixel(9, i), rgb(Shadow));
        QCOMPARE(image.pixel(i, 9), rgb(Shadow));
    }
    for (int y = 1; y <= 8; ++y)
        for (int x = 1; x <= 8; ++x)
            QCOMPARE(image.pixel(x, y), rgb(Face));
    QCOMPARE(image.pixel(10, 10), rgb(White));
    // Drawing a 3D rectangle replaces the white recorded by the earlier FillRect with the face
    // colour.
    QCOMPARE(surface->BackColor(), Face);
}

void tst_OffScreenDC::appearances_data()
{
    QTest::addColumn<int>("appearance");
    // Here inner is the colour of the left and top lines, outer that of the right and bottom
    // lines, and face the area between them.
    QTest::addColumn<quint32>("inner");
    QTest::addColumn<quint32>("outer");
    QTest::addColumn<quint32>("face");

    QTest::newRow("raised") << int(OffScreenDC::AppearanceRaised) << Highlight << Shadow << Face;
    QTest::newRow("flat") << int(OffScreenDC::AppearanceFlat) << Shadow << Shadow << Face;
    QTest::newRow("sunken") << int(OffScreenDC::AppearanceSunken) << Shadow << Highlight << Face;
    // The face is the inverted button colour, 0xFF - 0xC0 = 0x3F in each channel. The lines are
    // not the inverse of the raised ones: shadow 0x80 would give 0x7F, but the right and bottom
    // lines are white.
    QTest::newRow("selected") << int(OffScreenDC::AppearanceSelected) << Black << Highlight << 0x003F3F3Fu;
    // An unknown code still paints the face, with black lines around it.
    QTest::newRow("other code") << 7 << Black << Black << Face;
}

void tst_OffScreenDC::appearances()
{
    QFETCH(int, appearance);
    QFETCH(quint32, inner);
    QFETCH(quint32, outer);
    QFETCH(quint32, face);

    const auto surface = whiteSurface(20, 20);
    surface->Draw3DRect(2, 3, 12, 9, QString(), 0, appearance);
    const QImage &image = surface->image();
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            QRgb expected = rgb(White);
            if (x >= 2 && x <= 13 && y >= 3 && y <= 11) {
                // The rectangle covers x 2 to 13 and y 3 to 11. Testing the right and bottom lines
                // first gives them the corners (13, 3) and (2, 11).
                if (x == 13 || y == 11)
                    expected = rgb(outer);
                else if (x == 2 || y == 3)
                    expected = rgb(inner);
                else
                    expected = rgb(face);
            }
            QVERIFY2(image.pixel(x, y) == expected, qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
        }
    }
}

// Draws the same caption raised and selected and compares them pixel by pixel. The loops leave out
// the one-pixel border, whose colours follow a rule of their own and are checked separately at the
// end.
void tst_OffScreenDC::selectedCaptionIsInverted()
{
    const auto raised = whiteSurface(30, 30);
    raised->Draw3DRect(0, 0, 30, 30, QStringLiteral("8"), 0, OffScreenDC::AppearanceRaised);
    const auto selected = whiteSurface(30, 30);
    selected->Draw3DRect(0, 0, 30, 30, QStringLiteral("8"), 0, OffScreenDC::AppearanceSelected);

    bool whiteText = false;
    for (int y = 1; y <= 28; ++y) {
        for (int x = 1; x <= 28; ++x) {
            // The mask flips the three colour channels and leaves alpha alone.
            QCOMPARE(selected->image().pixel(x, y), raised->image().pixel(x, y) ^ 0x00FFFFFFu);
            // At least one fully black text pixel must turn white; otherwise two faces without a
            // caption would pass too.
            whiteText |= raised->image().pixel(x, y) == qRgb(0, 0, 0)
                         && selected->image().pixel(x, y) == qRgb(255, 255, 255);
        }
    }
    QVERIFY(whiteText);
    QCOMPARE(selected->image().pixel(1, 1), qRgb(63, 63, 63));
    QCOMPARE(selected->image().pixel(0, 5), rgb(Black));
    QCOMPARE(selected->image().pixel(5, 0), rgb(Black));
    QCOMPARE(selected->image().pixel(29, 5), rgb(Highlight));
    QCOMPARE(selected->image().pixel(5, 29), rgb(Highlight));
    // Inversion changes the pixels but not the recorded colour, which stays the plain face.
    QCOMPARE(selected->BackColor(), Face);
}

// The first Draw3DRect on a surface reads the palette and the surface keeps those colours. A later
// palette change therefore shows on a new surface but not on one that has already drawn.
void tst_OffScreenDC::buttonColoursAreReadOncePerSurface()
{
    OffScreenDC surface;
    surface.Initialize(nullptr, 10, 10);
    // Initialize does not read the colours: the face is still 0 until something 3D is drawn.
    QCOMPARE(surface.ThreeDFaceColor(), 0u);
    surface.Draw3DRect(0, 0, 10, 10, QString(), 0, OffScreenDC::AppearanceRaised);
    QCOMPARE(surface.ThreeDFaceColor(), Face);
    QCOMPARE(surface.ThreeDHighlightColor(), Highlight);
    QCOMPARE(surface.ThreeDShadowColor(), Shadow);

    const QPalette before = QGuiApplication::palette();
    QPalette changed = before;
    changed.setColor(QPalette::Button, QColor(1, 2, 3));
    QGuiApplication::setPalette(changed);

    surface.Draw3DRect(0, 0, 10, 10, QString(), 0, OffScreenDC::AppearanceRaised);
    QCOMPARE(surface.image().pixel(4, 4), rgb(Face));

    OffScreenDC next;
    next.Initialize(nullptr, 10, 10);
    next.Draw3DRect(0, 0, 10, 10, QString(), 0, OffScreenDC::AppearanceRaised);
    QCOMPARE(next.image().pixel(4, 4), qRgb(1, 2, 3));

    // The other tests expect the colours set in initTestCase(), so they must be back before the
    // next one runs.
    QGuiApplication::setPalette(before);
}

void tst_OffScreenDC::invertRect()
{
    const auto surface = whiteSurface(10, 10);
    // Colouring x 0 to 4 makes the inverted area, x 3 to 6, cover two different colours, so each
    // pixel has to be inverted from its own value.
    surface->FillRect(0, 0, 5, 10, 0x00102030u, QString(), 0);
    const QImage before = surface->image();

    surface->InvertRect(3, 2, 4, 5);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool inside = x >= 3 && x <= 6 && y >= 2 && y <= 6;
            QCOMPARE(surface->image().pixel(x, y), inside ? before.pixel(x, y) ^ 0x00FFFFFFu : before.pixel(x, y));
        }
    // Inverting the same area twice must give back the starting picture.
    surface->InvertRect(3, 2, 4, 5);
    QCOMPARE(surface->image(), before);
}

void tst_OffScreenDC::blastToScreen_data()
{
    QTest::addColumn<QRect>("blast");
    QTest::addColumn<QRect>("copied");

    QTest::newRow("full size") << QRect(0, 0, -1, -1) << QRect(0, 0, 16, 12);
    QTest::newRow("one cell") << QRect(3, 4, 5, 6) << QRect(3, 4, 5, 6);
    // A width or height of -1 means up to the surface's edge, counted from the starting point: 16
    // - 2 = 14 columns here, and 12 - 5 = 7 rows in the next row.
    QTest::newRow("full width from 2") << QRect(2, 3, -1, 4) << QRect(2, 3, 14, 4);
    QTest::newRow("full height from 5") << QRect(1, 5, 2, -1) << QRect(1, 5, 2, 7);
}

void tst_OffScreenDC::blastToScreen()
{
    QFETCH(QRect, blast);
    QFETCH(QRect, copied);

    // Declared before the surfaces that receive its address, so it is destroyed after them.
    ScreenDC screen(nullptr);
    screen.resize(QSize(16, 12));
    const auto blank = whiteSurface(16, 12, &screen);
    // Blasting a white surface first gives the screen a known content, so a red pixel outside the
    // copied area can only come from the second blast.
    blank->BlastToScreen(0, 0, -1, -1);

    OffScreenDC surface;
    surface.Initialize(&screen, 16, 12);
    surface.FillRect(0, 0, 16, 12, 0x000000FFu, QString(), 0);
    surface.BlastToScreen(blast.x(), blast.y(), blast.width(), blast.height());

    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 16; ++x)
            QCOMPARE(screen.image().pixel(x, y), copied.contains(x, y) ? qRgb(255, 0, 0) : rgb(White));
}

// Setting no font fails while none has been set, because there is nothing to go back to. After a
// font has been set it restores the one the surface started with, and repeating it changes
// nothing.
void tst_OffScreenDC::fontNoneRestoresTheStartingFont()
{
    // The fill covers the whole surface, so nothing of the previous drawing remains and two
    // results differ by font alone. The image is returned by value and is not changed by later
    // drawing.
    const auto drawn = [](OffScreenDC &surface) {
        surface.FillRect(0, 0, 200, 40, White, QStringLiteral("Hello 2001"), 4);
        return surface.image();
    };

    OffScreenDC surface;
    surface.Initialize(nullptr, 200, 40);
    QVERIFY(!surface.Font());
    try {
        surface.setFont(nullptr);
        QFAIL("setting none before any font must fail");
    } catch (const CalendarError &error) {
        QCOMPARE(error.number(), OffScreenDC::ErrorObjectNotSet);
    }
    const QImage starting = drawn(surface);

    auto big = std::make_shared<StdFont>();
    big->setName(QStringLiteral("Arial"));
    big->setSize(20);
    big->setBold(true);
    surface.setFont(big);
    QCOMPARE(surface.Font(), big);
    QVERIFY(drawn(surface) != starting);

    surface.setFont(nullptr);
    QVERIFY(!surface.Font());
    QCOMPARE(drawn(surface), starting);
    surface.setFont(nullptr); // already back at the starting font
    QCOMPARE(drawn(surface), starting);

    // Letting the surface go leaves the font object as it was, with no reference held.
    {
        OffScreenDC other;
        other.Initialize(nullptr, 5, 5);
        other.setFont(big);
    }
    // One surface gave the font up through setFont(nullptr) and the other by being destroyed, so
    // big must be the last owner.
    QCOMPARE(big.use_count(), 1);
    QCOMPARE(big->Size(), 20.0);
    QVERIFY(big->Bold());
}

void tst_OffScreenDC::fontIsTakenWhenSet()
{
    // The calendar sets Bold on its day font and then sets the font again: only then it shows.
    const auto font = testFont();
    OffScreenDC surface;
    surface.Initialize(nullptr, 100, 30);
    surface.setFont(font);
    surface.FillRect(0, 0, 100, 30, White, QStringLiteral("28"), 0);
    const QImage plain = surface.image();

    font->setBold(true);
    surface.FillRect(0, 0, 100, 30, White, QStringLiteral("28"), 0);
    // The font object is shared, yet changing it does not alter the drawing: the surface works
    // with what it took at setFont.
    QCOMPARE(surface.image(), plain);

    // Setting the same object again must read it afresh; skipping the call because the pointer is
    // unchanged would keep the plain text.
    surface.setFont(font);
    surface.FillRect(0, 0, 100, 30, White, QStringLiteral("28"), 0);
    QVERIFY(surface.image() != plain);
}

void tst_OffScreenDC::uninitialisedSurfaceIsHarmless()
{
    // Each size has a side of zero or less, so Initialize gets no area to make a picture from.
    // Inside the loop one surface is never initialised and the other is initialised with this
    // size.
    for (const QSize size : {QSize(-1, -1), QSize(0, 10), QSize(10, 0)}) {
        ScreenDC screen(nullptr);
        screen.resize(QSize(10, 10));
        OffScreenDC never;
        never.FillRect(0, 0, 10, 10, White, QStringLiteral("x"), 0);
        never.Draw3DRect(0, 0, 10, 10, QStringLiteral("x"), 0, OffScreenDC::AppearanceSelected);
        never.InvertRect(0, 0, 10, 10);
        never.BlastToScreen(0, 0, -1, -1);

        OffScreenDC empty;
        empty.Initialize(&screen, size.width(), size.height());
        empty.setFont(testFont());
        empty.FillRect(0, 0, 10, 10, White, QStringLiteral("x"), 0);
        empty.Draw3DRect(0, 0, 10, 10, QStringLiteral("x"), 0, OffScreenDC::AppearanceSelected);
        empty.InvertRect(0, 0, 10, 10);
        empty.BlastToScreen(0, 0, -1, -1);
        // Asks for an explicit 10 x 10 area as well, since -1 takes its extent from the surface
        // while this one exceeds what the surface has.
        empty.BlastToScreen(0, 0, 10, 10);
        // The drawing calls above have no result to compare; getting here without a crash or an
        // exception is their check.
        QVERIFY(empty.image().isNull());
    }
}

VANTLE_TEST_MAIN(tst_OffScreenDC)
#include "tst_offscreendc.moc"

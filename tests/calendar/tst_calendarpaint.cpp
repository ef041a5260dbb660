#include "calendar.h"
#include "calendartestaccess.h"
#include "olecolor.h"
#include "stdfont.h"
#include "testsupport.h"

#include <QFontDatabase>
#include <QLineEdit>
#include <QToolButton>

using Access = CalendarTestAccess;

namespace {

// A calendar of the design size on a date, fully drawn, in a window whose focus starts on
// another box below it (so a window that becomes active shows no focus frame).
struct Shown
{
    QWidget window;
    QLineEdit elsewhere{&window};
    Calendar &calendar = *new Calendar(&window);

    explicit Shown(const QDate &date, int startOfWeek = 0)
    {
        elsewhere.setGeometry(0, 190, 100, 20);
        window.resize(232, 215);
        calendar.UserControl_InitProperties();
        Access::state(calendar).StartOfWeek = startOfWeek;
        Access::place(calendar, date);
        window.show();
        calendar.setGeometry(0, 0, 232, 183);
        calendar.Refresh();
    }
    const QImage &screen() { return Access::screen(calendar); }
    QRect cell(int day)
    {
        const CalendarLayout &l = Access::layout(calendar);
        const CalendarState &s = Access::state(calendar);
        return QRect(l.DayCellLeft(day), l.DayCellTop(day), s.CellWidth, s.CellHeight);
    }
    QRect gridCell(int row, int column)
    {
        const CalendarState &s = Access::state(calendar);
        return QRect(s.DayGridRect.Left + column * s.CellWidth, s.DayGridRect.Top + row * s.CellHeight, s.CellWidth,
                     s.CellHeight);
    }
};

// The pixels in which two images of the same size differ.
QRegion difference(const QImage &a, const QImage &b)
{
    QRegion region;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                region += QRect(x, y, 1, 1);
    return region;
}

bool contains(const QImage &image, const QRect &area, QRgb colour)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == colour)
                return true;
    return false;
}

// A spot of colour put straight onto the screen image: only a copy over it removes it.
void mark(Calendar &calendar, const QPoint &at)
{
    QImage spot(calendar.size(), QImage::Format_RGB32);
    spot.fill(QColor(255, 0, 255));
    Access::screenDC(calendar).BitBlt(at.x(), at.y(), 3, 3, spot);
}

bool marked(Calendar &calendar, const QPoint &at)
{
    return Access::screen(calendar).pixel(at) == qRgb(255, 0, 255);
}

} // namespace

class tst_CalendarPaint : public QObject
{
    Q_OBJECT

private slots:
    void changeInsideMonthRedrawsTwoCells_data();
    void changeInsideMonthRedrawsTwoCells();
    void changeOfMonthRedrawsEverything_data();
    void changeOfMonthRedrawsEverything();
    void partialWaitingWhileHiddenDrawsAllWhenShown();
    void focusFrame();
    void runsOfDays();
    void dayStyleOverrides();
    void boldDayByWeight();
    void markedDays_data();
    void markedDays();
    void marksOfOtherMonthsChangeNothing();
    void todayFrame_data();
    void todayFrame();
    void headerFollowsStartOfWeek();
    void readOnlyMonthAndYear();
    void windowShowsScreenImage();
};

void tst_CalendarPaint::changeInsideMonthRedrawsTwoCells_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("day");

    QTest::newRow("later in the month") << QDate(1999, 3, 10) << 20;
    QTest::newRow("earlier, other row") << QDate(1999, 3, 31) << 1;
    QTest::newRow("neighbour") << QDate(2000, 2, 28) << 29;
    QTest::newRow("same day again") << QDate(1999, 3, 10) << 10;
}

// A new day inside the shown month draws and copies the old and the new cell only, and the
// result is what a full paint of the new date shows.
void tst_CalendarPaint::changeInsideMonthRedrawsTwoCells()
{
    QFETCH(QDate, start);
    QFETCH(int, day);

    Shown f(start);
    const QImage before = f.screen();
    const QPoint spot(100, 30); // in the header, outside every cell
    mark(f.calendar, spot);

    f.calendar.setDay(day);

    QVERIFY(marked(f.calendar, spot));
    QVERIFY(!Access::state(f.calendar).PartialRepaintPending);
    const QRegion changed = difference(before, f.screen()) - QRect(spot, QSize(3, 3));
    const QRegion cells = QRegion(f.cell(start.day())) + f.cell(day);
    QCOMPARE(changed - cells, QRegion());
    if (day != start.day()) {
        QVERIFY(changed.intersects(f.cell(start.day())));
        QVERIFY(changed.intersects(f.cell(day)));
    }

    Shown reference(QDate(start.year(), start.month(), day));
    QCOMPARE(difference(f.screen(), reference.screen()), QRegion(QRect(spot, QSize(3, 3))));
}

void tst_CalendarPaint::changeOfMonthRedrawsEverything_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QDate>("target");

    QTest::newRow("next month") << QDate(1999, 3, 10) << QDate(1999, 4, 10);
    QTest::newRow("other year, same month") << QDate(1999, 3, 10) << QDate(2000, 3, 10);
    QTest::newRow("grey day of the next month") << QDate(1999, 3, 31) << QDate(1999, 4, 2);
}

void tst_CalendarPaint::changeOfMonthRedrawsEverything()
{
    QFETCH(QDate, start);
    QFETCH(QDate, target);

    Shown f(start);
    const QPoint spot(100, 30);
    mark(f.calendar, spot);
    f.calendar.setValue(target);

    QVERIFY(!marked(f.calendar, spot));
    Shown reference(target);
    QCOMPARE(difference(f.screen(), reference.screen()), QRegion());
}

// A change made before the control had a size leaves a partial repaint waiting; the first
// paint after it is shown must still draw the whole control.
void tst_CalendarPaint::partialWaitingWhileHiddenDrawsAllWhenShown()
{
    QWidget window;
    QLineEdit elsewhere(&window);
    elsewhere.setGeometry(0, 190, 100, 20);
    auto &calendar = *new Calendar(&window);
    calendar.UserControl_InitProperties();
    Access::place(calendar, QDate(1999, 3, 10));
    calendar.setDay(20);
    QVERIFY(Access::state(calendar).PartialRepaintPending);

    calendar.setGeometry(0, 0, 232, 183);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!Access::state(calendar).PartialRepaintPending);

    Shown reference(QDate(1999, 3, 20));
    QCOMPARE(difference(Access::screen(calendar), reference.screen()), QRegion());
}

void tst_CalendarPaint::focusFrame()
{
    Shown f(QDate(1999, 3, 10));
    f.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&f.window));
    const QImage without = f.screen();
    QCOMPARE(difference(without, Shown(QDate(1999, 3, 10)).screen()), QRegion());
    const QRect frame = Access::state(f.calendar).FocusRect.toQRect();
    QCOMPARE(frame, f.cell(10).adjusted(1, 1, -1, -1));

    Access::ctlFocus(f.calendar)->setFocus();
    QVERIFY(Access::ctlFocus(f.calendar)->hasFocus());
    const QRegion dots = difference(without, f.screen());
    QVERIFY(!dots.isEmpty());
    QCOMPARE(dots - frame, QRegion());                       // on the frame's edge only
    QCOMPARE(dots & frame.adjusted(1, 1, -1, -1), QRegion()); // not inside it

    // While the grid has the focus every paint ends with the frame, at the new day's cell.
    f.calendar.setDay(20);
    const QImage afterPartial = f.screen();
    f.calendar.Refresh();
    QCOMPARE(difference(afterPartial, f.screen()), QRegion());
    QVERIFY(!difference(afterPartial, Shown(QDate(1999, 3, 20)).screen()).isEmpty());

    // Another box takes the focus: the frame goes, nothing else changes.
    f.calendar.findChild<QLineEdit *>("txtYear")->setFocus();
    QCOMPARE(difference(f.screen(), Shown(QDate(1999, 3, 20)).screen()), QRegion());
    f.calendar.Refresh();
    QCOMPARE(difference(f.screen(), Shown(QDate(1999, 3, 20)).screen()), QRegion());
}

// Grey days of the neighbouring months around the month's days in DayColor; the selected day
// inverted.
void tst_CalendarPaint::runsOfDays()
{
    Shown f(QDate(1999, 3, 10), 1); // Sunday first: 28 February leads, 1 to 10 April trail
    f.calendar.setDayColor(0x000000FF); // red
    const QImage &screen = f.screen();
    const QRgb red = qRgb(255, 0, 0);
    const QRgb grey = qRgb(128, 128, 128);

    QVERIFY(contains(screen, f.gridCell(0, 0), grey));
    QVERIFY(!contains(screen, f.gridCell(0, 0), red));
    QVERIFY(contains(screen, f.gridCell(0, 1), red)); // 1 March
    QVERIFY(contains(screen, f.gridCell(4, 3), red)); // 31 March
    QVERIFY(contains(screen, f.gridCell(4, 4), grey)); // 1 April
    QVERIFY(contains(screen, f.gridCell(5, 6), grey)); // 10 April
    QVERIFY(!contains(screen, f.gridCell(5, 6), red));

    // The selected day: face and number inverted, the frame black at top and left.
    const QRect selected = f.cell(10);
    const quint32 face = GetSysColor(SysColor::COLOR_BTNFACE);
    QCOMPARE(screen.pixel(selected.topLeft() + QPoint(2, 2)), colorFromRgb(face ^ 0xFFFFFFu).rgb());
    QCOMPARE(screen.pixel(selected.topLeft()), qRgb(0, 0, 0));
    QCOMPARE(screen.pixel(f.cell(11).topLeft() + QPoint(2, 2)), colorFromRgb(face).rgb());
    // A grey 10 of April is not selected.
    QCOMPARE(screen.pixel(f.gridCell(5, 6).topLeft() + QPoint(2, 2)), colorFromRgb(face).rgb());
}

// A bold override shows on its day of the month only, and the day font is itself again after.
void tst_CalendarPaint::dayStyleOverrides()
{
    auto font = std::make_shared<StdFont>();
    font->setWeight(600); // bold, but not the weight Bold would set
    Shown plain(QDate(1999, 3, 10), 1);
    plain.calendar.setDayFont(std::make_shared<StdFont>(*font));
    Shown styled(QDate(1999, 3, 10), 1);
    styled.calendar.setDayFont(font);
    Access::state(styled.calendar).DayBoldOverrides[31] = 1;   // not bold
    Access::state(styled.calendar).DayItalicOverrides[1] = -1; // italic
    styled.calendar.Refresh();

    const QRegion changed = difference(plain.screen(), styled.screen());
    QVERIFY(changed.intersects(styled.cell(31)));
    QVERIFY(changed.intersects(styled.cell(1)));
    QCOMPARE(changed - styled.cell(31) - styled.cell(1), QRegion()); // not the grey 1 of April
    QCOMPARE(font->Weight(), short(600));
    QCOMPARE(font->Italic(), false);

    // The partial path applies the same overrides.
    styled.calendar.setDay(31);
    plain.calendar.setDay(31);
    Access::state(styled.calendar).DayBoldOverrides[31] = 0;
    QVERIFY(!difference(plain.screen(), styled.screen()).isEmpty());
    QCOMPARE(font->Weight(), short(600));
}

// The header names the weekday of each column; compared as pictures of the labels.
// A day set bold is drawn at the bold weight whatever the cell before it left in the font: on a
// 600-weight day font (bold to Bold(), yet lighter than 700) it looks as on a 700 font, in a full
// paint and in a partial one.
void tst_CalendarPaint::boldDayByWeight()
{
    // A face without a bold of its own: Qt thickens 700 and draws 600 as it is.
    const QString family = QStringLiteral("DejaVu Math TeX Gyre");
    if (!QFontDatabase::families().contains(family))
        QSKIP("needs the DejaVu Math TeX Gyre face (fonts-dejavu-extra)");
    const auto dayFont = [&](short weight) {
        auto result = std::make_shared<StdFont>();
        result->setName(family);
        result->setSize(10);
        result->setWeight(weight);
        return result;
    };
    Shown semi(QDate(1999, 3, 10), 1);
    semi.calendar.setDayFont(dayFont(600));
    Shown bold(QDate(1999, 3, 10), 1);
    bold.calendar.setDayFont(dayFont(700));
    const auto look = [](Shown &shown, int day) { return shown.screen().copy(shown.cell(day)); };
    const QImage semiFour = look(semi, 4);
    QVERIFY(look(semi, 5) != look(bold, 5));

    semi.calendar.setDayBold(5, true);
    semi.calendar.Refresh();
    QCOMPARE(look(semi, 5), look(bold, 5));
    QCOMPARE(look(semi, 4), semiFour);

    semi.calendar.setDay(5);
    bold.calendar.setDay(5);
    QCOMPARE(look(semi, 5), look(bold, 5));
    QCOMPARE(semi.calendar.DayFont()->Weight(), short(600));
}

// A marked day of the shown month is drawn as a bold day is, in its cell only, selected or not,
// in a full paint and after a partial one; an explicit DayBold off wins over the mark.
void tst_CalendarPaint::markedDays_data()
{
    QTest::addColumn<int>("day");
    QTest::addColumn<int>("selected");
    QTest::newRow("unselected") << 17 << 10;
    QTest::newRow("selected") << 10 << 10;
    QTest::newRow("last day") << 31 << 2;
}

void tst_CalendarPaint::markedDays()
{
    QFETCH(int, day);
    QFETCH(int, selected);
    Shown plain(QDate(1999, 3, selected), 1);
    Shown marked(QDate(1999, 3, selected), 1);
    Shown bold(QDate(1999, 3, selected), 1);
    marked.calendar.setMarkedDays({QDate(1999, 3, day)});
    bold.calendar.setDayBold(day, true);
    bold.calendar.Refresh();

    const QRegion changed = difference(plain.screen(), marked.screen());
    QVERIFY(!changed.isEmpty());
    QCOMPARE(changed - marked.cell(day), QRegion());
    QCOMPARE(marked.screen(), bold.screen());
    QCOMPARE(marked.calendar.DayFont()->Weight(), StdFont::WeightNormal);

    // Moving the selection onto the day and off again repaints two cells only; the mark stays.
    const int elsewhere = day == 1 ? 2 : 1;
    for (int to : {day, elsewhere}) {
        marked.calendar.setDay(to);
        bold.calendar.setDay(to);
        QCOMPARE(marked.screen(), bold.screen());
    }

    marked.calendar.setDayBold(day, false);
    marked.calendar.Refresh();
    plain.calendar.setDay(elsewhere);
    QCOMPARE(marked.screen(), plain.screen());
}

// Marks of other months, even of the grey days in view, leave the picture as it was.
void tst_CalendarPaint::marksOfOtherMonthsChangeNothing()
{
    Shown plain(QDate(1999, 3, 10), 1);
    Shown marked(QDate(1999, 3, 10), 1);
    marked.calendar.setMarkedDays({QDate(1999, 2, 28), QDate(1999, 4, 1), QDate(1998, 3, 17), QDate(2000, 3, 17)});
    QCOMPARE(marked.screen(), plain.screen());
}

// Today gets a frame inside its cell, in the day colour (inverted on the selected day), and nothing
// else changes; a today outside the shown month draws nothing.
void tst_CalendarPaint::todayFrame_data()
{
    QTest::addColumn<QDate>("today");
    QTest::addColumn<int>("selected");
    QTest::newRow("unselected") << QDate(1999, 3, 17) << 10;
    QTest::newRow("selected") << QDate(1999, 3, 10) << 10;
    QTest::newRow("next month") << QDate(1999, 4, 1) << 10;
    QTest::newRow("same day, other year") << QDate(2000, 3, 17) << 10;
}

void tst_CalendarPaint::todayFrame()
{
    QFETCH(QDate, today);
    QFETCH(int, selected);
    Shown plain(QDate(1999, 3, selected), 1);
    plain.calendar.setToday(QDate(1999, 5, 1));
    Shown framed(QDate(1999, 3, selected), 1);
    framed.calendar.setToday(today);

    const QRegion changed = difference(plain.screen(), framed.screen());
    if (today.month() != 3 || today.year() != 1999) {
        QCOMPARE(changed, QRegion());
        return;
    }
    const QRect cell = framed.cell(today.day());
    QCOMPARE(changed - cell, QRegion());
    const QRgb text = today.day() == selected ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    for (const QPoint &corner : {cell.topLeft() + QPoint(2, 2), cell.bottomRight() - QPoint(2, 2)})
        QCOMPARE(framed.screen().pixel(corner), text);
    QCOMPARE(framed.screen().pixel(cell.topLeft() + QPoint(3, 3)), plain.screen().pixel(cell.topLeft() + QPoint(3, 3)));

    // The partial repaint that moves the selection off today keeps the frame.
    framed.calendar.setDay(today.day() == 1 ? 2 : 1);
    QCOMPARE(framed.screen().pixel(cell.topLeft() + QPoint(2, 2)), qRgb(0, 0, 0));
}

void tst_CalendarPaint::headerFollowsStartOfWeek()
{
    Shown sunday(QDate(1999, 3, 10), 1);
    Shown monday(QDate(1999, 3, 10), 2);
    Shown system(QDate(1999, 3, 10), 0); // United Kingdom: Monday
    const CalendarState &s = Access::state(sunday.calendar);
    auto label = [&](Shown &shown, int column) {
        return shown.screen().copy(QRect(s.DayNameRect.Left + column * s.CellWidth, s.DayNameRect.Top,
                                         s.CellWidth, s.DayNameRect.Bottom - s.DayNameRect.Top));
    };
    QCOMPARE(label(monday, 0), label(sunday, 1));
    QCOMPARE(label(monday, 5), label(sunday, 6));
    QCOMPARE(label(monday, 6), label(sunday, 0));
    QVERIFY(label(monday, 0) != label(sunday, 0));
    for (int column = 0; column < 7; ++column)
        QCOMPARE(label(system, column), label(monday, column));
}

// A read-only month or year is painted where its box would be, in the day-name colour.
void tst_CalendarPaint::readOnlyMonthAndYear()
{
    Shown f(QDate(1999, 3, 10));
    f.calendar.setDayNameColor(0x00FF0000); // blue
    const QRgb blue = qRgb(0, 0, 255);
    auto *cbxMonth = Access::cbxMonth(f.calendar);
    auto *txtYear = Access::txtYear(f.calendar);
    QVERIFY(!contains(f.screen(), cbxMonth->geometry(), blue));

    CalendarState &s = Access::state(f.calendar);
    s.MonthReadOnly = true;
    s.YearReadOnly = true;
    cbxMonth->hide();
    txtYear->hide();
    f.calendar.Refresh();
    QVERIFY(contains(f.screen(), cbxMonth->geometry(), blue));
    QVERIFY(contains(f.screen(), txtYear->geometry(), blue));
    // Sunken: shadow at the top left.
    QCOMPARE(f.screen().pixel(cbxMonth->geometry().topLeft()), colorFromRgb(GetSysColor(SysColor::COLOR_BTNSHADOW)).rgb());

    // A new month shows at once.
    const QImage march = f.screen();
    f.calendar.setMonth(4);
    QVERIFY(!difference(march, f.screen()).intersected(cbxMonth->geometry()).isEmpty());
}

// What the window shows is the screen image.
void tst_CalendarPaint::windowShowsScreenImage()
{
    Shown f(QDate(1999, 3, 10));
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    Access::cbxMonth(f.calendar)->hide();
    Access::txtYear(f.calendar)->hide();
    f.calendar.findChild<QToolButton *>("btnPrev")->hide();
    f.calendar.findChild<QToolButton *>("btnNext")->hide();
    const QImage shown = f.calendar.grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown, f.screen().convertToFormat(QImage::Format_RGB32));
}

VANTLE_TEST_MAIN(tst_CalendarPaint)
#include "tst_calendarpaint.moc"

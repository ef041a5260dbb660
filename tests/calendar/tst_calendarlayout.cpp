/*
 * Checks the geometry of a month calendar: where the navigation row, weekday header and day cells
 * lie, which date a pixel hits and which dates fill the six rows of seven cells. The tests build a
 * Laid, which runs Create once, and then call resized, which runs Resize; both write into the
 * shared CalendarState and the NavigationPlacement that the tests read back. Create settles the
 * vertical places, and cells have no size until a resize. Tests that need another setting change
 * the state between those two steps.
 */
#include "calendarerror.h"
#include "calendarlayout.h"
#include "testsupport.h"

namespace {

// A calendar's state laid out as created with the design sizes and a 13-pixel text height.
struct Laid
{
    // Has to be declared before layout, because members are initialised in declaration order and
    // layout is built from this state. The layout keeps working on it, which is why tests can
    // change s and see the next resize follow.
    CalendarState s;
    CalendarLayout layout{s};
    NavigationPlacement nav = NavigationPlacement::designSizes();

    // By default the month shown is August 1999 with Sunday first. Its 1st is a Sunday, so the
    // grid has no leading days and cell (0, 0) is 1 August. A startOfWeek of 1 means Sunday, 2
    // Monday and so on up to 7 for Saturday; 0 takes the locale's first day.
    explicit Laid(const QDate &shown = QDate(1999, 8, 1), int startOfWeek = 1)
    {
        s.Day = shown.day();
        s.Month = shown.month();
        s.Year = shown.year();
        s.StartOfWeek = startOfWeek;
        s.ShowIterrationButtons = true;
        layout.Create(nav, 13);
    }
    Laid &resized(double w, double h)
    {
        // The same nav goes in on each call, so anything a resize does not place keeps its value
        // from the step before.
        layout.Resize(w, h, nav);
        return *this;
    }
};

} // namespace

class tst_CalendarLayout : public QObject
{
    Q_OBJECT

private slots:
    void create();
    void resize_data();
    void resize();
    void narrowRowKeepsMonthWidth();
    void focusFollowsResize();
    void hitTest_data();
    void hitTest();
    void hitTestWithoutCells_data();
    void hitTestWithoutCells();
    void grid_data();
    void grid();
    void systemFirstDayOfWeek();
};

void tst_CalendarLayout::create()
{
    Laid l;
    // The order is left, top, right, bottom. The right edges, and the bottom of the day grid, stay
    // 0 until a resize supplies the control's size.
    QCOMPARE(l.s.NavigationRect, (RECT{1, 1, 0, 25}));
    QCOMPARE(l.s.DayNameRect, (RECT{1, 25, 0, 44}));
    QCOMPARE(l.s.DayGridRect, (RECT{1, 44, 0, 0}));
    QCOMPARE(l.nav.btnPrev, QRect(1, 1, 17, 24));
    QCOMPARE(l.nav.btnNext.top(), 1);
    QCOMPARE(l.nav.btnNext.size(), QSize(17, 24));
    QCOMPARE(l.nav.cbxMonth.topLeft(), QPoint(20, 3));
    QCOMPARE(l.nav.cbxMonth.height(), 21);
    QCOMPARE(l.nav.txtYear.top(), 3);
    QCOMPARE(l.nav.txtYear.size(), QSize(33, 21));
    QCOMPARE(l.s.CellWidth, 0);
    QCOMPARE(l.s.CellHeight, 0);
}

void tst_CalendarLayout::resize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<bool>("buttons");
    QTest::addColumn<bool>("monthReadOnly");
    QTest::addColumn<int>("cellWidth");
    QTest::addColumn<int>("right");
    QTest::addColumn<int>("nextLeft");
    QTest::addColumn<bool>("boxesShown"); // the row has room for them
    QTest::addColumn<int>("monthLeft");
    QTest::addColumn<int>("monthWidth");
    QTest::addColumn<int>("yearLeft");

    // The expected numbers hang together. The cell width is (232 - 2) / 7 = 32 truncated, and the
    // right edge is 1 + 7 * 32 = 225. The next button is 17 wide, so it starts at 208. The year
    // box is 33 wide with a gap of 2, so it starts at 173, and the month box fills 20 to 173,
    // which is 153.
    QTest::newRow("design size 232") << 232.0 << true << false << 32 << 225 << 208 << true << 20 << 153 << 173;
    QTest::newRow("238") << 238.0 << true << false << 33 << 232 << 215 << true << 20 << 160 << 180;
    QTest::newRow("237 truncates") << 237.0 << true << false << 33 << 232 << 215 << true << 20 << 160 << 180;
    // Tells the rounding modes apart: rounded up to 233, the width would give (233 - 2) / 7 = 33,
    // not 32.
    QTest::newRow("232.5 rounds to even") << 232.5 << true << false << 32 << 225 << 208 << true << 20 << 153 << 173;
    // Too narrow: both boxes hidden, nothing else moves.
    QTest::newRow("85 too narrow") << 85.0 << true << false << 11 << 78 << 61 << false << 20 << 100 << 0;
    // One pixel more than the row above makes the cell 12 wide and the row seven pixels longer.
    // The year box then starts at 68 - 2 - 33 = 33, which leaves 13 for the month box; at 85 only
    // 6 would be left.
    QTest::newRow("86 fits") << 86.0 << true << false << 12 << 85 << 68 << true << 20 << 13 << 33;
    // The next button is placed even while hidden, but the boxes use its room: the month box
    // starts at 3 and the year box at 225 - 2 - 33 = 190.
    QTest::newRow("buttons hidden") << 232.0 << false << false << 32 << 225 << 208 << true << 3 << 187 << 190;
    QTest::newRow("buttons hidden, 85 still shows boxes")
        << 85.0 << false << false << 11 << 78 << 61 << true << 3 << 40 << 43;
    QTest::newRow("month read-only stays hidden") << 232.0 << true << true << 32 << 225 << 208 << true << 20 << 153 << 173;
}

void tst_CalendarLayout::resize()
{
    QFETCH(double, width);
    QFETCH(bool, buttons);
    QFETCH(bool, monthReadOnly);
    QFETCH(int, cellWidth);
    QFETCH(int, right);
    QFETCH(int, nextLeft);
    QFETCH(bool, boxesShown);
    QFETCH(int, monthLeft);
    QFETCH(int, monthWidth);
    QFETCH(int, yearLeft);

    Laid l;
    // Set after creation but before the resize, which is the step that reads both flags.
    l.s.ShowIterrationButtons = buttons;
    l.s.MonthReadOnly = monthReadOnly;
    l.resized(width, 183);

    QCOMPARE(l.s.CellWidth, cellWidth);
    QCOMPARE(l.s.CellHeight, 23);
    QCOMPARE(l.s.NavigationRect, (RECT{1, 1, right, 25}));
    QCOMPARE(l.s.DayNameRect, (RECT{1, 25, right, 44}));
    QCOMPARE(l.s.DayGridRect, (RECT{1, 44, right, 183}));
    QCOMPARE(l.nav.btnNext.left(), nextLeft);
    QCOMPARE(l.nav.cbxMonthVisible, boxesShown && !monthReadOnly);
    QCOMPARE(l.nav.txtYearVisible, boxesShown);
    QCOMPARE(l.nav.cbxMonth.left(), monthLeft);
    QCOMPARE(l.nav.cbxMonth.width(), monthWidth);
    QCOMPARE(l.nav.txtYear.left(), yearLeft);
    // The boxes touch only where they were placed; in a row that is too narrow they keep their old
    // positions. QRect::right() is the last pixel inside, hence the + 1.
    if (boxesShown)
        QCOMPARE(l.nav.cbxMonth.right() + 1, l.nav.txtYear.left());
    // Vertical places are creation's business.
    QCOMPARE(l.nav.cbxMonth.top(), 3);
    QCOMPARE(l.nav.txtYear.top(), 3);
}

// Without buttons a very narrow row puts the year box left of the month box; the month box
// then keeps the width it had rather than taking a negative one.
void tst_CalendarLayout::narrowRowKeepsMonthWidth()
{
    Laid l;
    l.s.ShowIterrationButtons = false;
    l.resized(100, 183);
    // At 100 the right edge is 99, so the year box starts at 64 and the month box is 61 wide. At
    // 30 the same sum would be -6 - 3 = -9.
    const int before = l.nav.cbxMonth.width();
    l.resized(30, 183); // NavigationRect.Right 29: year box left -6
    QCOMPARE(l.nav.txtYear.left(), -6);
    QCOMPARE(l.nav.cbxMonth.left(), 3);
    QCOMPARE(l.nav.cbxMonth.width(), before);
    QVERIFY(l.nav.cbxMonthVisible);
}

void tst_CalendarLayout::focusFollowsResize()
{
    Laid l(QDate(1999, 8, 11)); // Wednesday of the second row with Sunday first
    l.resized(232, 183);
    // The frame lies one pixel inside the cell on each side. 11 August is in row 1, column 3, so
    // it spans 98 to 128 across and 68 to 89 down. The resize moves it without any separate call.
    QCOMPARE(l.s.FocusRect, (RECT{1 + 3 * 32 + 1, 44 + 23 + 1, 1 + 4 * 32 - 1, 44 + 2 * 23 - 1}));
    l.resized(300, 250); // CellWidth 42, CellHeight 34
    QCOMPARE(l.s.FocusRect, (RECT{1 + 3 * 42 + 1, 44 + 34 + 1, 1 + 4 * 42 - 1, 44 + 2 * 34 - 1}));

    Laid none;
    none.s.Day = 0; // no date yet: the frame is left alone
    none.s.FocusRect = RECT{7, 7, 7, 7};
    none.resized(232, 183);
    QCOMPARE(none.s.FocusRect, (RECT{7, 7, 7, 7}));
}

void tst_CalendarLayout::hitTest_data()
{
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("area");
    QTest::addColumn<QDate>("date"); // invalid: left as passed

    // August 1999, Sunday first: the grid starts on Sunday 1 August. 232 wide: cells of 32,
    // grid right edge 225; 183 high: cells of 23, rows end at 182.
    const QDate none;
    QTest::newRow("top line of the control") << 183 << 10 << 0 << int(AreaNone) << none;
    QTest::newRow("navigation row") << 183 << 10 << 1 << int(AreaNavigation) << none;
    QTest::newRow("shared line 25 is navigation") << 183 << 10 << 25 << int(AreaNavigation) << none;
    QTest::newRow("header") << 183 << 10 << 26 << int(AreaDayNames) << none;
    QTest::newRow("shared line 44 is header") << 183 << 10 << 44 << int(AreaDayNames) << none;
    QTest::newRow("45 is row 0") << 183 << 10 << 45 << int(AreaDays) << QDate(1999, 8, 1);
    // The area has no left limit, so columns can go negative: x 1 gives column -1, the day before
    // 1 August, and x -40 further down gives column -2.
    QTest::newRow("x 1 is the day before the grid") << 183 << 1 << 50 << int(AreaDays) << QDate(1999, 7, 31);
    QTest::newRow("x 2 is the first cell") << 183 << 2 << 50 << int(AreaDays) << QDate(1999, 8, 1);
    // A cell owns the pixels after its left line up to and including its right line. The column is
    // (x - 1) / 32 rounded up, less one: x 33 gives 1 - 1 = 0, and x 34 gives 2 - 1 = 1. Rows work
    // the same way from 44 in steps of 23.
    QTest::newRow("column's first line counts left") << 183 << 33 << 50 << int(AreaDays) << QDate(1999, 8, 1);
    QTest::newRow("next pixel is column 1") << 183 << 34 << 50 << int(AreaDays) << QDate(1999, 8, 2);
    QTest::newRow("row's first line counts up") << 183 << 10 << 67 << int(AreaDays) << QDate(1999, 8, 1);
    QTest::newRow("next pixel is row 1") << 183 << 10 << 68 << int(AreaDays) << QDate(1999, 8, 8);
    QTest::newRow("grid's right edge is inclusive") << 183 << 225 << 50 << int(AreaDays) << QDate(1999, 8, 7);
    QTest::newRow("last cell") << 183 << 200 << 170 << int(AreaDays) << QDate(1999, 9, 11);
    QTest::newRow("no left edge") << 183 << -40 << 50 << int(AreaDays) << QDate(1999, 7, 30);
    QTest::newRow("right of the grid, in the control") << 183 << 230 << 50 << int(AreaNone) << none;
    QTest::newRow("right of the grid, navigation row") << 183 << 226 << 10 << int(AreaNone) << none;
    QTest::newRow("right of the grid, header") << 183 << 226 << 30 << int(AreaNone) << none;
    // The six rows end at 44 + 6 * 23 = 182, but the area reaches to 183. That line counts as row
    // 6, so column 0 is 42 days after 1 August, a date beyond the last drawn cell.
    QTest::newRow("bottom line is inclusive") << 183 << 10 << 183 << int(AreaDays) << QDate(1999, 9, 12);
    QTest::newRow("below the control") << 183 << 10 << 184 << int(AreaNone) << none;
    // 187 high: cells of 23, a strip of five lines below row 5.
    QTest::newRow("strip below row 5 gives row 6") << 187 << 10 << 184 << int(AreaDays) << QDate(1999, 9, 12);
    QTest::newRow("last line of row 5") << 187 << 10 << 182 << int(AreaDays) << QDate(1999, 9, 5);
}

void tst_CalendarLayout::hitTest()
{
    QFETCH(int, height);
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(int, area);
    QFETCH(QDate, date);

    Laid l;
    l.resized(232, height);
    // An unlikely date that no row expects, so a date written where none belongs shows up.
    // Starting the area at AreaNavigation likewise proves that AreaNone is really assigned.
    const QDate passed(2222, 2, 2);
    CalendarArea hitArea = AreaNavigation;
    QDate hitDate = passed;
    l.layout.HitTest(x, y, hitArea, hitDate);
    QCOMPARE(int(hitArea), area);
    QCOMPARE(hitDate, date.isValid() ? date : passed);
}

void tst_CalendarLayout::hitTestWithoutCells_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");

    // The grid runs from 44 to 49, and five lines shared by six rows truncate to a height of 0.
    QTest::newRow("no cell height") << 232 << 49 << 10 << 45;
    // (8 - 2) / 7 truncates to 0, which puts the right edge at 1. That edge is inclusive, so x 1
    // is the last pixel still inside the grid.
    QTest::newRow("no cell width") << 8 << 183 << 1 << 60;
}

// A grid whose cells have no size reports an error for a point in it, never a date.
void tst_CalendarLayout::hitTestWithoutCells()
{
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, x);
    QFETCH(int, y);

    Laid l;
    l.resized(width, height);
    const QDate passed(2222, 2, 2);
    CalendarArea area = AreaNone;
    QDate hitDate = passed;
    try {
        l.layout.HitTest(x, y, area, hitDate);
        QFAIL("no error");
    } catch (const CalendarError &e) {
        QCOMPARE(e.number(), CalendarError::ErrorDivisionByZero);
    }
    // The area is set before the error is raised, while the date keeps what the caller passed in.
    QCOMPARE(area, AreaDays);
    QCOMPARE(hitDate, passed);

    // Above the grid nothing is divided.
    l.layout.HitTest(x, 10, area, hitDate);
    QCOMPARE(area, AreaNavigation);
}

void tst_CalendarLayout::grid_data()
{
    QTest::addColumn<QDate>("shown");
    QTest::addColumn<int>("startOfWeek");
    // The day of the previous month in the first cell, or 0 when the shown month starts there. The
    // next column is the last such leading day, or -1 when there are none.
    QTest::addColumn<int>("firstShown");
    QTest::addColumn<int>("lastLeading");
    QTest::addColumn<QDate>("firstCell");
    QTest::addColumn<QDate>("lastCell");
    QTest::addColumn<int>("day");       // a day of the shown month ...
    QTest::addColumn<int>("dayRow");    // ... and its cell
    QTest::addColumn<int>("dayColumn");

    QTest::newRow("August 1999, 1st on Sunday, Sunday first")
        << QDate(1999, 8, 1) << 1 << 0 << -1 << QDate(1999, 8, 1) << QDate(1999, 9, 11) << 1 << 0 << 0;
    QTest::newRow("March 1999, one leading day")
        << QDate(1999, 3, 1) << 1 << 28 << 28 << QDate(1999, 2, 28) << QDate(1999, 4, 10) << 1 << 0 << 1;
    // A day's cell index is the number of leading days plus the day less one. Six days lead here,
    // 26 to 31 December, so day 31 has index 36: row 36 / 7 = 5, column 36 % 7 = 1.
    QTest::newRow("January 2000, 1st in column 6, day 31 in row 5")
        << QDate(2000, 1, 1) << 1 << 26 << 31 << QDate(1999, 12, 26) << QDate(2000, 2, 5) << 31 << 5 << 1;
    QTest::newRow("August 1999, Monday first")
        << QDate(1999, 8, 1) << 2 << 26 << 31 << QDate(1999, 7, 26) << QDate(1999, 9, 5) << 31 << 5 << 1;
    QTest::newRow("March 1999, Monday first: no leading days")
        << QDate(1999, 3, 1) << 2 << 0 << -1 << QDate(1999, 3, 1) << QDate(1999, 4, 11) << 31 << 4 << 2;
    // Expects Monday for StartOfWeek 0, so it depends on the default locale being one whose week
    // starts on Monday.
    QTest::newRow("March 1999, system first day (Monday)")
        << QDate(1999, 3, 1) << 0 << 0 << -1 << QDate(1999, 3, 1) << QDate(1999, 4, 11) << 14 << 1 << 6;
    QTest::newRow("February 2004, Saturday first")
        << QDate(2004, 2, 1) << 7 << 31 << 31 << QDate(2004, 1, 31) << QDate(2004, 3, 12) << 29 << 4 << 1;
    QTest::newRow("February 1999 from 1st on Monday, Tuesday first")
        << QDate(1999, 2, 1) << 3 << 26 << 31 << QDate(1999, 1, 26) << QDate(1999, 3, 8) << 28 << 4 << 5;
}

void tst_CalendarLayout::grid()
{
    QFETCH(QDate, shown);
    QFETCH(int, startOfWeek);
    QFETCH(int, firstShown);
    QFETCH(int, lastLeading);
    QFETCH(QDate, firstCell);
    QFETCH(QDate, lastCell);
    QFETCH(int, day);
    QFETCH(int, dayRow);
    QFETCH(int, dayColumn);

    Laid l(shown, startOfWeek);
    l.resized(232, 183);

    // Starts at 99, which no row expects, so a result of 0 or -1 must have been written by
    // GridStart.
    std::int32_t first = 99, last = 99;
    l.layout.GridStart(shown.month(), shown.year(), first, last);
    QCOMPARE(first, firstShown);
    QCOMPARE(last, lastLeading);
    QCOMPARE(l.layout.CellDate(0, 0), firstCell);
    QCOMPARE(l.layout.CellDate(5, 6), lastCell);
    QCOMPARE(l.layout.DayCellLeft(day), 1 + dayColumn * 32);
    QCOMPARE(l.layout.DayCellTop(day), 44 + dayRow * 23);
    QCOMPARE(l.layout.CellDate(dayRow, dayColumn), QDate(shown.year(), shown.month(), day));
    // The cell's own pixels lead back to the same date.
    CalendarArea area;
    QDate hit;
    // The + 1 is needed because a cell's first line and first column belong to the neighbours
    // above and to the left. For 31 January 2000 the corner (33, 159) itself would hit row 4,
    // column 0.
    l.layout.HitTest(l.layout.DayCellLeft(day) + 1, l.layout.DayCellTop(day) + 1, area, hit);
    QCOMPARE(hit, QDate(shown.year(), shown.month(), day));
}

// StartOfWeek 0 follows the locale in force when the grid is computed.
void tst_CalendarLayout::systemFirstDayOfWeek()
{
    Laid l(QDate(1999, 8, 1), 0);
    // Positions count from 1, not 0, and need no resize because no cell size is involved.
    QCOMPARE(l.layout.WeekdayPosition(QDate(1999, 8, 2)), 1); // Monday, United Kingdom

    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const int usPosition = l.layout.WeekdayPosition(QDate(1999, 8, 2));
    // The default locale is shared by the whole process, so it is put back before the comparison.
    // A failing QCOMPARE returns at once and would otherwise leave later tests with Sunday as the
    // system's first day.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QCOMPARE(usPosition, 2); // Sunday first
}

VANTLE_TEST_MAIN(tst_CalendarLayout)
#include "tst_calendarlayout.moc"

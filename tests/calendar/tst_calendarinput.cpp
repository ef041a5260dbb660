#include "calendar.h"
#include "calendarhost.h"
#include "calendartestaccess.h"
#include "testsupport.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

using Access = CalendarTestAccess;

namespace {

QString text(const QDate &d)
{
    return d.toString(Qt::ISODate);
}

class Host : public CalendarHost
{
public:
    bool canPropertyChange(const QString &) override { return allow; }
    void inputRefused(const QWidget &) override { ++refused; }
    bool allow = true;
    int refused = 0;
};

// A window that notes the keys that reach it.
class Window : public QWidget
{
public:
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent *event) override { keys << event->key(); }
};

// A calendar of the design size on a date, in an active window, with another box to hold the
// focus. The log holds the calendar's events in order; DateChange notes the dates.
struct Fixture
{
    Window window;
    QLineEdit elsewhere{&window};
    Calendar &calendar = *new Calendar(&window);
    Host host;
    QStringList log;
    bool cancel = false;

    QLineEdit *ctlFocus = Access::ctlFocus(calendar);
    QLineEdit *txtYear = Access::txtYear(calendar);
    QComboBox *cbxMonth = Access::cbxMonth(calendar);
    QToolButton *btnNext = calendar.findChild<QToolButton *>(QStringLiteral("btnNext"));
    QToolButton *btnPrev = calendar.findChild<QToolButton *>(QStringLiteral("btnPrev"));

    explicit Fixture(const QDate &start)
    {
        elsewhere.setGeometry(0, 190, 100, 20);
        window.resize(232, 215);
        calendar.setGeometry(0, 0, 232, 183);
        calendar.UserControl_InitProperties();
        Access::place(calendar, start);
        calendar.setHost(&host);
        QObject::connect(&calendar, &Calendar::WillChangeDate, [this](QDate, bool &Cancel) { Cancel = cancel; });
        QObject::connect(&calendar, &Calendar::DateChange, [this](QDate oldDate, QDate newDate) {
            log << QStringLiteral("change %1 %2").arg(text(oldDate), text(newDate));
        });
        QObject::connect(&calendar, &Calendar::Click, [this] { log << QStringLiteral("click"); });
        QObject::connect(&calendar, &Calendar::DblClick, [this] { log << QStringLiteral("double click"); });
        window.show();
        window.activateWindow();
        elsewhere.setFocus();
    }

    bool active() { return QTest::qWaitForWindowActive(&window); }

    // The middle of the grid's cell at row, column.
    QPoint gridCell(int row, int column)
    {
        const CalendarState &s = Access::state(calendar);
        return QPoint(s.DayGridRect.Left + column * s.CellWidth + s.CellWidth / 2,
                      s.DayGridRect.Top + row * s.CellHeight + s.CellHeight / 2);
    }
    // The middle of the cell of a day of the shown month.
    QPoint dayCell(int day)
    {
        const CalendarLayout &l = Access::layout(calendar);
        const CalendarState &s = Access::state(calendar);
        return QPoint(l.DayCellLeft(day) + s.CellWidth / 2, l.DayCellTop(day) + s.CellHeight / 2);
    }

    // What the month list and the year box show, as a date with the selected day.
    QString navigation() { return QStringLiteral("%1 %2").arg(cbxMonth->currentText(), txtYear->text()); }
};

QString navigationOf(const QDate &date)
{
    return QStringLiteral("%1 %2").arg(QLocale().standaloneMonthName(date.month())).arg(date.year());
}

} // namespace

class tst_CalendarInput : public QObject
{
    Q_OBJECT

private slots:
    void keys_data();
    void keys();
    void mousePress_data();
    void mousePress();
    void clickAndDoubleClick();
    void lockedKeepsTheDate();
    void monthList_data();
    void monthList();
    void yearBox_data();
    void yearBox();
    void yearBoxLeftWithoutEnter();
    void yearOutOfRangeIsRefusedAloud();
    void typedYearGivesWayToADateSet_data();
    void typedYearGivesWayToADateSet();
    void focusFrameAfterTheYearBox();
    void lockedMonthListLetsTheDialogClose_data();
    void lockedMonthListLetsTheDialogClose();
    void clickIntoYearBox();
    void monthButtons_data();
    void monthButtons();
    void refusedInputStaysInside();
    void focusGoesToTheGrid();
};

void tst_CalendarInput::keys_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QDate>("selected"); // invalid: the key changes nothing

    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    const int alt = Qt::AltModifier;
    const QDate none;
    QTest::newRow("Shift+Right from 31 Jan 2000") << QDate(2000, 1, 31) << int(Qt::Key_Right) << shift << QDate(2000, 2, 29);
    QTest::newRow("Ctrl+Left from 29 Feb 2000") << QDate(2000, 2, 29) << int(Qt::Key_Left) << ctrl << QDate(1999, 2, 28);
    QTest::newRow("Shift+Ctrl+Right steps a month") << QDate(2000, 1, 15) << int(Qt::Key_Right) << (shift | ctrl)
                                                    << QDate(2000, 2, 15);
    QTest::newRow("Shift+Left from 31 Mar 2001") << QDate(2001, 3, 31) << int(Qt::Key_Left) << shift << QDate(2001, 2, 28);
    QTest::newRow("Ctrl+Right a year") << QDate(2000, 6, 15) << int(Qt::Key_Right) << ctrl << QDate(2001, 6, 15);
    QTest::newRow("Left the day before") << QDate(2000, 3, 1) << int(Qt::Key_Left) << 0 << QDate(2000, 2, 29);
    QTest::newRow("Right the next day") << QDate(1999, 12, 31) << int(Qt::Key_Right) << 0 << QDate(2000, 1, 1);
    QTest::newRow("Alt+Left still a day") << QDate(2000, 3, 1) << int(Qt::Key_Left) << alt << QDate(2000, 2, 29);
    QTest::newRow("Up from 1 Mar 1999") << QDate(1999, 3, 1) << int(Qt::Key_Up) << 0 << QDate(1999, 2, 22);
    QTest::newRow("Down from 1 Mar 1999") << QDate(1999, 3, 1) << int(Qt::Key_Down) << 0 << QDate(1999, 3, 8);
    QTest::newRow("Ctrl+Shift+Up still a week") << QDate(1999, 3, 1) << int(Qt::Key_Up) << (shift | ctrl) << QDate(1999, 2, 22);
    QTest::newRow("End in Feb 2001") << QDate(2001, 2, 10) << int(Qt::Key_End) << 0 << QDate(2001, 2, 28);
    QTest::newRow("Ctrl+End") << QDate(2001, 2, 10) << int(Qt::Key_End) << ctrl << QDate(2001, 12, 31);
    QTest::newRow("Ctrl+Home") << QDate(2001, 2, 10) << int(Qt::Key_Home) << ctrl << QDate(2001, 1, 1);
    QTest::newRow("Home") << QDate(2001, 2, 10) << int(Qt::Key_Home) << 0 << QDate(2001, 2, 1);
    QTest::newRow("Home on the 1st sets it again") << QDate(2001, 2, 1) << int(Qt::Key_Home) << 0 << QDate(2001, 2, 1);
    QTest::newRow("keypad arrow") << QDate(2001, 2, 10) << int(Qt::Key_Right) << int(Qt::KeypadModifier)
                                  << QDate(2001, 2, 11);
    QTest::newRow("Page Down changes nothing") << QDate(2001, 2, 10) << int(Qt::Key_PageDown) << 0 << none;
    QTest::newRow("a letter changes nothing") << QDate(2001, 2, 10) << int(Qt::Key_A) << 0 << none;
    QTest::newRow("Right past 31 Dec 9999") << QDate(9999, 12, 31) << int(Qt::Key_Right) << 0 << none;
    QTest::newRow("Shift+Left before Jan 100") << QDate(100, 1, 20) << int(Qt::Key_Left) << shift << none;
    QTest::newRow("Ctrl+Right past 9999") << QDate(9999, 3, 1) << int(Qt::Key_Right) << ctrl << none;
}

// Real key presses on the focus sink: the new date, one DateChange, and the month list and the
// year box on the new date.
void tst_CalendarInput::keys()
{
    QFETCH(QDate, start);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QDate, selected);

    Fixture f(start);
    QTest::keyClick(f.ctlFocus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    if (!selected.isValid()) {
        QCOMPARE(f.log, QStringList());
        QCOMPARE(f.calendar.Value(), start);
        return;
    }
    QCOMPARE(f.log, QStringList{QStringLiteral("change %1 %2").arg(text(start), text(selected))});
    QCOMPARE(f.calendar.Value(), selected);
    QCOMPARE(f.navigation(), navigationOf(selected));
    QCOMPARE(Access::state(f.calendar).FocusRect,
             Access::layout(f.calendar).FocusRectForDay(selected.day()));
}

void tst_CalendarInput::mousePress_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("button");
    QTest::addColumn<QDate>("selected"); // invalid: no change

    // March 1999 with weeks from Monday (the pinned locale's): the 1st in column 0, so row 5 holds 5 to 11 April.
    const QDate march(1999, 3, 10);
    QTest::newRow("a day of the month") << march << 2 << 3 << int(Qt::LeftButton) << QDate(1999, 3, 18);
    QTest::newRow("right button selects too") << march << 0 << 0 << int(Qt::RightButton) << QDate(1999, 3, 1);
    QTest::newRow("grey day of the next month") << march << 5 << 2 << int(Qt::LeftButton) << QDate(1999, 4, 7);
    QTest::newRow("grey day of the previous month")
        << QDate(1999, 4, 10) << 0 << 0 << int(Qt::LeftButton) << QDate(1999, 3, 29);
    QTest::newRow("the selected day: nothing") << march << 1 << 2 << int(Qt::LeftButton) << QDate();
    QTest::newRow("grey day before year 100") << QDate(100, 1, 10) << 0 << 0 << int(Qt::LeftButton) << QDate();
}

// A press on a cell selects its date through SetSelectedDate; whatever it selects, the day grid
// then has the keyboard.
void tst_CalendarInput::mousePress()
{
    QFETCH(QDate, start);
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(int, button);
    QFETCH(QDate, selected);

    Fixture f(start);
    QVERIFY(f.active());
    QVERIFY(!f.ctlFocus->hasFocus());

    QTest::mousePress(&f.calendar, Qt::MouseButton(button), Qt::NoModifier, f.gridCell(row, column));

    if (selected.isValid()) {
        QCOMPARE(f.log, QStringList{QStringLiteral("change %1 %2").arg(text(start), text(selected))});
        QCOMPARE(f.calendar.Value(), selected);
        QCOMPARE(f.navigation(), navigationOf(selected));
    } else {
        QCOMPARE(f.log, QStringList());
        QCOMPARE(f.calendar.Value(), start);
    }
    QVERIFY(f.ctlFocus->hasFocus());
}

// The press selects before the click is raised; a double click raises one Click and one DblClick.
void tst_CalendarInput::clickAndDoubleClick()
{
    Fixture f(QDate(1999, 3, 10));
    QTest::mouseClick(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(12));
    QCOMPARE(f.log, (QStringList{"change 1999-03-10 1999-03-12", "click"}));

    f.log.clear();
    QTest::mouseClick(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(20));
    QTest::mouseDClick(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(20));
    QTest::mouseRelease(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(20));
    QCOMPARE(f.log, (QStringList{"change 1999-03-12 1999-03-20", "click", "double click"}));

    // Released outside the control: no click.
    f.log.clear();
    QTest::mousePress(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(21));
    QTest::mouseRelease(&f.calendar, Qt::LeftButton, Qt::NoModifier, QPoint(300, 10));
    QCOMPARE(f.log, QStringList{"change 1999-03-20 1999-03-21"});

    // A click on the header selects nothing but is still a click.
    f.log.clear();
    QTest::mouseClick(&f.calendar, Qt::LeftButton, Qt::NoModifier, QPoint(50, 30));
    QCOMPARE(f.log, QStringList{"click"});
}

// Locked: the user's paths leave the date alone, a program can still set it.
void tst_CalendarInput::lockedKeepsTheDate()
{
    const QDate start(2000, 1, 31);
    Fixture f(start);
    QVERIFY(f.active());
    f.calendar.setLocked(true);

    QTest::mousePress(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(12));
    QVERIFY(f.ctlFocus->hasFocus()); // the focus still moves
    QTest::keyClick(f.ctlFocus, Qt::Key_Right);
    QTest::keyClick(f.ctlFocus, Qt::Key_End, Qt::ControlModifier);
    QVERIFY(!f.btnNext->isEnabled());
    QVERIFY(!f.btnPrev->isEnabled());
    QVERIFY(f.txtYear->isReadOnly());
    // The month list takes neither keys nor the mouse.
    f.cbxMonth->setFocus();
    QTest::keyClick(f.cbxMonth, Qt::Key_Down);
    QTest::mouseClick(f.cbxMonth, Qt::LeftButton);
    QCOMPARE(f.cbxMonth->view()->isVisible(), false);
    QCOMPARE(f.log, QStringList());
    QCOMPARE(f.calendar.Value(), start);
    QCOMPARE(f.navigation(), navigationOf(start));

    // A pick that reaches the list all the same is undone: the same date again, and Click.
    f.cbxMonth->setCurrentIndex(5);
    emit f.cbxMonth->activated(5);
    QCOMPARE(f.log, (QStringList{"change 2000-01-31 2000-01-31", "click"}));
    QCOMPARE(f.navigation(), navigationOf(start));

    // Enter in the read-only year box sets the same year again.
    f.log.clear();
    f.txtYear->setFocus();
    QTest::keyClicks(f.txtYear, QStringLiteral("2001"));
    QCOMPARE(f.txtYear->text(), QStringLiteral("2000"));
    QTest::keyClick(f.txtYear, Qt::Key_Return);
    QCOMPARE(f.log, QStringList{"change 2000-01-31 2000-01-31"});

    f.log.clear();
    f.calendar.setValue(QDate(2005, 5, 5));
    QCOMPARE(f.log, QStringList{"change 2000-01-31 2005-05-05"});

    f.calendar.setLocked(false);
    QVERIFY(f.btnNext->isEnabled());
    QVERIFY(!f.txtYear->isReadOnly());
}

void tst_CalendarInput::monthList_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<int>("key");
    QTest::addColumn<QDate>("selected");

    QTest::newRow("February from the 30th, leap year") << QDate(2000, 1, 30) << int(Qt::Key_Down) << QDate(2000, 2, 29);
    QTest::newRow("February from the 30th") << QDate(2001, 3, 30) << int(Qt::Key_Up) << QDate(2001, 2, 28);
    QTest::newRow("a month that has the day") << QDate(2001, 5, 31) << int(Qt::Key_Up) << QDate(2001, 4, 30);
    QTest::newRow("to December") << QDate(2001, 1, 15) << int(Qt::Key_End) << QDate(2001, 12, 15);
}

// A month chosen with the keyboard on the closed list: the date moves into that month, then Click.
void tst_CalendarInput::monthList()
{
    QFETCH(QDate, start);
    QFETCH(int, key);
    QFETCH(QDate, selected);

    Fixture f(start);
    f.cbxMonth->setFocus();
    QTest::keyClick(f.cbxMonth, Qt::Key(key));
    QCOMPARE(f.log, (QStringList{QStringLiteral("change %1 %2").arg(text(start), text(selected)), "click"}));
    QCOMPARE(f.calendar.Value(), selected);
    QCOMPARE(f.navigation(), navigationOf(selected));
}

void tst_CalendarInput::yearBox_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QDate>("selected"); // invalid: nothing changes
    QTest::addColumn<QString>("box");    // the year box afterwards

    const QDate leapDay(2000, 2, 29);
    QTest::newRow("2001 from 29 Feb 2000") << leapDay << "2001" << QDate(2001, 2, 28) << "2001";
    QTest::newRow("the same year sets it again") << leapDay << "2000" << leapDay << "2000";
    QTest::newRow("blank between digits") << leapDay << "19 9" << QDate(199, 2, 28) << "19 9";
    QTest::newRow("a half goes to the even year") << leapDay << "99.5" << QDate(100, 2, 28) << "100";
    QTest::newRow("leading zero") << leapDay << "0120" << QDate(120, 2, 29) << "0120";
    QTest::newRow("letters first read 0") << leapDay << "ab12" << QDate() << "2000";
    QTest::newRow("empty") << leapDay << "" << QDate() << "2000";
    QTest::newRow("year 9999") << leapDay << "9999" << QDate(9999, 2, 28) << "9999";
    QTest::newRow("year 99") << leapDay << "99" << QDate() << "2000";
    QTest::newRow("negative") << leapDay << "-200" << QDate() << "2000";
    QTest::newRow("trailing letters") << QDate(1999, 6, 1) << "12ab" << QDate() << "1999";
}

// Typing into the year box and pressing Enter; Enter goes no further than the box, and leaving the
// box afterwards changes nothing more.
void tst_CalendarInput::yearBox()
{
    QFETCH(QDate, start);
    QFETCH(QString, typed);
    QFETCH(QDate, selected);
    QFETCH(QString, box);

    Fixture f(start);
    QVERIFY(f.active());
    f.txtYear->setFocus(Qt::TabFocusReason);
    QCOMPARE(f.txtYear->selectedText(), QString::number(start.year())); // typing replaces it
    if (typed.isEmpty())
        QTest::keyClick(f.txtYear, Qt::Key_Delete);
    QTest::keyClicks(f.txtYear, typed);
    QTest::keyClick(f.txtYear, Qt::Key_Return);

    const QStringList change{QStringLiteral("change %1 %2").arg(text(start), text(selected))};
    QCOMPARE(f.log, selected.isValid() ? change : QStringList());
    QCOMPARE(f.calendar.Value(), selected.isValid() ? selected : start);
    QCOMPARE(f.txtYear->text(), box);
    QCOMPARE(f.window.keys, QList<int>());

    f.elsewhere.setFocus(Qt::TabFocusReason);
    QCOMPARE(f.log, selected.isValid() ? change : QStringList());
}

// Leaving the box sets the year typed without Enter; a menu or another window taking the focus
// for a moment does not.
void tst_CalendarInput::yearBoxLeftWithoutEnter()
{
    Fixture f(QDate(2000, 2, 29));
    QVERIFY(f.active());
    f.txtYear->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.txtYear, QStringLiteral("2004"));

    QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
    QApplication::sendEvent(f.txtYear, &popup);
    QFocusEvent otherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(f.txtYear, &otherWindow);
    QCOMPARE(f.log, QStringList());

    f.elsewhere.setFocus(Qt::TabFocusReason);
    QCOMPARE(f.log, QStringList{"change 2000-02-29 2004-02-29"});
    QCOMPARE(f.txtYear->text(), QStringLiteral("2004"));
}

// "50" is no year of the calendar: the box shows the year again, taken whole, and the user hears it.
void tst_CalendarInput::yearOutOfRangeIsRefusedAloud()
{
    Fixture f(QDate(2001, 3, 5));
    QVERIFY(f.active());
    f.txtYear->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.txtYear, QStringLiteral("50"));
    QTest::keyClick(f.txtYear, Qt::Key_Return);
    QCOMPARE(f.host.refused, 1);
    QCOMPARE(f.calendar.Value(), QDate(2001, 3, 5));
    QCOMPARE(f.txtYear->text(), QStringLiteral("2001"));
    QCOMPARE(f.txtYear->selectedText(), QStringLiteral("2001"));
    QCOMPARE(f.log, QStringList());
}

void tst_CalendarInput::typedYearGivesWayToADateSet_data()
{
    QTest::addColumn<QDate>("set");
    QTest::newRow("same month (Minimise on today)") << QDate(2001, 3, 7);
    QTest::newRow("another month (Today)") << QDate(2001, 5, 7);
}

// A year typed without Enter, then a date set by the program (the window's Minimise or Today):
// the box shows the new date's year, and leaving it later changes nothing.
void tst_CalendarInput::typedYearGivesWayToADateSet()
{
    QFETCH(QDate, set);
    Fixture f(QDate(2001, 3, 5));
    QVERIFY(f.active());
    f.txtYear->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(f.txtYear, QStringLiteral("1990"));
    f.calendar.setValue(set);
    QCOMPARE(f.navigation(), navigationOf(set));

    f.elsewhere.setFocus(Qt::TabFocusReason);
    QCOMPARE(f.calendar.Value(), set);
    QCOMPARE(f.log, QStringList{QStringLiteral("change 2001-03-05 %1").arg(text(set))});
}

// Qt names the grid the focus widget before the year box's focus-out takes the typed year and
// repaints; the frame must still show once the grid has the focus, and go when it leaves.
void tst_CalendarInput::focusFrameAfterTheYearBox()
{
    Fixture f(QDate(2000, 2, 29));
    QVERIFY(f.active());
    QTest::mouseClick(f.txtYear, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTRY_COMPARE(f.txtYear->selectedText(), QStringLiteral("2000"));
    QTest::keyClicks(f.txtYear, QStringLiteral("2030"));
    QTest::mouseClick(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(10));
    QVERIFY(f.ctlFocus->hasFocus());
    QCOMPARE(f.calendar.Value(), QDate(2030, 2, 10));

    // A full repaint draws the frame while the grid has the focus: the screen must already show it.
    const auto matchesFullRepaint = [&] {
        const QImage shown = Access::screen(f.calendar).copy();
        f.calendar.Refresh();
        return shown == Access::screen(f.calendar);
    };
    const RECT frame = Access::state(f.calendar).FocusRect;
    const QImage withFrame = Access::screen(f.calendar).copy();
    QVERIFY(matchesFullRepaint());
    f.elsewhere.setFocus(Qt::TabFocusReason);
    QVERIFY(matchesFullRepaint());
    const int dotX = frame.Left + ((frame.Left + frame.Top) & 1); // the frame's dots lie on even x + y
    QVERIFY(Access::screen(f.calendar).pixel(dotX, frame.Top) != withFrame.pixel(dotX, frame.Top));
}

void tst_CalendarInput::lockedMonthListLetsTheDialogClose_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("Esc") << int(Qt::Key_Escape) << int(QDialog::Rejected);
    QTest::newRow("Enter") << int(Qt::Key_Return) << int(QDialog::Accepted);
}

// A locked month list takes no pick, but the keys that close a dialog still reach it.
void tst_CalendarInput::lockedMonthListLetsTheDialogClose()
{
    QFETCH(int, key);
    QFETCH(int, result);
    QDialog dialog;
    auto *calendar = new Calendar(&dialog);
    calendar->setGeometry(0, 0, 232, 183);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setGeometry(0, 190, 80, 24);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    calendar->setLocked(true);
    calendar->setValue(QDate(2001, 3, 5));

    int closedWith = -1;
    QTimer::singleShot(0, &dialog, [&] {
        QComboBox *list = Access::cbxMonth(*calendar);
        list->setFocus(Qt::TabFocusReason);
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key(key));
    });
    QTimer::singleShot(5000, &dialog, [&] { dialog.done(-2); });
    closedWith = dialog.exec();
    QCOMPARE(closedWith, result);
    QCOMPARE(calendar->Value(), QDate(2001, 3, 5));
}

// A click into the year box is a click of the calendar, and the whole year is taken, so typing
// replaces it.
void tst_CalendarInput::clickIntoYearBox()
{
    Fixture f(QDate(2000, 2, 29));
    QVERIFY(f.active());
    QTest::mouseClick(f.txtYear, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QVERIFY(f.txtYear->hasFocus());
    QCOMPARE(f.log, QStringList{"click"});
    QTRY_COMPARE(f.txtYear->selectedText(), QStringLiteral("2000"));
}

void tst_CalendarInput::monthButtons_data()
{
    QTest::addColumn<QDate>("start");
    QTest::addColumn<bool>("next");
    QTest::addColumn<QDate>("selected"); // invalid: nothing at all

    QTest::newRow("next from 31 Jan 2000") << QDate(2000, 1, 31) << true << QDate(2000, 2, 29);
    QTest::newRow("previous from 31 Mar 2001") << QDate(2001, 3, 31) << false << QDate(2001, 2, 28);
    QTest::newRow("next from December") << QDate(2001, 12, 5) << true << QDate(2002, 1, 5);
    QTest::newRow("next from December 9998") << QDate(9998, 12, 5) << true << QDate(9999, 1, 5);
    QTest::newRow("next past 9999") << QDate(9999, 12, 5) << true << QDate();
    QTest::newRow("previous before 100") << QDate(100, 1, 5) << false << QDate();
}

// A month button moves the date a month, gives the day grid the keyboard and raises Click.
void tst_CalendarInput::monthButtons()
{
    QFETCH(QDate, start);
    QFETCH(bool, next);
    QFETCH(QDate, selected);

    Fixture f(start);
    QVERIFY(f.active());
    QTest::mouseClick(next ? f.btnNext : f.btnPrev, Qt::LeftButton);

    if (!selected.isValid()) {
        QCOMPARE(f.log, QStringList());
        QCOMPARE(f.calendar.Value(), start);
        return;
    }
    QCOMPARE(f.log, (QStringList{QStringLiteral("change %1 %2").arg(text(start), text(selected)), "click"}));
    QCOMPARE(f.navigation(), navigationOf(selected));
    QVERIFY(f.ctlFocus->hasFocus());
}

// A host that refuses the change makes every path end quietly: no exception leaves the handlers,
// the date stays and the month list and year box show it.
void tst_CalendarInput::refusedInputStaysInside()
{
    const QDate start(2000, 1, 31);
    // Once the host refuses, once a WillChangeDate handler cancels.
    for (bool cancelled : {false, true}) {
        Fixture f(start);
        QVERIFY(f.active());
        f.host.allow = cancelled;
        f.cancel = cancelled;

        QTest::mousePress(&f.calendar, Qt::LeftButton, Qt::NoModifier, f.dayCell(12));
        QTest::keyClick(f.ctlFocus, Qt::Key_Right, Qt::ShiftModifier);
        QTest::mouseClick(f.btnNext, Qt::LeftButton);
        f.cbxMonth->setFocus();
        QTest::keyClick(f.cbxMonth, Qt::Key_Down);
        QCOMPARE(f.navigation(), navigationOf(start));
        f.txtYear->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(f.txtYear, QStringLiteral("2003"));
        QTest::keyClick(f.txtYear, Qt::Key_Return);
        QCOMPARE(f.navigation(), navigationOf(start));
        f.txtYear->selectAll();
        QTest::keyClicks(f.txtYear, QStringLiteral("2004"));
        f.elsewhere.setFocus(Qt::TabFocusReason);

        // A cancelled change ends normally: the month button and the month list still click.
        QCOMPARE(f.log, cancelled ? (QStringList{"click", "click"}) : QStringList());
        QCOMPARE(f.calendar.Value(), start);
        QCOMPARE(f.navigation(), navigationOf(start));
    }
}

// The container focusing the calendar focuses the day grid; Tab goes on through the header.
void tst_CalendarInput::focusGoesToTheGrid()
{
    Fixture f(QDate(2000, 1, 31));
    QVERIFY(f.active());
    f.calendar.setFocus(Qt::TabFocusReason);
    QVERIFY(f.ctlFocus->hasFocus());
    QCOMPARE(f.ctlFocus->contextMenuPolicy(), Qt::NoContextMenu);

    QStringList order;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(order, (QStringList{"cbxMonth", "txtYear", "btnPrev", "btnNext"}));
}

VANTLE_TEST_MAIN(tst_CalendarInput)
#include "tst_calendarinput.moc"

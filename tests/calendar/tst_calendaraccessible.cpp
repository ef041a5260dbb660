#include "calendar.h"
#include "calendartestaccess.h"
#include "testsupport.h"

#include <QAccessible>
#include <QAccessibleTableInterface>
#include <QLineEdit>

using Access = CalendarTestAccess;


class tst_CalendarAccessible : public QObject
{
    Q_OBJECT

private slots:
    void tableOfDays();
    void focusFollowsTheKeys();
    void markedDaysDescribed();
};

// Named "Calendar", its navigation named by what it does, 7 column headers and 42 days named in
// full, grey days told apart, the selected day marked, each cell where the layout puts it.
void tst_CalendarAccessible::tableOfDays()
{
    QWidget window;
    auto &calendar = *new Calendar(&window);
    calendar.setGeometry(10, 20, 232, 183);
    calendar.setStartOfWeek(2);
    calendar.setValue(QDate(2001, 3, 5));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&calendar);
    QVERIFY(table);
    QCOMPARE(table->role(), QAccessible::Table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Calendar"));
    QCOMPARE(table->child(0)->text(QAccessible::Name), QStringLiteral("Previous month"));
    QCOMPARE(table->child(2)->text(QAccessible::Name), QStringLiteral("Year"));
    QCOMPARE(table->child(3)->text(QAccessible::Name), QStringLiteral("Next month"));
    // Qt names a drop-down list on Linux by its text: a label relation names the month list.
    QAccessibleInterface *month = table->child(1);
    QCOMPARE(month->role(), QAccessible::ComboBox);
    const auto labels = month->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Month"));
    QCOMPARE(month->text(QAccessible::Value), QStringLiteral("March"));
    QCOMPARE(table->childCount(), 4 + 7 + 42);

    QAccessibleTableInterface *grid = table->tableInterface();
    QVERIFY(grid);
    QCOMPARE(grid->rowCount(), 6);
    QCOMPARE(grid->columnCount(), 7);
    QCOMPARE(grid->columnDescription(0), QStringLiteral("Monday"));

    QAccessibleInterface *first = grid->cellAt(0, 0);
    QCOMPARE(first->role(), QAccessible::Cell);
    QCOMPARE(first->text(QAccessible::Name), QStringLiteral("Monday, 26 February 2001"));
    QCOMPARE(first->text(QAccessible::Description), QStringLiteral("Day of the previous month"));
    QCOMPARE(first->tableCellInterface()->columnHeaderCells().first()->text(QAccessible::Name), QStringLiteral("Monday"));
    QCOMPARE(grid->cellAt(5, 6)->text(QAccessible::Description), QStringLiteral("Day of the next month"));
    QCOMPARE(table->indexOfChild(grid->cellAt(5, 6)), table->childCount() - 1);

    QAccessibleInterface *selected = grid->cellAt(1, 0);
    QCOMPARE(selected->text(QAccessible::Name), QStringLiteral("Monday, 5 March 2001"));
    QVERIFY(selected->text(QAccessible::Description).isEmpty());
    QVERIFY(selected->state().selected);
    QCOMPARE(grid->selectedCells(), QList<QAccessibleInterface *>{selected});

    const CalendarLayout &layout = Access::layout(calendar);
    const CalendarState &s = Access::state(calendar);
    QCOMPARE(selected->rect(), QRect(calendar.mapToGlobal(QPoint(layout.DayCellLeft(5), layout.DayCellTop(5))),
                                     QSize(s.CellWidth, s.CellHeight)));
    QCOMPARE(table->childAt(selected->rect().center().x(), selected->rect().center().y()), selected);

    // The hidden focus box is nothing assistive technology could point at.
    QAccessibleInterface *box = QAccessible::queryAccessibleInterface(Access::ctlFocus(calendar));
    QVERIFY(box->state().invisible);
    QVERIFY(!box->state().focusable);
    QCOMPARE(table->indexOfChild(box), -1);
}

// With the grid holding the keys, the focused object is the selected day, and it follows every
// move; a new month renames the cells. (The events themselves reach assistive technology only
// while a bridge is active: the end-to-end test reads them through AT-SPI.)
void tst_CalendarAccessible::focusFollowsTheKeys()
{
    QWidget window;
    QLineEdit elsewhere(&window);
    elsewhere.setGeometry(0, 190, 100, 20);
    auto &calendar = *new Calendar(&window);
    calendar.setGeometry(0, 0, 232, 183);
    calendar.setValue(QDate(2001, 3, 30));
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(&calendar);
    elsewhere.setFocus();
    QVERIFY(!table->focusChild());

    QLineEdit *grid = Access::ctlFocus(calendar);
    grid->setFocus(Qt::TabFocusReason);
    const auto focused = [&] {
        QAccessibleInterface *cell = table->focusChild();
        return cell && cell->state().focused && cell->state().selected ? cell->text(QAccessible::Name) : QString();
    };
    QCOMPARE(focused(), QStringLiteral("Friday, 30 March 2001"));
    QTest::keyClick(grid, Qt::Key_Right);
    QCOMPARE(focused(), QStringLiteral("Saturday, 31 March 2001"));
    QTest::keyClick(grid, Qt::Key_Down);
    QCOMPARE(focused(), QStringLiteral("Saturday, 7 April 2001"));
    QCOMPARE(table->tableInterface()->cellAt(0, 6)->text(QAccessible::Name), QStringLiteral("Sunday, 1 April 2001"));
}

// A marked day of the shown month says so; a marked grey day keeps telling where it belongs, as
// it is not drawn marked.
void tst_CalendarAccessible::markedDaysDescribed()
{
    QWidget window;
    auto &calendar = *new Calendar(&window);
    calendar.setGeometry(0, 0, 232, 183);
    calendar.setStartOfWeek(2);
    calendar.setValue(QDate(2001, 3, 5));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QAccessibleTableInterface *grid = QAccessible::queryAccessibleInterface(&calendar)->tableInterface();

    calendar.setMarkedDays({QDate(2001, 3, 5), QDate(2001, 3, 6), QDate(2001, 2, 26), QDate(2000, 3, 5)});

    QCOMPARE(grid->cellAt(1, 0)->text(QAccessible::Description), QStringLiteral("Has reminders")); // 5 March
    QCOMPARE(grid->cellAt(1, 1)->text(QAccessible::Description), QStringLiteral("Has reminders")); // 6 March
    QVERIFY(grid->cellAt(1, 2)->text(QAccessible::Description).isEmpty());
    QCOMPARE(grid->cellAt(0, 0)->text(QAccessible::Description), QStringLiteral("Day of the previous month"));

    calendar.setMarkedDayDescription(QStringLiteral("Busy"));
    QCOMPARE(grid->cellAt(1, 1)->text(QAccessible::Description), QStringLiteral("Busy"));
    // The same cells name March 2000 a year back; the old marks of March 2001 are not its.
    calendar.setYear(2000);
    QCOMPARE(grid->cellAt(1, 0)->text(QAccessible::Name), QStringLiteral("Monday, 6 March 2000"));
    QVERIFY(grid->cellAt(1, 0)->text(QAccessible::Description).isEmpty());
    QCOMPARE(grid->cellAt(0, 6)->text(QAccessible::Description), QStringLiteral("Busy")); // 5 March 2000
    calendar.setMarkedDays({});
    QVERIFY(grid->cellAt(0, 6)->text(QAccessible::Description).isEmpty());
}

VANTLE_TEST_MAIN(tst_CalendarAccessible)
#include "tst_calendaraccessible.moc"

/*
 * Checks the day list as its user and a screen reader meet it: contents, order, selection, icons,
 * scrolling, keys and accessible names. The tests fill a DayListView through appendRow or
 * LoadDayItems, act on it, and read it back through contents(), the model, rendered pixels or the
 * accessibility interface. The list's own methods count rows from 1 and use 0 for no selection,
 * while model and accessible rows count from 0. Where layout, focus or scrolling matters, the
 * window is shown and waited for first.
 */
#include "daylistview.h"
#include "itemfile.h"
#include "itemicons.h"
#include "daylisttesting.h"
#include "testsupport.h"

#include <QAccessible>
#include <QDir>
#include <QScrollBar>
#include <QTextDocument>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

// Counts the pixels of an icon near a colour.
int pixelsLike(const QImage &image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Only fully opaque pixels count, and each channel may be off by up to 39: for pure
            // red, (220, 30, 10) counts and (210, 0, 0) does not, being 45 away in red.
            if (c.alpha() == 255 && std::abs(c.red() - colour.red()) < 40
                && std::abs(c.green() - colour.green()) < 40 && std::abs(c.blue() - colour.blue()) < 40)
                ++count;
        }
    }
    return count;
}

// Takes a row number from 1, so row 1 is model row 0, and renders the decoration of the first
// column at 16 pixels.
QImage icon(const DayListView &list, int row)
{
    return list.model()->index(row - 1, 0).data(Qt::DecorationRole).value<QIcon>().pixmap(16).toImage();
}

// Counts the view's requests to bring a cell into view, so that a test can wait for the one Qt
// makes half a second after a press.
class ScrollWatch : public DayListView
{
public:
    using DayListView::DayListView;
    void scrollTo(const QModelIndex &index, ScrollHint hint) override
    {
        // The request is counted and then carried out by the list itself, so the behaviour under
        // test stays the same.
        ++requests;
        DayListView::scrollTo(index, hint);
    }
    // Set back to 0 after a press, so that a test can wait for the next request.
    int requests = 0;
};

// Opens up the view's own measure of what a column needs.
class MeasuredList : public DayListView
{
public:
    using DayListView::DayListView;
    using DayListView::sizeHintForColumn;
};

} // namespace

class tst_DayListView : public QObject
{
    Q_OBJECT

private slots:
    void setUp();
    void rowsByPosition();
    void removeRowKeepsOrderAndSelection();
    void sortMovesContentsNotSelection();
    void loadSortsAndRereadsFiles();
    void icons_data();
    void icons();
    void looksRight();
    void timesStayInView();
    void keysMoveByRowsAndScrollSideways();
    void toolTipHoldsTheWholeMessage();
    void readAsATable();
    void occurrencesAmongTheItems();
};

void tst_DayListView::setUp()
{
    DayListView list;
    QCOMPARE(list.objectName(), QStringLiteral("ListView1"));
    QCOMPARE(list.model()->columnCount(), 2);
    QCOMPARE(list.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Time"));
    QCOMPARE(list.model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Message"));
    QCOMPARE(list.columnWidth(0), 53);
    // Together the columns take 53 + 333 = 386 pixels, more than the 225 the list gets in the
    // tests below, which is why sideways scrolling matters there.
    QCOMPARE(list.columnWidth(1), 333);
    QVERIFY(!list.horizontalHeader()->isHidden());
    QVERIFY(list.verticalHeader()->isHidden());
    QVERIFY(!list.showGrid());
    // Tab has to leave the list instead of walking through its cells;
    // keysMoveByRowsAndScrollSideways presses it.
    QVERIFY(!list.tabKeyNavigation());
    QCOMPARE(list.selectionBehavior(), QAbstractItemView::SelectRows);
    QCOMPARE(list.selectionMode(), QAbstractItemView::SingleSelection);
    QCOMPARE(list.iconSize(), QSize(16, 16));
    QCOMPARE(list.rowCount(), 0);
    // 0 can mean that nothing is selected because the rows count from 1.
    QCOMPARE(list.selectedRow(), 0);
}

void tst_DayListView::rowsByPosition()
{
    DayListView list;
    list.appendRow(Weekly, "09:30", "Team meeting, room 2");
    list.appendRow(Yearly, "10:00", "<b>not bold</b>");
    // Each text is kind number, time and message: Weekly is 1 and Yearly is 3. The tags must come
    // back as typed.
    QCOMPARE(contents(list), (QStringList{"1|09:30|Team meeting, room 2", "3|10:00|<b>not bold</b>"}));

    // Only time and message are given, so the row stays Yearly and its text still begins with 3.
    list.setRow(2, "11:15", "changed");
    QCOMPARE(contents(list), (QStringList{"1|09:30|Team meeting, room 2", "3|11:15|changed"}));

    // Positions out of range are ignored.
    list.setRow(3, "12:00", "nowhere");
    list.removeRow(0);
    QCOMPARE(list.rowCount(), 2);
    QCOMPARE(list.rowTime(3), QString());
    // A row that does not exist reads as Daily, the kind numbered 0, so this answer alone does not
    // prove that there is a row.
    QCOMPARE(list.rowKind(0), Daily);

    QCOMPARE(list.selectedRow(), 0);
    selectRow(list, 2);
    QCOMPARE(list.selectedRow(), 2);
}

void tst_DayListView::removeRowKeepsOrderAndSelection()
{
    DayListView list;
    list.appendRow(Daily, "08:00", "a");
    list.appendRow(Weekly, "09:00", "b");
    list.appendRow(Monthly, "10:00", "c");
    selectRow(list, 2);

    // Removing the selected row leaves nothing selected: c moves up to position 2 but does not
    // inherit the selection.
    list.removeRow(2);
    QCOMPARE(contents(list), (QStringList{"0|08:00|a", "2|10:00|c"}));
    QCOMPARE(list.selectedRow(), 0);

    selectRow(list, 2);
    // Removing a row above the selected one takes the selection along: c goes from position 2 to 1
    // and stays selected.
    list.removeRow(1);
    QCOMPARE(contents(list), (QStringList{"2|10:00|c"}));
    QCOMPARE(list.selectedRow(), 1);
}

void tst_DayListView::sortMovesContentsNotSelection()
{
    DayListView list;
    list.appendRow(Daily, "08:00", "a");
    list.appendRow(Weekly, "09:00", "b");
    list.appendRow(Monthly, "10:00", "c");
    selectRow(list, 2);
    // Row 2 now has the latest time, so the sort has to exchange it with row 3.
    list.setRow(2, "23:00", "b later"); // as the edit dialog does

    list.SortItemsByTime();
    QCOMPARE(contents(list), (QStringList{"0|08:00|a", "2|10:00|c", "1|23:00|b later"}));
    // The selection belongs to the position: row 2 is still selected but now shows c, while the
    // edited row went to 3.
    QCOMPARE(list.selectedRow(), 2);
    // The icon has to move with the texts, or row 3 would still show the Monthly one.
    QCOMPARE(icon(list, 3), ItemIcons::icon(Weekly).pixmap(16).toImage());
}

void tst_DayListView::loadSortsAndRereadsFiles()
{
    QTemporaryDir dir;
    const DayFiles files(QDate(2001, 3, 5));
    // A and B share 10:00 in files of different kinds, C comes earlier, and the last item has a
    // time that cannot be read.
    AppendItem(dir.path(), files[Daily], "10:00", "A");
    AppendItem(dir.path(), files[Weekly], "10:00", "B");
    AppendItem(dir.path(), files[Yearly], "09:00", "C");
    AppendItem(dir.path(), files[Monthly], "x", "damaged");

    DayListView list;
    // Loading replaces what the list holds, so this row must not show up in the contents checked
    // below.
    list.appendRow(Daily, "07:00", "from an earlier date");
    list.LoadDayItems(dir.path(), files);
    // The unreadable time goes last. B comes before A although the Daily file is read first,
    // because sorting exchanges A with the earlier C; tst_DayRow covers that order on its own.
    QCOMPARE(contents(list), (QStringList{"3|09:00|C", "1|10:00|B", "0|10:00|A", "2|x|damaged"}));

    // Another date, then back: the files' current contents.
    list.LoadDayItems(dir.path(), DayFiles(QDate(2001, 3, 6)));
    // 6 March 2001 is a Tuesday and none of its four files was written, so the list ends up empty.
    QCOMPARE(list.rowCount(), 0);
    // The file changes while the list shows another date, so rows remembered from the first load
    // would still contain B.
    RemoveItem(dir.path(), files[Weekly], "10:00", "B");
    list.LoadDayItems(dir.path(), files);
    QCOMPARE(contents(list), (QStringList{"3|09:00|C", "0|10:00|A", "2|x|damaged"}));
}

void tst_DayListView::icons_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QColor>("colour"); // invalid: a blank icon

    QTest::newRow("Daily: none") << int(Daily) << QColor();
    QTest::newRow("Weekly: red 7") << int(Weekly) << QColor(255, 0, 0);
    QTest::newRow("Monthly: green 31") << int(Monthly) << QColor(0, 128, 0);
    QTest::newRow("Yearly: blue Y") << int(Yearly) << QColor(0, 0, 255);
}

void tst_DayListView::icons()
{
    QFETCH(int, kind);
    QFETCH(QColor, colour);

    DayListView list;
    list.appendRow(ItemKind(kind), "09:00", "x");
    const QImage image = icon(list, 1);
    QCOMPARE(image.size(), QSize(16, 16));
    if (!colour.isValid()) {
        // No white means that no page is drawn at all; the size checked above shows that the blank
        // icon still takes a full icon's room.
        QCOMPARE(pixelsLike(image, Qt::white), 0);
        return;
    }
    QVERIFY(pixelsLike(image, Qt::white) > 30);   // the page
    QVERIFY(pixelsLike(image, colour) >= 9);       // the figure
    // The figure's colour must be the only one of the three: a red icon may have no pixel near the
    // green or the blue.
    for (const QColor other : {QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)}) {
        if (other != colour)
            QCOMPARE(pixelsLike(image, other), 0);
    }
}

void tst_DayListView::looksRight()
{
    // As on the main window: 3375 x 3015 twips, the form's font.
    QWidget window;
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    window.setFont(font);
    MeasuredList list(&window);
    // 15 twips make a pixel here: 3375 / 15 = 225 and 3015 / 15 = 201.
    list.setGeometry(0, 0, 225, 201);
    list.appendRow(Daily, "08:00", "Dentist, bring the card");
    list.appendRow(Weekly, "09:30", "Team meeting, room 2");
    list.appendRow(Monthly, "12:00", "Pay the rent");
    // The escapes are the UTF-8 bytes of an en dash and an accented e, so the picture also has
    // characters beyond ASCII.
    list.appendRow(Yearly, "23:59", QString::fromUtf8("Anniversary \xE2\x80\x93 caf\xC3\xA9 at eight"));
    selectRow(list, 2);
    window.resize(240, 210);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    const QImage shot = list.grab().toImage();
    const QString path = QDir::current().filePath(QStringLiteral("daylistview.png"));
    // The picture lands in the working directory for a person to look at; the test checks that it
    // could be saved, not what it shows.
    QVERIFY(shot.save(path));
    qInfo("day list picture: %s", qPrintable(path));

    // The times and their icons fit the Time column; the header texts fit their sections.
    QVERIFY2(list.sizeHintForColumn(0) <= list.columnWidth(0),
             qPrintable(QString::number(list.sizeHintForColumn(0))));
    const QFontMetrics metrics(list.horizontalHeader()->font());
    // At least 8 of the column's 53 pixels must remain beside the word.
    QVERIFY(metrics.horizontalAdvance(QStringLiteral("Time")) + 8 <= list.columnWidth(0));
}

void tst_DayListView::timesStayInView()
{
    // The main window's list: its Message column is wider than the list itself.
    ScrollWatch list;
    list.resize(225, 201);
    // Twenty rows from 03:00 to 22:00, enough to put the last ones below the visible part. The
    // hour is padded to two digits.
    for (int row = 0; row < 20; ++row)
        list.appendRow(Weekly, QStringLiteral("%1:00").arg(row + 3, 2, 10, QLatin1Char('0')),
                       QStringLiteral("A message far too long for the list, number %1").arg(row));
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QScrollBar *sideways = list.horizontalScrollBar();
    // Without room to scroll sideways, the checks for position 0 below would pass whatever the
    // list did.
    QVERIFY(sideways->maximum() > 0);
    // Gives a point 10 pixels inside the viewport's right edge at the height of a row counted from
    // 1. The middle of the message cell would not do: it lies at about 53 + 166 = 219, which the
    // frame and the vertical scroll bar can push out of view.
    const auto messageCell = [&list](int row) {
        QRect cell = list.visualRect(list.model()->index(row - 1, 1));
        return QPoint(list.viewport()->width() - 10, cell.center().y());
    };

    // A click on a message: Qt brings the pressed cell into view a moment later.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, messageCell(2));
    // The press has to land in the Message column, since it is that wide cell which could pull the
    // view sideways.
    QCOMPARE(list.currentIndex().column(), 1);
    // Cleared after the press, so that only the delayed request counts; QTRY_VERIFY keeps events
    // running until it comes.
    list.requests = 0;
    QTRY_VERIFY(list.requests > 0);
    QCOMPARE(sideways->value(), 0);

    // Keys that move the selection, down to a row below the fold.
    QTest::keyClick(&list, Qt::Key_Down);
    QCOMPARE(list.selectedRow(), 3);
    QTest::keyClick(&list, Qt::Key_End);
    QCOMPARE(list.selectedRow(), 20);
    // The rectangle is relative to the viewport, so these bounds mean that row 20 is visible in
    // its full height.
    const QRect last = list.visualRect(list.model()->index(19, 0));
    QVERIFY(last.top() >= 0 && last.bottom() < list.viewport()->height());
    QCOMPARE(sideways->value(), 0);

    // A double click, after the user scrolled sideways to read a message.
    sideways->setValue(sideways->maximum());
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, messageCell(19));
    list.requests = 0;
    QTRY_VERIFY(list.requests > 0);
    // Bringing the pressed cell into view also takes the list back to its left edge, so the times
    // show again after a manual scroll.
    QCOMPARE(sideways->value(), 0);
}

// As in a list: Home and End reach the first and last row, Left and Right scroll a long
// message into view without moving the selection, and Tab leaves the list.
void tst_DayListView::keysMoveByRowsAndScrollSideways()
{
    QWidget window;
    // The window owns both children and deletes them at the end of the test.
    auto *list = new DayListView(&window);
    list->setGeometry(0, 0, 225, 201);
    // Tab needs another widget that takes focus; without one, the last check would have nowhere to
    // look.
    auto *next = new QPushButton(QStringLiteral("Next"), &window);
    next->setGeometry(0, 205, 80, 24);
    for (int row = 0; row < 3; ++row)
        list->appendRow(Daily, QStringLiteral("0%1:00").arg(row), QStringLiteral("A message far too long for the list"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    list->setFocus();
    QScrollBar *sideways = list->horizontalScrollBar();

    QTest::keyClick(list, Qt::Key_End);
    QCOMPARE(list->selectedRow(), 3);
    QTest::keyClick(list, Qt::Key_Home);
    QCOMPARE(list->selectedRow(), 1);
    QTest::keyClick(list, Qt::Key_Right);
    QTest::keyClick(list, Qt::Key_Right);
    QVERIFY(sideways->value() > 0);
    QCOMPARE(list->selectedRow(), 1);
    QTest::keyClick(list, Qt::Key_Down);
    QCOMPARE(list->selectedRow(), 2);
    // Two presses take back the two steps to the right. A scroll bar stops at its minimum, so the
    // value is 0 even if Down had already moved the view back.
    QTest::keyClick(list, Qt::Key_Left);
    QTest::keyClick(list, Qt::Key_Left);
    QCOMPARE(sideways->value(), 0);
    QCOMPARE(list->selectedRow(), 2);

    QTest::keyClick(list, Qt::Key_Tab);
    QVERIFY(next->hasFocus());
}

void tst_DayListView::toolTipHoldsTheWholeMessage()
{
    DayListView list;
    const QString message = QStringLiteral("<b>Not bold</b> & a message far too long for the list");
    list.appendRow(Daily, "09:00", "short");
    // The message changes after the row was added, so a tool tip fixed by appendRow would still
    // say short.
    list.setRow(1, "09:00", message);
    for (const int column : {0, 1}) {
        QTextDocument shown;
        // The tip is read as rich text: an unescaped message would lose its b tags here and not
        // come back as the same plain text.
        shown.setHtml(list.model()->index(0, column).data(Qt::ToolTipRole).toString());
        QCOMPARE(shown.toPlainText(), message);
    }
}

// Rows, cells named by their texts, and the column headers Time and Message.
void tst_DayListView::readAsATable()
{
    DayListView list;
    list.appendRow(Weekly, "09:30", "Team meeting, room 2");
    list.appendRow(Daily, "12:00", "Lunch");
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(&list);
    QVERIFY(view);
    QCOMPARE(view->text(QAccessible::Name), QStringLiteral("Items"));
    QCOMPARE(view->role(), QAccessible::Table);
    QAccessibleTableInterface *table = view->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnCount(), 2);
    QCOMPARE(table->rowCount(), 2);
    // Counts from 0 and leaves the header out, so this is the message of the second row.
    QAccessibleInterface *cell = table->cellAt(1, 1);
    QVERIFY(cell);
    QCOMPARE(cell->text(QAccessible::Name), QStringLiteral("Lunch"));
    QAccessibleTableCellInterface *header = cell->tableCellInterface();
    QVERIFY(header);
    // Header cells are made anew for each call and left to the caller.
    const QList<QAccessibleInterface *> headers = header->columnHeaderCells();
    // The names are copied out first, as the interfaces are deleted right after.
    const QStringList names = [&headers] {
        QStringList read;
        for (QAccessibleInterface *cell : headers)
            read << cell->text(QAccessible::Name);
        return read;
    }();
    // Deletion goes by identifier, which an interface gets when it is registered.
    for (QAccessibleInterface *cell : headers)
        QAccessible::deleteAccessibleInterface(QAccessible::registerAccessibleInterface(cell));
    // Compared only after the clean-up, because a failing QCOMPARE leaves the function at once.
    QCOMPARE(names, QStringList{QStringLiteral("Message")});
}

// Occurrences come in time order among the items, keep what names them through a sort, have an
// icon of their own and are read as repeating; items of the files are read as before.
void tst_DayListView::occurrencesAmongTheItems()
{
    QTemporaryDir dir;
    const DayFiles files(QDate(2001, 3, 5));
    AppendItem(dir.path(), files[Daily], "10:00", "Dated");
    AppendItem(dir.path(), files[Weekly], "08:00", "Weekly");
    // Declared before the list, so the reference held by the callback stays good for as long as
    // the list lives.
    QList<QDate> asked;
    DayListView list;
    // Set before loading, since LoadDayItems is what asks for the occurrences; asked then shows a
    // single call, for the date of the files.
    list.setOccurrenceRows([&asked](const QDate &date) {
        asked << date;
        // Returned out of order, 09:00 before 07:30, so the list has to sort them in with the
        // items of the files.
        return std::vector<DayRow>{{Daily, "09:00", "Stand-up", "u1", "20010305T090000"},
                                   {Daily, "07:30", "Pills", "u2", "20010305T073000"}};
    });
    list.LoadDayItems(dir.path(), files);
    QCOMPARE(asked, QList<QDate>{QDate(2001, 3, 5)});
    QCOMPARE(contents(list), (QStringList{"0|07:30|Pills", "1|08:00|Weekly", "0|09:00|Stand-up", "0|10:00|Dated"}));
    QCOMPARE(list.row(3), (DayRow{Daily, "09:00", "Stand-up", "u1", "20010305T090000"}));
    QCOMPARE(list.row(2), (DayRow{Weekly, "08:00", "Weekly", {}, {}}));
    // Row 4 is Daily, just as the occurrences are, so the kind alone does not tell them apart.
    QVERIFY(!list.row(4).isOccurrence());

    const QImage repeating = icon(list, 1);
    QCOMPARE(repeating.size(), QSize(16, 16));
    QVERIFY(pixelsLike(repeating, QColor(0x80, 0x30, 0xA0)) >= 20);
    // Both occurrences share one icon, and the weekly item between them has a different one.
    QCOMPARE(icon(list, 3), repeating);
    QVERIFY(icon(list, 2) != repeating);

    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(&list)->tableInterface();
    QVERIFY(table);
    const auto read = [table](int row) {
        return table->cellAt(row, 0)->text(QAccessible::Name) + " | " + table->cellAt(row, 1)->text(QAccessible::Name);
    };
    QCOMPARE(read(0), QStringLiteral("07:30, repeats | Pills"));
    QCOMPARE(read(1), QStringLiteral("08:00 | Weekly"));
    // An edit of the texts keeps what the row is.
    list.setRow(1, "07:45", "Pills");
    QCOMPARE(read(0), QStringLiteral("07:45, repeats | Pills"));
}

VANTLE_TEST_MAIN(tst_DayListView)
#include "tst_daylistview.moc"

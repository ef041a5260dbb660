/*
 * Runs the add, edit, delete and double click commands on one day's list and files and checks the
 * rows, the .pdt files and the dialogs that open. The list and the directory are shared by all
 * tests, so init() empties both before each one. Commands that open a modal dialog block until it
 * closes; runWithDialogWatch() therefore plants a timer that notes the dialog and cancels it from
 * inside. The last test leaves the commands aside and checks when ListDoubleClick reports a double
 * click.
 */
#include "daylistview.h"
#include "itemcommands.h"
#include "itemdialogtesting.h"
#include "itemfile.h"
#include "listdoubleclick.h"
#include "daylisttesting.h"
#include "testsupport.h"

#include <QDialog>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

namespace {

// Day and month have one digit each, which shows where names are padded: 20010305 and Yly_0305
// are, Day_5 is not.
const QDate Monday5Mar2001(2001, 3, 5);

// The modal dialog that a command opens, seen from inside its exec() and then cancelled.
struct OpenedDialog
{
    // Stays empty when the command opened no dialog.
    QString name;
    QWidget *owner = nullptr;
    bool modal = false;
};

} // namespace

class tst_ItemCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void deleteEachKind_data();
    void deleteEachKind();
    void deleteOneOfTwoIdenticalRows();
    void deleteDoesNotSort();
    void withoutSelectionEditAndDeleteDoNothing();
    void commandsOpenTheirDialogs_data();
    void commandsOpenTheirDialogs();
    void doubleClickAnywhereInTheRows();

private:
    // Built anew for each call, but it points at the members, so every command works on the same
    // list, directory and notices.
    ItemDay day() { return ItemDay{&m_list, Monday5Mar2001, m_files, m_dir.path(), &m_notices}; }
    OpenedDialog runWithDialogWatch(const std::function<void()> &command);

    QTemporaryDir m_dir;
    DayListView m_list;
    DayFiles m_files{Monday5Mar2001};
    RecordingNotices m_notices;
};

void tst_ItemCommands::init()
{
    // The directory lasts for the whole run, so records left by one row would be loaded by the
    // next.
    for (const QString &name : pdtFiles(m_dir.path()))
        QFile::remove(m_dir.filePath(name));
    m_list.removeAllRows();
    m_notices.texts.clear();
}

// The command does not return while its dialog is open, so the watcher has to be queued before it
// starts.
OpenedDialog tst_ItemCommands::runWithDialogWatch(const std::function<void()> &command)
{
    OpenedDialog seen;
    // Fires in the first event loop that runs: the dialog's own if one opens, otherwise
    // processEvents() below.
    QTimer::singleShot(0, this, [&seen] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            // Copied before the dialog is closed, because it may no longer exist once the command
            // has returned.
            seen = {dialog->objectName(), dialog->parentWidget(), dialog->isModal()};
            dialog->reject();
        }
    });
    command();
    // Without a dialog the timer is still pending. It must fire here, since it writes to seen by
    // reference and that variable ends with this function.
    QCoreApplication::processEvents();
    return seen;
}

void tst_ItemCommands::deleteEachKind_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");

    QTest::newRow("Daily") << int(Daily) << "20010305.pdt";
    QTest::newRow("Weekly") << int(Weekly) << "Mondays.pdt";
    QTest::newRow("Monthly") << int(Monthly) << "Day_5.pdt";
    QTest::newRow("Yearly") << int(Yearly) << "Yly_0305.pdt";
}

void tst_ItemCommands::deleteEachKind()
{
    QFETCH(int, kind);
    QFETCH(QString, file);

    // The same item in all four files, and one more in the file of this kind.
    for (const ItemKind each : {Daily, Weekly, Monthly, Yearly})
        AppendItem(m_dir.path(), m_files[each], "09:00", "Same");
    // Makes five records in all, two of them in the file of this kind, so four rows must remain
    // after the deletion.
    AppendItem(m_dir.path(), file, "10:00", "Stays");
    m_list.LoadDayItems(m_dir.path(), m_files);
    // Rows count from 1 and 0 means none. The row is searched for by kind and time because all
    // four kinds have a 09:00 item.
    int row = 0;
    for (int r = 1; r <= m_list.rowCount(); ++r) {
        if (m_list.rowKind(r) == kind && m_list.rowTime(r) == "09:00")
            row = r;
    }
    selectRow(m_list, row);

    ItemCommands::deleteItem(day());

    // At once, without a question; the other kinds' files keep their copy.
    QVERIFY(m_notices.texts.isEmpty());
    QCOMPARE(m_list.rowCount(), 4);
    // The selection must not slide to the neighbouring row, or a second delete would remove an
    // item nobody chose.
    QCOMPARE(m_list.selectedRow(), 0);
    for (const ItemKind each : {Daily, Weekly, Monthly, Yearly}) {
        // The file of the deleted kind keeps its other record, and the other three still have the
        // equal item.
        const QByteArray expected = each == kind ? record("10:00", "Stays") : record("09:00", "Same");
        QCOMPARE(fileBytes(m_dir.path(), m_files[each]), expected);
    }
    // It does not come back when the date is chosen again.
    m_list.LoadDayItems(m_dir.path(), m_files);
    QCOMPARE(m_list.rowCount(), 4);
    QVERIFY(!contents(m_list).contains(QString::number(kind) + "|09:00|Same"));
}

void tst_ItemCommands::deleteOneOfTwoIdenticalRows()
{
    // The second message differs only in its first letter's case, which must not make it count as
    // equal to the others.
    AppendItem(m_dir.path(), m_files[Weekly], "12:00", "Lunch");
    AppendItem(m_dir.path(), m_files[Weekly], "12:00", "lunch");
    AppendItem(m_dir.path(), m_files[Weekly], "12:00", "Lunch");
    m_list.LoadDayItems(m_dir.path(), m_files);
    selectRow(m_list, 3);

    // Makes sure that the selected row is one of the two equal ones before it is deleted.
    QCOMPARE(m_list.rowMessage(3), QStringLiteral("Lunch"));

    // One record goes with the row; the list and a new load of the file agree.
    ItemCommands::deleteItem(day());
    // Equal records cannot be told apart, so the first match in the file goes, although the third
    // row was selected.
    QCOMPARE(fileBytes(m_dir.path(), m_files[Weekly]), record("12:00", "lunch") + record("12:00", "Lunch"));
    QStringList shown = contents(m_list);
    m_list.LoadDayItems(m_dir.path(), m_files);
    QStringList loaded = contents(m_list);
    // The rows left in the list and those loaded anew may come in a different order, so only their
    // contents are compared.
    shown.sort();
    loaded.sort();
    QCOMPARE(shown, (QStringList{"1|12:00|Lunch", "1|12:00|lunch"}));
    QCOMPARE(loaded, shown);
}

void tst_ItemCommands::deleteDoesNotSort()
{
    // These rows have no records in any file; the row must go from the list all the same.
    m_list.appendRow(Daily, "10:00", "c");
    m_list.appendRow(Daily, "08:00", "a");
    m_list.appendRow(Daily, "09:00", "b");
    selectRow(m_list, 1);
    ItemCommands::deleteItem(day());
    QCOMPARE(contents(m_list), (QStringList{"0|08:00|a", "0|09:00|b"}));

    m_list.removeAllRows();
    // Descending times make the difference visible: sorting would turn the remaining 11:00 and
    // 09:00 around, whereas the rows left above were in order anyway.
    m_list.appendRow(Daily, "11:00", "z");
    m_list.appendRow(Daily, "10:00", "y");
    m_list.appendRow(Daily, "09:00", "x");
    selectRow(m_list, 2);
    ItemCommands::deleteItem(day());
    QCOMPARE(contents(m_list), (QStringList{"0|11:00|z", "0|09:00|x"}));
}

void tst_ItemCommands::withoutSelectionEditAndDeleteDoNothing()
{
    AppendItem(m_dir.path(), m_files[Daily], "09:00", "Kept");
    m_list.LoadDayItems(m_dir.path(), m_files);
    // Loading a day selects nothing, which is the state this test needs.
    QCOMPARE(m_list.selectedRow(), 0);

    QWidget owner;
    const OpenedDialog seen = runWithDialogWatch([&] { ItemCommands::editItem(day(), &owner); });
    QVERIFY(seen.name.isEmpty());
    ItemCommands::deleteItem(day());
    QCOMPARE(m_list.rowCount(), 1);
    QCOMPARE(fileBytes(m_dir.path(), m_files[Daily]), record("09:00", "Kept"));
}

void tst_ItemCommands::commandsOpenTheirDialogs_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QString>("dialog");

    QTest::newRow("Add") << "add" << false << "frmNewItem";
    // Add ignores the selection, whereas a double click depends on it: it edits a selected row and
    // adds an item when there is none.
    QTest::newRow("Add with a row selected") << "add" << true << "frmNewItem";
    QTest::newRow("Edit") << "edit" << true << "frmItem";
    QTest::newRow("double click, no row selected") << "double click" << false << "frmNewItem";
    QTest::newRow("double click, a row selected") << "double click" << true << "frmItem";
}

void tst_ItemCommands::commandsOpenTheirDialogs()
{
    QFETCH(QString, command);
    QFETCH(bool, selected);
    QFETCH(QString, dialog);

    m_list.appendRow(Weekly, "09:00", "Row");
    if (selected)
        selectRow(m_list, 1);
    QWidget owner;
    owner.show();
    const OpenedDialog seen = runWithDialogWatch([&] {
        if (command == "add")
            ItemCommands::addItem(day(), &owner);
        else if (command == "edit")
            ItemCommands::editItem(day(), &owner);
        else
            ItemCommands::doubleClick(day(), &owner);
    });
    QCOMPARE(seen.name, dialog);
    QCOMPARE(seen.owner, &owner);
    QVERIFY(seen.modal);
    // The dialog was cancelled by the watcher, so neither the row nor the directory may have
    // changed.
    QCOMPARE(contents(m_list), QStringList{"1|09:00|Row"});
    QCOMPARE(pdtFiles(m_dir.path()), QStringList());
}

void tst_ItemCommands::doubleClickAnywhereInTheRows()
{
    DayListView list;
    // High enough to leave empty space below the only row for the second double click.
    list.resize(225, 201);
    list.appendRow(Daily, "09:00", "Row");
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    ListDoubleClick watch(&list);
    QSignalSpy spy(&watch, &ListDoubleClick::DblClick);

    // On a row: the row is selected by then.
    const QPoint onRow = list.visualRect(list.model()->index(0, 0)).center();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, onRow);
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(list.selectedRow(), 1);

    // Below the rows.
    list.clearSelection();
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(20, list.viewport()->height() - 5));
    QTRY_COMPARE(spy.count(), 2);
    QCOMPARE(list.selectedRow(), 0);

    // Not with the right button.
    QTest::mouseDClick(list.viewport(), Qt::RightButton, Qt::NoModifier, onRow);
    // Gives a signal that comes late the chance to arrive before the count is compared.
    QCoreApplication::processEvents();
    QCOMPARE(spy.count(), 2);
}

VANTLE_TEST_MAIN(tst_ItemCommands)
#include "tst_itemcommands.moc"

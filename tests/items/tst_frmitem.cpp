/*
 * Drives the item dialog by keyboard and mouse and checks where an edit shows: in the list, in the
 * item files and in the recorded notices. init() writes a Monday file with some hand-made lines
 * and loads it into the list; openDialog() then selects a row and opens frmItem on that list,
 * folder and date. An accepted edit may change one record and must leave the other bytes alone,
 * while a refused or cancelled one must leave the whole file as it was.
 */
#include "daylistview.h"
#include "frmitem.h"
#include "itemdialogtesting.h"
#include "itemfile.h"
#include "daylisttesting.h"
#include "testsupport.h"

#include <QLabel>
#include <QAccessible>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// Has to be a Monday, since the fixture relies on the weekly file being Mondays.pdt.
const QDate Monday5Mar2001(2001, 3, 5);

} // namespace

class tst_frmItem : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() and cleanup() around each test function and each of its data rows, so
    // edits never carry over from one to the next.
    void init();
    void cleanup();

    void form_data();
    void form();
    void loadsTheSelectedRowAndOkWithoutChangeKeepsTheFile();
    void changedTimeMovesTheItemAndKeepsItsKind();
    void editOfOneOfTwoIdenticalRows();
    void eachKindIsEditedInItsFile_data();
    void eachKindIsEditedInItsFile();
    void fieldRulesApply();
    void emptyTimeLeavesTheFileAlone();
    void escapeChangesNothing();
    void quotesFromAFileAreFoundAndStoredReadably();
    void fieldsAreNamedByTheirLabels();

private:
    void openDialog(int row);
    template<typename T>
    T *child(const char *name) const
    {
        // Gives null when no child has both this object name and this type.
        return m_dialog->findChild<T *>(QLatin1String(name));
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DayListView> m_list;
    std::unique_ptr<frmItem> m_dialog;
    DayFiles m_files{Monday5Mar2001};
    RecordingNotices m_notices;
    QByteArray m_weekly; // Mondays.pdt as the fixture writes it
};

void tst_frmItem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_list = std::make_unique<DayListView>();
    // The recorder lives as long as the test object, so texts left by an earlier test have to go.
    m_notices.texts.clear();
    // Lines the program never writes are kept as they are.
    m_weekly = record("08:00", "Stand-up") + "\"9:05\" , \"hand-made, spaced\"\n"
               + record("12:00", "Lunch") + record("12:00", "Lunch") + "\"18:00\",\"Caf\xE9 (1252)\"\r\n";
    // The file mixes line ends and spacing, holds the same lunch twice, and has the byte E9 before
    // a blank, which is not valid UTF-8 and has to be read as Windows-1252.
    writeFile(m_dir->path(), m_files[Weekly], m_weekly);
    m_list->LoadDayItems(m_dir->path(), m_files);
    // Loading shows a time as the file has it: 9:05 gets no leading zero here.
    QCOMPARE(contents(*m_list), (QStringList{"1|08:00|Stand-up", "1|9:05|hand-made, spaced", "1|12:00|Lunch",
                                             "1|12:00|Lunch", QString::fromUtf8("1|18:00|Caf\xC3\xA9 (1252)")}));
}

void tst_frmItem::cleanup()
{
    // The dialog was given a pointer to the list and works on the folder, so it goes first and the
    // folder last.
    m_dialog.reset();
    m_list.reset();
    m_dir.reset();
}

void tst_frmItem::openDialog(int row)
{
    // The dialog is told no row number and goes by the list's selection, which therefore has to be
    // set before it is made.
    selectRow(*m_list, row);
    m_dialog.reset();
    m_dialog = std::make_unique<frmItem>(ItemDay{m_list.get(), Monday5Mar2001, m_files, m_dir->path(), &m_notices});
    m_dialog->show();
    // The tests look at the focus widget, which needs an active window. A failed QVERIFY leaves
    // only this helper, so the calling test still runs on.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

void tst_frmItem::form_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // twips / 15

    QTest::newRow("txtTime") << "txtTime" << QRect(64, 16, 81, 19);
    QTest::newRow("txtMessage") << "txtMessage" << QRect(64, 40, 233, 19);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(176, 72, 57, 25);
    QTest::newRow("cmdCancel") << "cmdCancel" << QRect(240, 72, 57, 25);
}

void tst_frmItem::form()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    openDialog(1);
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("Edit Item"));
    QVERIFY(!(m_dialog->windowFlags() & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)));
    // Equal limits mean that the dialog cannot be resized.
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QCOMPARE(m_dialog->size(), QSize(305, 105));
    QWidget *control = m_dialog->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
    // The text of a label must fit the width it was given, or it would be cut off.
    for (const char *label : {"Label1", "Label2"})
        QVERIFY(child<QLabel>(label)->sizeHint().width() <= child<QLabel>(label)->width());
}

void tst_frmItem::loadsTheSelectedRowAndOkWithoutChangeKeepsTheFile()
{
    // Row 5 is the record with the Windows-1252 byte, the one whose bytes change even when its
    // text does not.
    openDialog(5);
    QCOMPARE(child<QLineEdit>("txtTime")->text(), QStringLiteral("18:00"));
    QCOMPARE(child<QLineEdit>("txtMessage")->text(), QString::fromUtf8("Caf\xC3\xA9 (1252)"));
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtTime"));
    // The whole time starts out selected, so what the other tests type replaces it instead of
    // adding to it.
    QCOMPARE(child<QLineEdit>("txtTime")->selectedText(), QStringLiteral("18:00"));

    // Enter walks time, message, OK, and presses it.
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtMessage"));
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("cmdOK"));
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(m_notices.texts.isEmpty());

    // Rewritten: the edited record as UTF-8, in its place; every other line byte for byte.
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]),
             QByteArray(m_weekly).replace("\"Caf\xE9 (1252)\"", "\"Caf\xC3\xA9 (1252)\""));
    QCOMPARE(m_list->rowCount(), 5);

    // A record the program wrote itself comes back byte for byte.
    openDialog(1);
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]),
             QByteArray(m_weekly).replace("\"Caf\xE9 (1252)\"", "\"Caf\xC3\xA9 (1252)\""));
}

void tst_frmItem::changedTimeMovesTheItemAndKeepsItsKind()
{
    AppendItem(m_dir->path(), m_files[Yearly], "07:00", "Birthday");
    m_list->LoadDayItems(m_dir->path(), m_files);
    openDialog(1); // 07:00 Birthday, yearly
    // The dot is taken for a colon, so this is stored as 13:15.
    Keyboard::type("13.15");
    Keyboard::press(Qt::Key_Return);
    Keyboard::type("Birthday cake");
    Keyboard::press(Qt::Key_Return);
    // Enter has moved the focus on to OK, and Space presses it just as Enter does.
    Keyboard::press(Qt::Key_Space);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));

    QCOMPARE(fileBytes(m_dir->path(), m_files[Yearly]), record("13:15", "Birthday cake"));
    // The row's kind picks the file, so the edit of a yearly item leaves the weekly one alone.
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]), m_weekly);
    QCOMPARE(contents(*m_list), (QStringList{"1|08:00|Stand-up", "1|9:05|hand-made, spaced", "1|12:00|Lunch",
                                             "1|12:00|Lunch", "3|13:15|Birthday cake",
                                             QString::fromUtf8("1|18:00|Caf\xC3\xA9 (1252)")}));
    QCOMPARE(m_list->selectedRow(), 1); // the selection stays at its position
}

void tst_frmItem::editOfOneOfTwoIdenticalRows()
{
    // Row 4 is the second of the two lunches.
    openDialog(4);
    Keyboard::type("7:30");
    Keyboard::press(Qt::Key_Tab);
    Keyboard::press(Qt::Key_Tab);
    Keyboard::press(Qt::Key_Space);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));

    // One record changes in the file, the other stays, as the rows show; a new load agrees.
    const QByteArray lunch = record("12:00", "Lunch");
    // The expected change is in the first lunch although the second row was edited: the two
    // records are the same bytes, so the rows come out the same, and indexOf finds the first.
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]),
             QByteArray(m_weekly).replace(m_weekly.indexOf(lunch), lunch.size(), record("07:30", "Lunch")));
    // 7:30 is stored as 07:30 and sorts to the top, ahead of 08:00.
    const QStringList rows{"1|07:30|Lunch", "1|08:00|Stand-up", "1|9:05|hand-made, spaced", "1|12:00|Lunch",
                           QString::fromUtf8("1|18:00|Caf\xC3\xA9 (1252)")};
    QCOMPARE(contents(*m_list), rows);
    m_list->LoadDayItems(m_dir->path(), m_files);
    QCOMPARE(contents(*m_list), rows);
}

void tst_frmItem::eachKindIsEditedInItsFile_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("Daily") << int(Daily);
    QTest::newRow("Monthly") << int(Monthly);
    QTest::newRow("Yearly") << int(Yearly);
}

void tst_frmItem::eachKindIsEditedInItsFile()
{
    QFETCH(int, kind);

    // The same item in every other kind's file stays.
    for (const ItemKind each : {Daily, Monthly, Yearly})
        AppendItem(m_dir->path(), m_files[each], "06:00", "Same everywhere");
    // The list gets a single row by hand, so its kind alone decides which of the files is changed.
    m_list->removeAllRows();
    m_list->appendRow(ItemKind(kind), "06:00", "Same everywhere");
    openDialog(1);
    // Moves on to the message and leaves the time at 06:00.
    Keyboard::press(Qt::Key_Tab);
    Keyboard::type("Changed");
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));

    for (const ItemKind each : {Daily, Monthly, Yearly}) {
        QCOMPARE(fileBytes(m_dir->path(), m_files[each]),
                 record("06:00", each == kind ? "Changed" : "Same everywhere"));
    }
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]), m_weekly);
    QCOMPARE(contents(*m_list), QStringList{QString::number(kind) + "|06:00|Changed"});
}

void tst_frmItem::fieldRulesApply()
{
    openDialog(2); // "9:05", as a hand-made file has it
    auto *txtTime = child<QLineEdit>("txtTime");
    auto *txtMessage = child<QLineEdit>("txtMessage");
    // Leaving the field puts the time into HH:MM form, in the field only: the file keeps its 9:05.
    Keyboard::press(Qt::Key_Tab);
    QCOMPARE(txtTime->text(), QStringLiteral("09:05"));

    Keyboard::type("  Spaced out  ");
    // Going back with Shift+Tab counts as leaving the message too, and the blanks at both ends are
    // gone by then.
    Keyboard::press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(txtMessage->text(), QStringLiteral("Spaced out"));
    // The x and the minus are not taken and the dot becomes a colon, which leaves 25:00. The field
    // accepts such an hour while it is being typed.
    Keyboard::type("x-25.00");
    QCOMPARE(txtTime->text(), QStringLiteral("25:00"));
    // Enter would move on to the message, but hour 25 is out of range: one notice comes and the
    // focus stays on the time.
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(m_notices.texts, QStringList{"Invalid Time!"});
    QCOMPARE(QApplication::focusWidget(), txtTime);
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]), m_weekly);
}

void tst_frmItem::emptyTimeLeavesTheFileAlone()
{
    openDialog(1);
    // One key is enough, as the whole time is selected when the dialog opens.
    Keyboard::press(Qt::Key_Backspace);
    Keyboard::press(Qt::Key_Tab);
    // An empty time may be left without a notice; the refusal comes only when OK is pressed.
    QVERIFY(m_notices.texts.isEmpty());
    Keyboard::press(Qt::Key_Tab);
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(m_notices.texts, QStringList{"Time cannot be blank."});
    // The refusal takes the focus from OK back to the field that needs a value, with the dialog
    // still open.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtTime"));
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]), m_weekly);
    QCOMPARE(m_list->rowTime(1), QStringLiteral("08:00"));
}

void tst_frmItem::escapeChangesNothing()
{
    openDialog(1);
    // The new time is only typed, not accepted, so file and list both have to keep 08:00.
    Keyboard::type("9:00");
    Keyboard::press(Qt::Key_Escape);
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QCOMPARE(fileBytes(m_dir->path(), m_files[Weekly]), m_weekly);
    QCOMPARE(m_list->rowTime(1), QStringLiteral("08:00"));
}

void tst_frmItem::quotesFromAFileAreFoundAndStoredReadably()
{
    // Only an unquoted field can hold a straight double quote; such a file reads as it always has.
    writeFile(m_dir->path(), m_files[Monthly], "\"09:00\",Call \"Bob\"\r\n" + record("09:30", "Other"));
    m_list->LoadDayItems(m_dir->path(), m_files);
    // The 08:00 item of the weekly file is row 1, so the monthly 09:00 comes second.
    QCOMPARE(m_list->rowMessage(2), QStringLiteral("Call \"Bob\""));
    openDialog(2);
    Keyboard::type("10:00");
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));

    // The record is found, and the message stored so that it reads back as the row shows it.
    const QString message = QString::fromUtf8("Call \u201CBob\u201D");
    // The straight quotes are stored as U+201C and U+201D, and the 09:30 record behind the edited
    // one keeps its bytes.
    QCOMPARE(fileBytes(m_dir->path(), m_files[Monthly]), record("10:00", message.toUtf8()) + record("09:30", "Other"));
    const QStringList shown = contents(*m_list);
    QVERIFY(shown.contains("2|10:00|" + message));
    m_list->LoadDayItems(m_dir->path(), m_files);
    // A fresh load must agree with the rows the dialog left, so the list had already taken over
    // the message as stored.
    QCOMPARE(contents(*m_list), shown);
}

void tst_frmItem::fieldsAreNamedByTheirLabels()
{
    openDialog(1);
    // A screen reader has to get the label's text, not the object name of the field.
    for (const auto &[name, label] : {std::pair{"txtTime", "Time"}, std::pair{"txtMessage", "Message"}}) {
        QAccessibleInterface *field = QAccessible::queryAccessibleInterface(child<QLineEdit>(name));
        QVERIFY(field);
        QCOMPARE(field->role(), QAccessible::EditableText);
        QCOMPARE(field->text(QAccessible::Name), QString::fromLatin1(label));
    }
}

VANTLE_TEST_MAIN(tst_frmItem)
#include "tst_frmitem.moc"

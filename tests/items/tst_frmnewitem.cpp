/*
 * Opens the New Item dialog for a given day, drives it with key presses and mouse clicks, and
 * checks what it shows, reports and stores. Before each test function or data row, init() makes an
 * empty directory and an empty list and opens a dialog on both; cleanup() takes them down again.
 * Refusals are collected in m_notices, so a test can compare their exact texts and number. A
 * stored item must show up twice: as a row in m_list and as a record in one of the .pdt files.
 * Tests that call openDialog() again get a new dialog on the same list and directory, so what was
 * stored earlier is still there.
 */
#include "daylistview.h"
#include "frmnewitem.h"
#include "itemfile.h"
#include "itemdialogtesting.h"
#include "daylisttesting.h"
#include "testsupport.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <memory>

namespace {

// The expected captions and file names follow from this date: Sundays.pdt, Day_21.pdt,
// Yly_1121.pdt and 19991121.pdt.
const QDate Sunday21Nov1999(1999, 11, 21);

} // namespace

// Qt Test runs the private slots as tests, taking rows from the slot of the same name ending in
// _data. The helpers are not slots, so they are not run by themselves.
class tst_frmNewItem : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void form();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void centredOverItsOwner();
    void optionCaptions_data();
    void optionCaptions();

    void timeField_data();
    void timeField();
    void pastedTextFollowsTheFieldRules();
    void messageField();
    void okRefuses_data();
    void okRefuses();
    void invalidTimeClickedAwayIsReportedOnce();
    void switchingWindowsIsNotLeavingTheField();

    void keyboardOnlyAddsAWeeklyItem();
    void eachOptionAppendsToItsFile_data();
    void eachOptionAppendsToItsFile();
    void identicalItemIsStoredTwice();
    void escapeStoresNothing();
    void readByAssistiveTechnology();

private:
    void openDialog(const QDate &date = Sunday21Nov1999);
    template<typename T>
    T *child(const char *name) const
    {
        // Gives null when no child has both this name and type T. The callers use the result
        // unchecked, so a renamed control crashes the test instead of failing it politely.
        return m_dialog->findChild<T *>(QLatin1String(name));
    }
    void typeInto(const char *field, const QString &text);

    // The dialog is handed plain pointers to the list and the notices and the path of the
    // directory, so all three have to outlive it.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<DayListView> m_list;
    std::unique_ptr<frmNewItem> m_dialog;
    RecordingNotices m_notices;
};

void tst_frmNewItem::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_list = std::make_unique<DayListView>();
    // The test object lives through the whole run, so notices from the previous row would
    // otherwise be counted in this one.
    m_notices.texts.clear();
    openDialog();
}

void tst_frmNewItem::cleanup()
{
    // The dialog goes first because it was given a pointer to the list and a path in the
    // directory; the directory goes last and takes its files with it.
    m_dialog.reset();
    m_list.reset();
    m_dir.reset();
}

// A QVERIFY that fails in here returns from this helper only. The calling test goes on, already
// marked as failed.
void tst_frmNewItem::openDialog(const QDate &date)
{
    // Without this, the new dialog would be built before the assignment destroyed the old one, and
    // two modal dialogs would exist for a moment.
    m_dialog.reset();
    m_dialog = std::make_unique<frmNewItem>(ItemDay{m_list.get(), date, DayFiles(date), m_dir->path(), &m_notices});
    m_dialog->show();
    // QApplication::focusWidget() is only set while one of the application's windows is active, so
    // no test may look at the focus or type before this.
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
}

// If the field already has the focus, setFocus() changes nothing: no focus event comes, the text
// is not selected again, and typing goes in at the cursor.
void tst_frmNewItem::typeInto(const char *field, const QString &text)
{
    child<QLineEdit>(field)->setFocus();
    Keyboard::type(text);
}

void tst_frmNewItem::form()
{
    QCOMPARE(m_dialog->windowTitle(), QStringLiteral("New Item"));
    const Qt::WindowFlags flags = m_dialog->windowFlags();
    // CustomizeWindowHint switches off the default title bar buttons, so the dialog has only those
    // asked for by name; the next check makes sure that none are.
    QVERIFY(flags & Qt::CustomizeWindowHint);
    QVERIFY(!(flags & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint)));
    QVERIFY(m_dialog->isModal());
    // Equal minimum and maximum sizes are what keeps the user from resizing the window.
    QCOMPARE(m_dialog->minimumSize(), m_dialog->maximumSize());
    QCOMPARE(m_dialog->size(), QSize(305, 357));

    // Opens with empty fields, the focus in the time field and the first option chosen.
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtTime"));
    QVERIFY(child<QLineEdit>("txtTime")->text().isEmpty());
    QVERIFY(child<QLineEdit>("txtMessage")->text().isEmpty());
    QVERIFY(child<QRadioButton>("optDaily")->isChecked());
    // In a QDialog, Enter presses the default button, and an auto-default button becomes the
    // default when focused. Either would let Enter in a field store the item instead of moving on.
    QVERIFY(!child<QPushButton>("cmdOK")->isDefault() && !child<QPushButton>("cmdOK")->autoDefault());
    QVERIFY(!child<QPushButton>("cmdCancel")->isDefault() && !child<QPushButton>("cmdCancel")->autoDefault());

    // Tab walks the keyboard order, reaching the group of options at its chosen one; what does
    // not apply to the choice (an end for a single day, the custom rule's button) is passed by.
    QStringList order;
    // Each stop is noted before Tab is pressed, so the sixth Tab leads from cmdCancel back to
    // txtTime, where the next walk has to begin.
    for (int i = 0; i < 6; ++i) {
        order << QApplication::focusWidget()->objectName();
        Keyboard::press(Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"txtTime", "txtMessage", "optDaily", "cboRemind", "cmdOK", "cmdCancel"}));
    // setChecked() leaves the focus in txtTime. A monthly item can have an end, so cboEnd joins
    // the walk and makes it seven stops.
    child<QRadioButton>("optMonthly")->setChecked(true);
    order.clear();
    for (int i = 0; i < 7; ++i) {
        order << QApplication::focusWidget()->objectName();
        Keyboard::press(Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"txtTime", "txtMessage", "optMonthly", "cboEnd", "cboRemind", "cmdOK", "cmdCancel"}));
    child<QRadioButton>("optCustom")->setChecked(true);
    // The second entry of cboEnd brings in spnCount. Together with cmdCustom for the custom option
    // that makes nine stops.
    child<QComboBox>("cboEnd")->setCurrentIndex(1);
    order.clear();
    for (int i = 0; i < 9; ++i) {
        order << QApplication::focusWidget()->objectName();
        Keyboard::press(Qt::Key_Tab);
    }
    QCOMPARE(order, (QStringList{"txtTime", "txtMessage", "optCustom", "cmdCustom", "cboEnd", "spnCount", "cboRemind",
                                 "cmdOK", "cmdCancel"}));
}

void tst_frmNewItem::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // twips / 15

    // At 15 twips to the pixel, x = 64 stands for 960 twips. The options follow each other at
    // steps of 24 pixels, and the message field ends at 64 + 233 = 297, the same right edge as
    // cmdCancel with 240 + 57. In a dialog of 305 by 357 this leaves 8 pixels at the right and,
    // with 324 + 25 = 349, 8 at the bottom.
    QTest::newRow("txtTime") << "txtTime" << QRect(64, 16, 81, 19);
    QTest::newRow("txtMessage") << "txtMessage" << QRect(64, 40, 233, 19);
    QTest::newRow("optDaily") << "optDaily" << QRect(64, 72, 233, 17);
    QTest::newRow("optWeekly") << "optWeekly" << QRect(64, 96, 233, 17);
    QTest::newRow("optMonthly") << "optMonthly" << QRect(64, 120, 233, 17);
    QTest::newRow("optYearly") << "optYearly" << QRect(64, 144, 233, 17);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(176, 324, 57, 25);
    QTest::newRow("cmdCancel") << "cmdCancel" << QRect(240, 324, 57, 25);
}

void tst_frmNewItem::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    // Looked up as a plain QWidget, since the rows mix line edits, radio buttons and push buttons.
    QWidget *control = m_dialog->findChild<QWidget *>(name);
    QVERIFY(control);
    // geometry() is relative to the parent, so these places are the dialog's own coordinates only
    // while the controls are its direct children.
    QCOMPARE(control->geometry(), place);
    QVERIFY(m_dialog->rect().contains(control->geometry()));
}

void tst_frmNewItem::centredOverItsOwner()
{
    QWidget owner;
    owner.setGeometry(150, 120, 460, 380);
    owner.show();
    // The frame is part of the comparison below, and its size and place are known only once the
    // window is on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(&owner));
    // Declared after owner so that it is destroyed first. The other way round, owner would delete
    // its child, which lives on the stack.
    frmNewItem dialog(ItemDay{m_list.get(), Sunday21Nov1999, DayFiles(Sunday21Nov1999), m_dir->path(), &m_notices},
                      &owner);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    const QPoint offset = dialog.frameGeometry().center() - owner.frameGeometry().center();
    // The centre of a rectangle with an even side is rounded to a whole pixel, so one pixel off in
    // each direction, 1 + 1 = 2, still counts as centred.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
}

void tst_frmNewItem::optionCaptions_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("captions");

    QTest::newRow("Sunday 21 November 1999")
        << Sunday21Nov1999
        << QStringList{"On Sunday, 21 Nov 1999 Only", "On Every Sundays", "On Day 21 of Every Month",
                       "On Day 21 of November Every Year"};
    // The single day keeps two digits, 05 Mar, while the monthly and yearly captions say Day 5, so
    // the two kinds need different date formats.
    QTest::newRow("Monday 5 March 2001: no leading zero in the day of month")
        << QDate(2001, 3, 5)
        << QStringList{"On Monday, 05 Mar 2001 Only", "On Every Mondays", "On Day 5 of Every Month",
                       "On Day 5 of March Every Year"};
    // The longest captions in English must fit their options.
    QTest::newRow("Wednesday 29 September 1999")
        << QDate(1999, 9, 29)
        << QStringList{"On Wednesday, 29 Sept 1999 Only", "On Every Wednesdays", "On Day 29 of Every Month",
                       "On Day 29 of September Every Year"};
}

void tst_frmNewItem::optionCaptions()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, captions);

    // Replaces the dialog that init() opened for the Sunday, because the captions depend on the
    // date passed in.
    openDialog(date);
    const char *names[] = {"optDaily", "optWeekly", "optMonthly", "optYearly"};
    for (int i = 0; i < 4; ++i) {
        auto *option = child<QRadioButton>(names[i]);
        QCOMPARE(option->text(), captions[i]);
        // sizeHint() is the width the caption needs in the current font; anything wider than the
        // option would be cut off.
        QVERIFY2(option->sizeHint().width() <= option->width(), names[i]);
    }
    for (const char *name : {"Label1", "Label2"}) {
        auto *label = child<QLabel>(name);
        // The fields begin at x = 64, so a label whose last pixel column is 63 or less does not
        // run into them.
        QVERIFY2(label->sizeHint().width() <= label->width() && label->geometry().right() < 64, name);
    }
}

void tst_frmNewItem::timeField_data()
{
    // Each row is followed through two stages: "shown" is the text while typing, when characters
    // are filtered and replaced, and "left" is the text once the whole time has been read and
    // rewritten as hh:mm.
    QTest::addColumn<QString>("before"); // the field's text when it gets the focus
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("left"); // after leaving the field
    QTest::addColumn<QStringList>("notices");

    const QStringList none;
    const QStringList invalid{"Invalid Time!"};
    // The full stop turns into a colon at once, but the leading zero is added only on leaving, so
    // that it does not get in the way of typing.
    QTest::newRow("9.30 gives 09:30") << "" << "9.30" << "9:30" << "09:30" << none;
    QTest::newRow("21:45 stays") << "" << "21:45" << "21:45" << "21:45" << none;
    // P adds twelve hours, 9 + 12 = 21. For A in the next row, hour 12 becomes 00.
    QTest::newRow("lower-case p: after noon") << "" << "9.30p" << "9:30P" << "21:30" << none;
    QTest::newRow("12:05 a is after midnight") << "" << "12:05a" << "12:05A" << "00:05" << none;
    QTest::newRow("seconds dropped") << "" << "7:08:59" << "7:08:59" << "07:08" << none;
    // The old text is selected when the field gets the focus. A refused character must leave that
    // selection alone, or 12:00 would be wiped by a key that types nothing.
    QTest::newRow("x changes nothing") << "12:00" << "x" << "12:00" << "12:00" << none;
    QTest::newRow("a blank changes nothing") << "12:00" << " " << "12:00" << "12:00" << none;
    QTest::newRow("a minus changes nothing") << "12:00" << "-" << "12:00" << "12:00" << none;
    QTest::newRow("typing replaces the whole text") << "12:00" << "8:15" << "8:15" << "08:15" << none;
    // Leaving the field empty is no error, so the user can go through the dialog in any order.
    // Only OK insists on a time, see okRefuses().
    QTest::newRow("empty is allowed here") << "" << "" << "" << "" << none;
    // A refused time stays exactly as typed, so that the user can see and correct it.
    QTest::newRow("25:00 refused") << "" << "25:00" << "25:00" << "25:00" << invalid;
    QTest::newRow("minutes 60 refused") << "" << "9:60" << "9:60" << "9:60" << invalid;
    QTest::newRow("digits without a colon refused") << "" << "930" << "930" << "930" << invalid;
}

void tst_frmNewItem::timeField()
{
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QString, left);
    QFETCH(QStringList, notices);

    auto *txtTime = child<QLineEdit>("txtTime");
    txtTime->setText(before);
    // openDialog() has left the focus in txtTime. It must go elsewhere first, so that coming back
    // is a real focus change and selects the text set above.
    child<QLineEdit>("txtMessage")->setFocus();
    typeInto("txtTime", typed);
    QCOMPARE(txtTime->text(), shown);

    // Leaving the field is what starts the reading of the time: it is either rewritten or refused
    // with a notice.
    Keyboard::press(Qt::Key_Tab);
    QCOMPARE(txtTime->text(), left);
    QCOMPARE(m_notices.texts, notices);
    if (notices.isEmpty()) {
        QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtMessage"));
    } else {
        // Back in the field, text unchanged and selected, so that typing replaces it.
        QCOMPARE(QApplication::focusWidget(), txtTime);
        QCOMPARE(txtTime->selectedText(), left);
    }
    QVERIFY(m_dialog->isVisible());
}

void tst_frmNewItem::pastedTextFollowsTheFieldRules()
{
    auto *txtTime = child<QLineEdit>("txtTime");
    auto *txtMessage = child<QLineEdit>("txtMessage");

    // Pasting filters as typing does: the full stop becomes a colon, p becomes P, and the blank,
    // the m and the line break are dropped.
    QGuiApplication::clipboard()->setText(QStringLiteral("9.30 pm\r\n"));
    txtTime->setFocus();
    Keyboard::press(Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(txtTime->text(), QStringLiteral("9:30P"));

    QGuiApplication::clipboard()->setText(QStringLiteral("Call home\r\nand\tthe bank\n"));
    txtMessage->setFocus();
    Keyboard::press(Qt::Key_V, Qt::ControlModifier);
    // Line breaks vanish without a blank in their place, which joins "home" and "and"; the tab is
    // kept.
    QCOMPARE(txtMessage->text(), QStringLiteral("Call homeand\tthe bank"));

    Keyboard::press(Qt::Key_Tab);
    // The time was left when the message got the focus, so 9:30P has been rewritten by now.
    QCOMPARE(txtTime->text(), QStringLiteral("21:30"));
    QVERIFY(m_notices.texts.isEmpty());
}

void tst_frmNewItem::messageField()
{
    auto *txtMessage = child<QLineEdit>("txtMessage");
    // With the last of the four captioned options chosen, Enter has to look for the checked one;
    // going to the first would fail here.
    child<QRadioButton>("optYearly")->setChecked(true);

    typeInto("txtMessage", "  Two  words  ");
    QCOMPARE(txtMessage->text(), QStringLiteral("  Two  words  "));

    // Enter adds no line and closes nothing: it moves on to the chosen option. Leaving trims.
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QRadioButton>("optYearly"));
    QCOMPARE(txtMessage->text(), QStringLiteral("Two  words"));
    // result() is 0 both before the dialog ends and after a rejection, as QDialog::Rejected is 0.
    // Only being visible proves that it is still open.
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_dialog->result(), 0);

    // The whole text is selected when the field gets the focus again.
    Keyboard::press(Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), txtMessage);
    QCOMPARE(txtMessage->selectedText(), QStringLiteral("Two  words"));
    // The Enter key of the number pad has a key code of its own, Key_Enter, so handling Key_Return
    // alone would not be enough.
    Keyboard::press(Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(QApplication::focusWidget(), child<QRadioButton>("optYearly"));
    QVERIFY(m_notices.texts.isEmpty());
}

void tst_frmNewItem::okRefuses_data()
{
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("focus");

    QTest::newRow("empty time") << "" << "Lunch" << "Time cannot be blank." << "txtTime";
    // The time is checked first and the first failure ends the check, so the user gets one notice
    // at a time.
    QTest::newRow("both empty: only the time") << "" << "" << "Time cannot be blank." << "txtTime";
    QTest::newRow("empty message") << "12:00" << "" << "Message cannot be blank." << "txtMessage";
    // The message is judged by what remains after trimming, and here nothing does.
    QTest::newRow("blanks only") << "12:00" << "   " << "Message cannot be blank." << "txtMessage";
    QTest::newRow("time that does not read") << "25:00" << "Lunch" << "Invalid Time!" << "txtTime";
}

void tst_frmNewItem::okRefuses()
{
    QFETCH(QString, time);
    QFETCH(QString, message);
    QFETCH(QString, notice);
    QFETCH(QString, focus);

    // Set without leaving the fields, so that OK alone has to check them.
    child<QLineEdit>("txtTime")->setText(time);
    child<QLineEdit>("txtMessage")->setText(message);
    // click() presses the button without moving the focus, so txtTime is not left and its own
    // check does not run.
    child<QPushButton>("cmdOK")->click();
    // Lets anything queued by the click run, so that a second notice would be seen in the
    // comparison below.
    QCoreApplication::processEvents();

    // Refusing means three things together: one notice, the focus in the field to correct, and
    // neither a row nor a file written.
    QCOMPARE(m_notices.texts, QStringList{notice});
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
    QVERIFY(m_dialog->isVisible());
    QCOMPARE(m_list->rowCount(), 0);
    QCOMPARE(pdtFiles(m_dir->path()), QStringList());
}

void tst_frmNewItem::invalidTimeClickedAwayIsReportedOnce()
{
    // Press and release reach OK before the field's own check can run: one notice only, and
    // the focus ends back in the field.
    typeInto("txtMessage", "Lunch");
    typeInto("txtTime", "25:00");
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);
    // The field's postponed check gets its turn here. It must find the time already reported and
    // stay silent.
    QCoreApplication::processEvents();
    QCOMPARE(m_notices.texts, QStringList{"Invalid Time!"});
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtTime"));
    QVERIFY(m_dialog->isVisible());

    // Cancel needs no valid time.
    QTest::mouseClick(child<QPushButton>("cmdCancel"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Still the one notice from before: clicking Cancel takes the focus out of the invalid time
    // again, yet adds no second one.
    QCOMPARE(m_notices.texts, QStringList{"Invalid Time!"});
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(pdtFiles(m_dir->path()), QStringList());
}

void tst_frmNewItem::switchingWindowsIsNotLeavingTheField()
{
    auto *txtTime = child<QLineEdit>("txtTime");
    // An unfinished time shows any handling as a leave: it would be either rewritten as hh:mm or
    // reported.
    Keyboard::type("2:1");
    txtTime->setCursorPosition(1);

    // A child window of a modal dialog is not blocked by it; a window without this parent could
    // not be used while the dialog is open.
    QWidget other(m_dialog.get(), Qt::Window);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    Keyboard::settle();
    QVERIFY(m_notices.texts.isEmpty());
    QCOMPARE(txtTime->text(), QStringLiteral("2:1"));

    other.close();
    m_dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_dialog.get()));
    QTRY_COMPARE(QApplication::focusWidget(), txtTime);
    QVERIFY(!txtTime->hasSelectedText());
    // The cursor stood between 2 and the colon, so 0 gives 20:1. With the cursor moved to the end
    // it would be 2:10, and with the text selected just 0.
    Keyboard::type("0");
    QCOMPARE(txtTime->text(), QStringLiteral("20:1"));
}

void tst_frmNewItem::keyboardOnlyAddsAWeeklyItem()
{
    // These rows exist only in the list. The new item at 09:30 has to land between them, and they
    // must not be written to a file along with it.
    m_list->appendRow(Daily, "08:00", "Early");
    m_list->appendRow(Yearly, "10:00", "Late");
    openDialog();

    // Enter moves on: time, message, the chosen option (Down chooses the next), OK, pressed.
    Keyboard::type("9.30");
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QLineEdit>("txtMessage"));
    Keyboard::type("Team meeting, room 2");
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QRadioButton>("optDaily"));
    // Weekly items can have an end, so the next Enter stops at cboEnd, which a daily item passes
    // by.
    Keyboard::press(Qt::Key_Down);
    QVERIFY(child<QRadioButton>("optWeekly")->isChecked());
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>("cboEnd"));
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QComboBox>("cboRemind"));
    Keyboard::press(Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>("cmdOK"));
    // Enter on cboRemind only moved the focus to OK; it takes one more Enter to press it.
    QCOMPARE(m_dialog->result(), 0);
    Keyboard::press(Qt::Key_Return);

    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    QVERIFY(!m_dialog->isVisible());
    QVERIFY(m_notices.texts.isEmpty());
    // A record is two quoted fields with a comma between them, ended by CR LF. The comma in the
    // message is harmless because it stands inside the quotes.
    QCOMPARE(fileBytes(m_dir->path(), "Sundays.pdt"), QByteArray("\"09:30\",\"Team meeting, room 2\"\r\n"));
    QCOMPARE(pdtFiles(m_dir->path()), QStringList{"Sundays.pdt"});
    QCOMPARE(contents(*m_list), (QStringList{"0|08:00|Early", "1|09:30|Team meeting, room 2", "3|10:00|Late"}));
}

void tst_frmNewItem::eachOptionAppendsToItsFile_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("file");

    // The kind travels as an int and is cast back to ItemKind in the test. The names carry the
    // whole date, the weekday, the day, and the month with the day.
    QTest::newRow("optDaily") << "optDaily" << int(Daily) << "19991121.pdt";
    QTest::newRow("optWeekly") << "optWeekly" << int(Weekly) << "Sundays.pdt";
    QTest::newRow("optMonthly") << "optMonthly" << int(Monthly) << "Day_21.pdt";
    QTest::newRow("optYearly") << "optYearly" << int(Yearly) << "Yly_1121.pdt";
}

void tst_frmNewItem::eachOptionAppendsToItsFile()
{
    QFETCH(QString, option);
    QFETCH(int, kind);
    QFETCH(QString, file);

    const QByteArray earlier = record("07:00", "Already there");
    // The file already has a record and the list the matching row, so overwriting the file would
    // show up as a loss of the 07:00 item.
    writeFile(m_dir->path(), file, earlier);
    m_list->appendRow(ItemKind(kind), "07:00", "Already there");
    // A later row, so that a new row simply added at the end of the list would be out of order.
    m_list->appendRow(Daily, "23:00", "Last");

    typeInto("txtTime", "12:00");
    typeInto("txtMessage", QString::fromUtf8("Caf\xC3\xA9, \"quoted\""));
    QTest::mouseClick(m_dialog->findChild<QRadioButton *>(option), Qt::LeftButton);
    QTest::mouseClick(child<QPushButton>("cmdOK"), Qt::LeftButton);

    // The quotes typed become typographic ones, so that the message reads back whole.
    const QString message = QString::fromUtf8("Caf\xC3\xA9, \u201Cquoted\u201D");
    QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    // Compared byte by byte: the earlier record is untouched and the new one follows in UTF-8,
    // where the accented letter takes two bytes.
    QCOMPARE(fileBytes(m_dir->path(), file), earlier + record("12:00", message.toUtf8()));
    QCOMPARE(ReadItems(m_dir->path(), file).last(), (Item{"12:00", message}));
    QCOMPARE(pdtFiles(m_dir->path()), QStringList{file});
    QCOMPARE(contents(*m_list), (QStringList{QString::number(kind) + "|07:00|Already there",
                                             QString::number(kind) + "|12:00|" + message, "0|23:00|Last"}));
}

void tst_frmNewItem::identicalItemIsStoredTwice()
{
    // Each round uses a new dialog on the same list and directory, so the second one meets an
    // equal item already stored.
    for (int i = 0; i < 2; ++i) {
        openDialog();
        Keyboard::type("6:00");
        Keyboard::press(Qt::Key_Return);
        Keyboard::type("Wake up");
        // From the message, Enter goes to optDaily, cboRemind and cmdOK, and the fourth one
        // presses OK. A daily item has no stop at cboEnd.
        for (int enter = 0; enter < 4; ++enter)
            Keyboard::press(Qt::Key_Return);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
    }
    QCOMPARE(fileBytes(m_dir->path(), "19991121.pdt"), record("06:00", "Wake up").repeated(2));
    QCOMPARE(contents(*m_list), (QStringList{"0|06:00|Wake up", "0|06:00|Wake up"}));
}

void tst_frmNewItem::escapeStoresNothing()
{
    // Both fields get valid contents, so OK would accept them; that nothing is stored is due to
    // Escape alone.
    Keyboard::type("9:00");
    Keyboard::press(Qt::Key_Return);
    Keyboard::type("Never mind");
    Keyboard::press(Qt::Key_Escape);
    QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
    QVERIFY(!m_dialog->isVisible());
    QCOMPARE(m_list->rowCount(), 0);
    QCOMPARE(pdtFiles(m_dir->path()), QStringList());
    QVERIFY(m_notices.texts.isEmpty());
}

void tst_frmNewItem::readByAssistiveTechnology()
{
    // The fields by their labels, the options by their captions.
    const QList<std::pair<const char *, QString>> named{{"txtTime", "Time"},
                                                        {"txtMessage", "Message"},
                                                        {"optDaily", "On Sunday, 21 Nov 1999 Only"},
                                                        {"optWeekly", "On Every Sundays"},
                                                        {"optMonthly", "On Day 21 of Every Month"},
                                                        {"optYearly", "On Day 21 of November Every Year"},
                                                        {"cmdOK", "OK"},
                                                        {"cmdCancel", "Cancel"}};
    for (const auto &[name, text] : named) {
        // Asks for the interface a screen reader would use, and takes a plain QWidget because the
        // controls differ in type.
        QAccessibleInterface *control = QAccessible::queryAccessibleInterface(child<QWidget>(name));
        QVERIFY(control);
        QCOMPARE(control->text(QAccessible::Name), text);
    }
    QAccessibleInterface *daily = QAccessible::queryAccessibleInterface(child<QWidget>("optDaily"));
    // The role and the checked state tell a listener that this is one choice of several and that
    // it is the chosen one.
    QCOMPARE(daily->role(), QAccessible::RadioButton);
    QVERIFY(daily->state().checked);
}

// The class with Q_OBJECT is defined in a .cpp, so the moc output has to be included after it for
// the test to link.
VANTLE_TEST_MAIN(tst_frmNewItem)
#include "tst_frmnewitem.moc"

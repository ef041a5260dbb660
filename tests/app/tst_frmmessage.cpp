/*
 * Checks the alert window that shows due, missed and plain reminders, and the presenter that opens
 * it, adds texts to it, snoozes it and reports its closing. Window tests build the alert directly
 * and compare its layout, texts and colours; the others call the presenter, reach the window
 * through alertWindow() and press its controls as a user would. Snoozing is followed through to
 * the day file, where each put-off reminder must appear as an item. Closing only queues the
 * window's deletion, so a test that expects it gone first delivers the deferred deletes.
 */
#include "alertpresenter.h"
#include "appinfo.h"
#include "clock.h"
#include "dayfiles.h"
#include "desktopnotifier.h"
#include "filelayer.h"
#include "frmmessage.h"
#include "itemfile.h"
#include "noticebox.h"
#include "remindersettings.h"
#include "refusingfilelayer.h"
#include "testsupport.h"

#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <cerrno>

// Qt Test runs these private slots in the order declared, with initTestCase() ahead of them and a
// slot ending in _data supplying the rows for its namesake. Each test makes its own window or
// presenter; what they share is the settings folder set up in initTestCase().
class tst_frmMessage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void window();
    void controlPlaces_data();
    void controlPlaces();
    void controls();
    void textsFit();
    void messageIsPlainText();
    void asksForNoOnScreenKeyboard();
    void enterAndEscapeDoNothing();
    void tabAndSpacePressOK();
    void okClosesAndDestroys();
    void secondShowReusesTheWindow();
    void dueRemindersSayTheirTime_data();
    void dueRemindersSayTheirTime();
    void opensAtTheFirstReminder();
    void newAlertAfterClose();
    void readsAsAnAlert();
    void messageBoxReadsItsText();

    void snoozeStoresEveryReminderAndCloses();
    void snoozeByKeyboard();
    void refusedSnoozeKeepsTheAlertOpen_data();
    void refusedSnoozeKeepsTheAlertOpen();
    void missedRemindersReadAsMissed();
    void soundWithEachAnnouncement();
    void notificationActionsDoWhatTheButtonsDo();
};

namespace {

// Finds a control by object name at any depth below the window. A wrong name or type gives a
// warning and null, so a caller that goes on to use the pointer should check it first; QVERIFY
// cannot be used here because it returns without a value.
template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

// Delivers the pending deleteLater() calls of all objects at once. processEvents() leaves such
// deletions for the event loop, so without this a closed alert would still exist when a test
// checks its QPointer.
void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Keeps the text of each notice instead of opening a box, so a refused snooze runs to its end with
// nobody there to answer.
class RecordingNotices : public NoticeBox
{
public:
    void showNotice(QWidget *, const QString &text) override { texts << text; }
    QStringList texts;
};

// An alert presenter on a data folder, a clock and settings of its own, with the notices and
// sounds recorded.
struct SnoozeDesk
{
    // Declared first because settings builds its file path from it. The folder and all that was
    // written to it go when the desk is destroyed.
    QTemporaryDir dir;
    // The 20 seconds make the rounding visible: a 10 minute snooze ends at 10:10:20 and is stored
    // as 10:11, the next whole minute, so a reminder never returns early.
    ManualClock clock{QDateTime(QDate(2030, 6, 12), QTime(10, 0, 20))};
    ReminderSettings settings{dir.filePath("settings.ini")};
    RecordingNotices notices;
    int sounds = 0;
    // Declared last so that it is destroyed first: it holds pointers to the clock, settings and
    // notices above, which must outlive it.
    AlertPresenter alerts;

    SnoozeDesk()
    {
        alerts.setDataDirectory(dir.path());
        alerts.setClock(&clock);
        alerts.setSettings(&settings);
        alerts.setNotices(&notices);
        // Counts instead of playing. The lambda holds this desk's address, so a desk has to stay
        // where it was built.
        alerts.setSoundPlayer([this] { ++sounds; });
    }
    // The items in the file for one day, in stored order; for 12 June 2030 that is 20300612.pdt.
    QList<Item> file(const QDate &date) const { return ReadItems(dir.path(), DayFiles(date)[Daily]); }
};

} // namespace

// The alerts made without a SnoozeDesk read the user's settings: a folder of the test's own,
// where the sound is off, so that no test plays one.
void tst_frmMessage::initTestCase()
{
    // Static, so the folder lasts until the program ends; a plain local would delete it as soon as
    // this function returned, before the first test.
    static QTemporaryDir config;
    // Has to come before the first ReminderSettings is made, or the sound would be turned off in
    // the settings of whoever runs the tests.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    ReminderSettings().setSoundOn(false);
}

void tst_frmMessage::window()
{
    frmMessage alert;
    QCOMPARE(alert.objectName(), QStringLiteral("frmMessage"));
    // At 15 twips to a pixel, 4155 / 15 = 277 and 2880 / 15 = 192.
    QCOMPARE(alert.size(), QSize(277, 192)); // 4155 x 2880 twips
    QCOMPARE(alert.minimumSize(), alert.maximumSize());
    QVERIFY(alert.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(alert.windowType(), Qt::Tool);
    // With this attribute, close() queues a delete of the window. An alert that a test puts on the
    // stack must therefore not be closed, only left to go out of scope.
    QVERIFY(alert.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(alert.autoFillBackground());
    QCOMPARE(alert.palette().color(QPalette::Window), QColor(Qt::black));
}

// The rows fit together: the message spans 16 to 257, and OK ends at the same edge (216 + 41).
// Snooze ends at 73, three pixels before its combo box at 76. The buttons start at 160, below the
// message's end at 153, and finish at 185 in a window 192 high.
void tst_frmMessage::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // twips / 15

    QTest::newRow("txtMessage") << "txtMessage" << QRect(16, 24, 241, 129);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(216, 160, 41, 25);
    QTest::newRow("cmdSnooze") << "cmdSnooze" << QRect(16, 160, 57, 25);
    QTest::newRow("cboSnooze") << "cboSnooze" << QRect(76, 160, 65, 25);
    QTest::newRow("lblPrgNam") << "lblPrgNam" << QRect(16, 4, 241, 17);
}

// geometry() is relative to the parent widget, so these places hold only while the controls sit
// directly in the window; putting them in a container would shift them.
void tst_frmMessage::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);

    frmMessage alert;
    QWidget *control = alert.findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), place);
}

void tst_frmMessage::controls()
{
    frmMessage alert;
    auto *txtMessage = child<QPlainTextEdit>(&alert, "txtMessage");
    auto *cmdOK = child<QPushButton>(&alert, "cmdOK");
    auto *lblPrgNam = child<QLabel>(&alert, "lblPrgNam");
    // Stops the test here if a name has changed, before the pointers are used.
    QVERIFY(txtMessage && cmdOK && lblPrgNam);

    QVERIFY(txtMessage->isReadOnly());
    QCOMPARE(txtMessage->toPlainText(), QStringLiteral("No Message to Display"));
    QCOMPARE(txtMessage->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    QCOMPARE(txtMessage->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    QCOMPARE(txtMessage->wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    QCOMPARE(txtMessage->document()->defaultTextOption().alignment(), Qt::AlignHCenter);
    QCOMPARE(txtMessage->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(txtMessage->font().pointSizeF(), 18.0);
    QCOMPARE(txtMessage->palette().color(QPalette::Text), QColor(0, 255, 0));
    QCOMPARE(txtMessage->palette().color(QPalette::Base), QColor(128, 128, 128));

    QCOMPARE(cmdOK->text(), QStringLiteral("OK"));
    auto *cmdSnooze = child<QPushButton>(&alert, "cmdSnooze");
    auto *cboSnooze = child<QComboBox>(&alert, "cboSnooze");
    QVERIFY(cmdSnooze && cboSnooze);
    QCOMPARE(cmdSnooze->text(), QStringLiteral("Snooze"));
    QStringList choices;
    for (int i = 0; i < cboSnooze->count(); ++i)
        choices << cboSnooze->itemText(i) + u'=' + cboSnooze->itemData(i).toString();
    // Pairs each visible text with its item data, since the text and the number of minutes could
    // otherwise drift apart unnoticed.
    QCOMPARE(choices, QStringList({"5 min=5", "10 min=10", "15 min=15", "30 min=30", "60 min=60"}));
    QCOMPARE(alert.snoozeMinutes(), 10);
    alert.setSnoozeMinutes(7); // not a choice
    // A number that matches no entry leaves the selection as it was, so the window always has a
    // valid time to snooze by.
    QCOMPARE(alert.snoozeMinutes(), 10);

    QCOMPARE(lblPrgNam->text(), AppInfo::AppTitle);
    QVERIFY(lblPrgNam->alignment().testFlag(Qt::AlignHCenter));
    // The label paints no background of its own, which lets the black window show through behind
    // its light grey text.
    QVERIFY(!lblPrgNam->autoFillBackground());
    QCOMPARE(lblPrgNam->palette().color(QPalette::WindowText), QColor(224, 224, 224));
    QCOMPARE(lblPrgNam->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(lblPrgNam->font().pointSizeF(), 8.25);
    QVERIFY(lblPrgNam->font().bold());

    // The title above the message, clear of it and of the controls below.
    QVERIFY(lblPrgNam->geometry().bottom() < txtMessage->geometry().top());
}

// The window is shown first so that fonts and style are applied before anything is measured; size
// hints taken earlier could differ.
void tst_frmMessage::textsFit()
{
    frmMessage alert;
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));

    auto *lblPrgNam = child<QLabel>(&alert, "lblPrgNam");
    const QRect text = lblPrgNam->fontMetrics().boundingRect(lblPrgNam->text());
    QVERIFY2(text.width() <= lblPrgNam->width() && lblPrgNam->fontMetrics().height() <= lblPrgNam->height(),
             qPrintable(QStringLiteral("%1x%2").arg(text.width()).arg(lblPrgNam->fontMetrics().height())));

    for (const char *name : {"cmdOK", "cmdSnooze"}) {
        auto *button = child<QPushButton>(&alert, name);
        // Allows the style to ask for up to two pixels more height than the button has.
        QVERIFY2(button->sizeHint().height() <= button->height() + 2, name);
        // Keeps more than 8 pixels of the width free for the frame: the text of OK, 41 wide, must
        // stay under 33 pixels and that of Snooze, 57 wide, under 49.
        QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width() - 8, name);
    }
    // The longest choice fits beside the arrow, as the combo box itself reckons it.
    auto *cboSnooze = child<QComboBox>(&alert, "cboSnooze");
    QVERIFY2(cboSnooze->sizeHint().width() <= cboSnooze->width(),
             qPrintable(QString::number(cboSnooze->sizeHint().width())));
    QVERIFY(cboSnooze->geometry().right() < child<QPushButton>(&alert, "cmdOK")->x());
}

// The text holds both a tag and an entity. Read as rich text, the tag would vanish and &amp; would
// turn into a plain ampersand; here the widget and message() must both return it unchanged.
void tst_frmMessage::messageIsPlainText()
{
    frmMessage alert;
    alert.setMessage(QStringLiteral("<b>x</b> & &amp;"));
    auto *txtMessage = child<QPlainTextEdit>(&alert, "txtMessage");
    QCOMPARE(txtMessage->toPlainText(), QStringLiteral("<b>x</b> & &amp;"));
    QCOMPARE(alert.message(), QStringLiteral("<b>x</b> & &amp;"));
}

// Nothing of the alert takes text: where a desktop shows an on-screen keyboard for a text field
// (weston, a tablet), the keyboard would cover the reminder.
void tst_frmMessage::asksForNoOnScreenKeyboard()
{
    AlertPresenter alerts;
    alerts.ShowReminder(QStringLiteral("Stay"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(alert);
    // There is no focus object until the window is active, so the query below would have nobody to
    // ask.
    QVERIFY(QTest::qWaitForWindowActive(alert));
    QObject *focus = QGuiApplication::focusObject();
    QVERIFY(focus);
    // This is the question an input method puts to the focused object; an answer of false means no
    // text entry is wanted there.
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(focus, &query);
    QVERIFY2(!query.value(Qt::ImEnabled).toBool(), focus->metaObject()->className());
    delete alert;
}

// An alert can appear while the user is typing elsewhere, and a stray Enter or Escape must not
// dismiss it. The keys go to every control in turn and to the window itself, because a control may
// handle a key or pass it on to its parent.
void tst_frmMessage::enterAndEscapeDoNothing()
{
    AlertPresenter alerts;
    alerts.ShowReminder(QStringLiteral("Stay"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(alert);
    auto *cmdOK = child<QPushButton>(alert, "cmdOK");
    QVERIFY(!cmdOK->autoDefault());
    QVERIFY(!cmdOK->isDefault());

    auto *cmdSnooze = child<QPushButton>(alert, "cmdSnooze");
    QVERIFY(!cmdSnooze->autoDefault());
    QVERIFY(!cmdSnooze->isDefault());
    for (QWidget *target : {static_cast<QWidget *>(cmdOK), static_cast<QWidget *>(cmdSnooze),
                            static_cast<QWidget *>(child<QComboBox>(alert, "cboSnooze")),
                            static_cast<QWidget *>(child<QPlainTextEdit>(alert, "txtMessage")),
                            static_cast<QWidget *>(alert.data())}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_Escape);
    }
    // If one of the keys had closed the window, its deletion would still be queued; delivering it
    // now makes the QPointer check below meaningful.
    processDeferredDeletes();
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QVERIFY(alerts.isAlertOpen());
    delete alert;
}

// Without a mouse: Tab from the message past Snooze and its time to OK, and Space presses it.
void tst_frmMessage::tabAndSpacePressOK()
{
    SnoozeDesk desk;
    AlertPresenter &alerts = desk.alerts;
    alerts.ShowReminder(QStringLiteral("Keys"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    auto *txtMessage = child<QPlainTextEdit>(alert, "txtMessage");
    // Fixes the starting point, so the three Tabs do not depend on which control has the focus
    // when the window opens.
    txtMessage->setFocus(Qt::OtherFocusReason);
    for (const char *next : {"cmdSnooze", "cboSnooze", "cmdOK"}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QLatin1String(next));
    }
    // A button fires on the release of Space; keyClick() sends both press and release.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!alerts.isAlertOpen());
    processDeferredDeletes();
    QVERIFY(!alert);
}

void tst_frmMessage::okClosesAndDestroys()
{
    AlertPresenter alerts;
    QSignalSpy closedSpy(&alerts, &AlertPresenter::lastAlertClosed);
    alerts.ShowReminder(QStringLiteral("Done"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(alert);
    QVERIFY(alert->isTopmost());

    // Starts as true so that the test also fails if closed() is never emitted. The slot reads the
    // state during the signal, when the window must already have given up staying on top.
    bool topmostAtClose = true;
    connect(alert, &frmMessage::closed, this, [&] { topmostAtClose = alert->isTopmost(); });

    QTest::mouseClick(child<QPushButton>(alert, "cmdOK"), Qt::LeftButton);
    QVERIFY(!topmostAtClose);
    QVERIFY(!alerts.isAlertOpen());
    // The presenter reports the close at once, while the window object still exists; its deletion
    // comes only with the deferred deletes.
    QCOMPARE(closedSpy.count(), 1);
    processDeferredDeletes();
    QVERIFY(!alert);
    QCOMPARE(closedSpy.count(), 1); // the destruction is not a second close
}

void tst_frmMessage::secondShowReusesTheWindow()
{
    AlertPresenter alerts;
    QSignalSpy closedSpy(&alerts, &AlertPresenter::lastAlertClosed);
    alerts.ShowReminder(QStringLiteral("First"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(alert);
    // An arbitrary place, so that any later re-centring or re-creation of the window would show up
    // in pos().
    alert->move(123, 45);

    // Later reminders go below the earlier ones, never in their place.
    alerts.ShowReminder(QStringLiteral("Second"));
    QCOMPARE(alerts.alertWindow(), alert.data());
    QCOMPARE(alert->message(), QStringLiteral("First\n\nSecond"));
    for (const char *more : {"Third", "Fourth", "Fifth <b>last</b>"})
        alerts.ShowReminder(QLatin1String(more));
    QVERIFY(alert->message().startsWith(QStringLiteral("First\n\nSecond\n\nThird")));
    QVERIFY(alert->message().endsWith(QStringLiteral("\n\nFifth <b>last</b>")));
    QScrollBar *scroll = child<QPlainTextEdit>(alert, "txtMessage")->verticalScrollBar();
    // Without a scroll range the value would be 0 whatever the code did, so the check after it
    // would prove nothing.
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), 0);
    // Once the user has scrolled, a new one does not move the view either.
    scroll->setValue(1);
    alerts.ShowReminder(QStringLiteral("Sixth"));
    QCOMPARE(scroll->value(), 1);
    QVERIFY(alert->isVisible());
    QVERIFY(alert->isTopmost());
    QCOMPARE(alert->pos(), QPoint(123, 45));
    QCOMPARE(closedSpy.count(), 0);

    // Taking the topmost state off and on keeps the window where it is and on screen.
    alert->setTopmost(false);
    // In Qt, changing window flags on a visible widget hides it, so a topmost change made that way
    // has to show the window again and keep its position.
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->pos(), QPoint(123, 45));
    alert->setTopmost(true);
    QVERIFY(alert->isVisible());
    QVERIFY(alert->isTopmost());
    QCOMPARE(alert->pos(), QPoint(123, 45));
    QCOMPARE(closedSpy.count(), 0);
    delete alert;
    // Deleting an open alert without closing it also counts as its closing, once, and the
    // presenter lets go of the window.
    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(!alerts.isAlertOpen());
}

// The due time is put in front as hh:mm unless the message already begins with a time. A time
// further on does not count, nor does 10:0, whose minutes have one digit. A time that is there
// wins over the due time: "14:00 Dentist" due at 14:10 keeps 14:00.
void tst_frmMessage::dueRemindersSayTheirTime_data()
{
    QTest::addColumn<QTime>("due");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << QTime(10, 0) << "Dentist" << "10:00 Dentist";
    QTest::newRow("early") << QTime(7, 5) << "Bins out" << "07:05 Bins out";
    QTest::newRow("time later in the text") << QTime(10, 0) << "Dentist 10:30" << "10:00 Dentist 10:30";
    QTest::newRow("not a time") << QTime(10, 0) << "10:0 kettle" << "10:00 10:0 kettle";
    // Already says a time: a repeating occurrence, one snoozed before, the user's own.
    QTest::newRow("same time") << QTime(14, 0) << "14:00 Dentist" << "14:00 Dentist";
    QTest::newRow("snoozed") << QTime(14, 10) << "14:00 Dentist" << "14:00 Dentist";
    QTest::newRow("pm") << QTime(21, 5) << "9:05 PM call" << "9:05 PM call";
}

// A reminder may come at another minute than its own (snoozed, or after a sleep), so each says
// its time; put off, it comes back still saying it.
void tst_frmMessage::dueRemindersSayTheirTime()
{
    QFETCH(QTime, due);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    SnoozeDesk desk;
    desk.alerts.ShowDueReminder(due, message);
    QCOMPARE(desk.alerts.alertWindow()->message(), shown);
    QVERIFY(desk.alerts.snooze(10));
    // The snooze counts from the clock, not from the due time, so every row lands on 10:11, even
    // the one due at 21:05. The stored text begins with its time, so it gains no second one when
    // it returns.
    QCOMPARE(desk.file(QDate(2030, 6, 12)), QList<Item>({{"10:11", shown}}));
}

// Reminders due together open the alert at the first one, not scrolled to the last.
void tst_frmMessage::opensAtTheFirstReminder()
{
    SnoozeDesk desk;
    // Long enough to wrap over several lines at 18 points, so that two reminders overflow the box.
    const QString first = QStringLiteral("Bring the tax papers and the results from last year");
    desk.alerts.ShowDueReminder(QTime(10, 0), first);
    desk.alerts.ShowDueReminder(QTime(10, 0), QStringLiteral("Team stand-up in the small room"));
    QPointer<frmMessage> alert = desk.alerts.alertWindow();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    QCOMPARE(alert->message(), "10:00 " + first + "\n\n10:00 Team stand-up in the small room");
    auto *box = child<QPlainTextEdit>(alert, "txtMessage");
    QVERIFY(box->verticalScrollBar()->maximum() > 0);
    QCOMPARE(box->verticalScrollBar()->value(), 0);
    // Asks which paragraph is drawn two pixels below the top edge. The blank line between
    // reminders is a block too, so the first reminder is block 0 and the second is block 2.
    QCOMPARE(box->cursorForPosition(QPoint(box->viewport()->width() / 2, 2)).block().blockNumber(), 0);
    delete alert;
}

void tst_frmMessage::newAlertAfterClose()
{
    AlertPresenter alerts;
    alerts.ShowReminder(QStringLiteral("One"));
    QPointer<frmMessage> first = alerts.alertWindow();
    QTest::mouseClick(child<QPushButton>(first, "cmdOK"), Qt::LeftButton);

    // Before the closed window is deleted, a new reminder gets a window of its own.
    alerts.ShowReminder(QStringLiteral("Two"));
    QVERIFY(alerts.isAlertOpen());
    QVERIFY(alerts.alertWindow() != first.data());
    QCOMPARE(alerts.alertWindow()->message(), QStringLiteral("Two"));
    QVERIFY(alerts.alertWindow()->isVisible());

    // Only now does the first window go. Its late destruction must not make the presenter forget
    // the second window, which is already open.
    processDeferredDeletes();
    QVERIFY(!first);
    QVERIFY(alerts.isAlertOpen());
    delete alerts.alertWindow();
}

// To a screen reader the window is an alert whose description is its text, a reminder added to the
// window already shown too. (The alert event itself needs a live bridge: offscreen has
// none.)
void tst_frmMessage::readsAsAnAlert()
{
    AlertPresenter alerts;
    alerts.ShowReminder(QStringLiteral("Dentist at four"));
    QPointer<frmMessage> alert = alerts.alertWindow();

    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(alert);
    QCOMPARE(read->role(), QAccessible::AlertMessage);
    QCOMPARE(read->text(QAccessible::Name), AppInfo::AppTitle);
    QCOMPARE(read->text(QAccessible::Description), QStringLiteral("Dentist at four"));

    alerts.ShowReminder(QStringLiteral("Call home"));
    // Read through the interface fetched before the second reminder, so the description has to
    // follow the window's present text and not a copy made at opening.
    QCOMPARE(read->text(QAccessible::Description), QStringLiteral("Dentist at four\n\nCall home"));

    // The snooze controls by name: the button by its text, the time by the label it is the
    // buddy of (on Linux a combo box's own name is its current text).
    QAccessibleInterface *snooze = QAccessible::queryAccessibleInterface(child<QPushButton>(alert, "cmdSnooze"));
    QCOMPARE(snooze->role(), QAccessible::Button);
    QCOMPARE(snooze->text(QAccessible::Name), QStringLiteral("Snooze"));
    QAccessibleInterface *time = QAccessible::queryAccessibleInterface(child<QComboBox>(alert, "cboSnooze"));
    // Each relation is a pair of the related object's interface and the kind of relation, so first
    // is the label itself.
    const auto labels = time->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.at(0).first->text(QAccessible::Name), QStringLiteral("Snooze time"));
    QCOMPARE(time->text(QAccessible::Value), QStringLiteral("10 min"));
    delete alert;
}

// The program's message boxes, as Qt reads them: an alert that carries its text.
void tst_frmMessage::messageBoxReadsItsText()
{
    QMessageBox box(QMessageBox::Information, AppInfo::AppTitle, QStringLiteral("3 items purged."), QMessageBox::Ok);
    // show() and not exec(), which would block until somebody pressed OK.
    box.show();
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(read->role(), QAccessible::AlertMessage);
    QStringList texts;
    // Passes if the text is found under any of the three, without depending on which one the
    // platform's Qt uses for it.
    for (QAccessible::Text type : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        texts << read->text(type);
    QVERIFY2(texts.contains(QStringLiteral("3 items purged.")), qPrintable(texts.join(u'|')));
}

// Snooze puts off every reminder of the alert, a missed one as its message, as one-off items
// of the minute they come back; the alert closes, the choice is remembered for the next alert.
void tst_frmMessage::snoozeStoresEveryReminderAndCloses()
{
    SnoozeDesk desk;
    AlertPresenter &alerts = desk.alerts;
    QSignalSpy added(&alerts, &AlertPresenter::itemsAdded);
    QSignalSpy closed(&alerts, &AlertPresenter::lastAlertClosed);
    // One reminder of each kind, because they are stored differently: the missed one without its
    // "Missed:" prefix and time, the plain one as it is, the due one with the time it was shown
    // with.
    alerts.ShowMissedReminder(QDateTime(QDate(2030, 6, 12), QTime(9, 30)), "Call Bob");
    alerts.ShowReminder("Stretch");
    alerts.ShowDueReminder(QTime(10, 0), "Stretch");
    QPointer<frmMessage> alert = alerts.alertWindow();
    QCOMPARE(alert->snoozeMinutes(), 10);
    alert->setSnoozeMinutes(15);
    QTest::mouseClick(child<QPushButton>(alert, "cmdSnooze"), Qt::LeftButton);

    // 10:00:20 plus 15 minutes is 10:15:20, stored as 10:16 for all three, in the order they were
    // shown.
    const QList<Item> expected{{"10:16", "Call Bob"}, {"10:16", "Stretch"}, {"10:16", "10:00 Stretch"}};
    QCOMPARE(desk.file(QDate(2030, 6, 12)), expected);
    // One signal for the whole snooze, not one for each item; it carries the day whose file was
    // changed.
    QCOMPARE(added.size(), 1);
    QCOMPARE(added.at(0).at(0).toDate(), QDate(2030, 6, 12));
    QVERIFY(!alerts.isAlertOpen());
    QCOMPARE(closed.size(), 1);
    QVERIFY(desk.notices.texts.isEmpty());
    processDeferredDeletes();
    QVERIFY(!alert);

    // Remembered; across midnight the next day's file.
    QCOMPARE(desk.settings.snoozeMinutes(), 15);
    desk.clock.set(QDateTime(QDate(2030, 6, 12), QTime(23, 50)));
    alerts.ShowReminder("Late");
    QCOMPARE(alerts.alertWindow()->snoozeMinutes(), 15);
    QVERIFY(alerts.snooze(15));
    // 23:50 has no seconds, so nothing is rounded up: 15 minutes later is exactly 00:05, and the
    // item belongs to the 13th.
    QCOMPARE(desk.file(QDate(2030, 6, 13)), QList<Item>({{"00:05", "Late"}}));
    QCOMPARE(added.at(1).at(0).toDate(), QDate(2030, 6, 13));
}

void tst_frmMessage::snoozeByKeyboard()
{
    SnoozeDesk desk;
    desk.alerts.ShowReminder("Keys only");
    QPointer<frmMessage> alert = desk.alerts.alertWindow();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    auto *cboSnooze = child<QComboBox>(alert, "cboSnooze");
    cboSnooze->setFocus(Qt::TabFocusReason);
    QTest::keyClick(cboSnooze, Qt::Key_Up); // 10 -> 5
    // Snooze comes just before the combo box in the tab order, so going back one step reaches it.
    QTest::keyClick(cboSnooze, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(alert, "cmdSnooze"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QVERIFY(!desk.alerts.isAlertOpen());
    // The time picked with the arrow key is used: 10:00:20 plus 5 minutes gives 10:05:20, stored
    // as 10:06.
    QCOMPARE(desk.file(QDate(2030, 6, 12)), QList<Item>({{"10:06", "Keys only"}}));
}

void tst_frmMessage::refusedSnoozeKeepsTheAlertOpen_data()
{
    // How many writes succeed before the folder starts to refuse; kept lists the texts that must
    // still be in the window afterwards, as displayed.
    QTest::addColumn<int>("writes");
    QTest::addColumn<QStringList>("kept");

    QTest::newRow("nothing stored") << 0 << QStringList({"First", "Missed: Wed 12 Jun 09:30  Second", "Third"});
    QTest::newRow("first stored") << 1 << QStringList({"Missed: Wed 12 Jun 09:30  Second", "Third"});
}

// A data folder that refuses the write: the usual notice, the alert stays with what was not
// stored; what was stored comes back by itself.
void tst_frmMessage::refusedSnoozeKeepsTheAlertOpen()
{
    QFETCH(int, writes);
    QFETCH(QStringList, kept);

    SnoozeDesk desk;
    QSignalSpy added(&desk.alerts, &AlertPresenter::itemsAdded);
    desk.alerts.ShowReminder("First");
    desk.alerts.ShowMissedReminder(QDateTime(QDate(2030, 6, 12), QTime(9, 30)), "Second");
    desk.alerts.ShowReminder("Third");
    QPointer<frmMessage> alert = desk.alerts.alertWindow();
    {
        // The refusing layer applies only inside this block; when scope ends, writing works again
        // for the second snooze below.
        RefuseAfter layer(writes);
        const FileLayer::Scope scope(layer);
        QVERIFY(!desk.alerts.snooze(5));
    }
    QVERIFY(alert && alert->isVisible());
    QCOMPARE(alert->message(), kept.join("\n\n"));
    // The reminders held for the next snooze must shrink together with the displayed text, or a
    // stored one would be stored twice.
    QCOMPARE(desk.alerts.heldMessages().size(), kept.size());
    QCOMPARE(desk.notices.texts.size(), 1);
    const QString path = QDir(desk.dir.path()).filePath("20300612.pdt");
    QCOMPARE(desk.notices.texts.at(0), "The reminder could not be snoozed.\n\n" + path + ": " + qt_error_string(ENOSPC));
    // The snooze as a whole failed, yet an item that did reach the file is still announced, so
    // that listeners learn of it.
    QCOMPARE(added.size(), writes > 0 ? 1 : 0);

    // Nothing lost: once the folder takes it, the rest is stored.
    QVERIFY(desk.alerts.snooze(5));
    // Three in both rows: none stored and then three, or one and then two. More would mean that
    // the retry had stored the first one again.
    QCOMPARE(desk.file(QDate(2030, 6, 12)).size(), 3);
    QCOMPARE(desk.file(QDate(2030, 6, 12)).at(1), Item({"10:06", "Second"}));
}

void tst_frmMessage::missedRemindersReadAsMissed()
{
    SnoozeDesk desk;
    desk.alerts.ShowMissedReminder(QDateTime(QDate(2026, 12, 16), QTime(9, 30)), "Call Bob");
    desk.alerts.ShowMissedReminder(QDateTime(QDate(2026, 12, 16), QTime(9, 45)), "Tea");
    desk.alerts.ShowReminder("Now");
    QPointer<frmMessage> alert = desk.alerts.alertWindow();
    // The window shows when a missed reminder was due, while heldMessages() keeps the bare
    // message, which is what a snooze writes to the file.
    QCOMPARE(alert->message(), QStringLiteral("Missed: Wed 16 Dec 09:30  Call Bob\n\nMissed: Wed 16 Dec 09:45  Tea\n\nNow"));
    QCOMPARE(desk.alerts.heldMessages(), QStringList({"Call Bob", "Tea", "Now"}));
    delete alert;
}

// Every announcement sounds, one added to an open alert too; none with the sound turned off.
void tst_frmMessage::soundWithEachAnnouncement()
{
    SnoozeDesk desk;
    desk.alerts.ShowReminder("One");
    desk.alerts.ShowReminder("Two");
    desk.alerts.ShowMissedReminder(QDateTime(QDate(2030, 6, 12), QTime(9, 0)), "Three");
    QCOMPARE(desk.sounds, 3);
    // The presenter looks at the setting at each announcement, so turning it off takes effect
    // while the alert is still open.
    desk.settings.setSoundOn(false);
    desk.alerts.ShowReminder("Four");
    QCOMPARE(desk.sounds, 3);
    delete desk.alerts.alertWindow();
}

void tst_frmMessage::notificationActionsDoWhatTheButtonsDo()
{
    SnoozeDesk desk;
    // No bus: nothing is sent, the actions come from the test.
    auto *notifier = new DesktopNotifier(QIcon(), QDBusConnection(QStringLiteral("none")), &desk.alerts);
    // The notifier was made with the presenter as its parent, so it is deleted along with it and
    // the test does not have to.
    desk.alerts.setNotifier(notifier);
    desk.alerts.ShowReminder("Snooze me");
    QPointer<frmMessage> alert = desk.alerts.alertWindow();
    // The notification offers no time of its own; the action uses the one chosen in the window, so
    // 10:00:20 plus 30 minutes becomes 10:31.
    alert->setSnoozeMinutes(30);
    emit notifier->actionInvoked(7, DesktopNotifier::SnoozeAction);
    QVERIFY(!desk.alerts.isAlertOpen());
    QCOMPARE(desk.file(QDate(2030, 6, 12)), QList<Item>({{"10:31", "Snooze me"}}));

    desk.alerts.ShowReminder("Fine");
    QVERIFY(desk.alerts.isAlertOpen());
    emit notifier->actionInvoked(8, QStringLiteral("default")); // a click on the notification itself
    QVERIFY(desk.alerts.isAlertOpen());
    emit notifier->actionInvoked(8, DesktopNotifier::OkAction);
    QVERIFY(!desk.alerts.isAlertOpen());
    // OK dismisses without storing, so the file still holds only the item from the snooze above.
    QCOMPARE(desk.file(QDate(2030, 6, 12)).size(), 1);
}

// The moc output is included after this because the class with Q_OBJECT is defined in a .cpp file;
// without it the test slots would have no meta-object code to link to.
VANTLE_TEST_MAIN(tst_frmMessage)
#include "tst_frmmessage.moc"

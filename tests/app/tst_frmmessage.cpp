#include "alertpresenter.h"
#include "appinfo.h"
#include "frmmessage.h"
#include "testsupport.h"

#include <QAccessible>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

class tst_frmMessage : public QObject
{
    Q_OBJECT

private slots:
    void window();
    void controlPlaces_data();
    void controlPlaces();
    void controls();
    void textsFit();
    void messageIsPlainText();
    void enterAndEscapeDoNothing();
    void tabAndSpacePressOK();
    void okClosesAndDestroys();
    void secondShowReusesTheWindow();
    void newAlertAfterClose();
    void readsAsAnAlert();
    void messageBoxReadsItsText();
};

namespace {

template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

void processDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

void tst_frmMessage::window()
{
    frmMessage alert;
    QCOMPARE(alert.objectName(), QStringLiteral("frmMessage"));
    QCOMPARE(alert.size(), QSize(277, 192)); // 4155 x 2880 twips
    QCOMPARE(alert.minimumSize(), alert.maximumSize());
    QVERIFY(alert.windowFlags().testFlag(Qt::FramelessWindowHint));
    QCOMPARE(alert.windowType(), Qt::Tool);
    QVERIFY(alert.testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(alert.autoFillBackground());
    QCOMPARE(alert.palette().color(QPalette::Window), QColor(Qt::black));
}

void tst_frmMessage::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place"); // twips / 15

    QTest::newRow("txtMessage") << "txtMessage" << QRect(16, 24, 241, 129);
    QTest::newRow("cmdOK") << "cmdOK" << QRect(216, 160, 41, 25);
    QTest::newRow("lblPrgNam") << "lblPrgNam" << QRect(8, 160, 241, 17);
}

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

    QCOMPARE(lblPrgNam->text(), AppInfo::AppTitle);
    QVERIFY(lblPrgNam->alignment().testFlag(Qt::AlignHCenter));
    QVERIFY(!lblPrgNam->autoFillBackground());
    QCOMPARE(lblPrgNam->palette().color(QPalette::WindowText), QColor(224, 224, 224));
    QCOMPARE(lblPrgNam->font().family(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(lblPrgNam->font().pointSizeF(), 8.25);
    QVERIFY(lblPrgNam->font().bold());

    // The label lies partly under the button: the button must stay on top.
    const QObjectList order = alert.children();
    QVERIFY(order.indexOf(lblPrgNam) < order.indexOf(cmdOK));
}

void tst_frmMessage::textsFit()
{
    frmMessage alert;
    alert.show();
    QVERIFY(QTest::qWaitForWindowExposed(&alert));

    auto *lblPrgNam = child<QLabel>(&alert, "lblPrgNam");
    const QRect text = lblPrgNam->fontMetrics().boundingRect(lblPrgNam->text());
    QVERIFY2(text.width() <= lblPrgNam->width() && lblPrgNam->fontMetrics().height() <= lblPrgNam->height(),
             qPrintable(QStringLiteral("%1x%2").arg(text.width()).arg(lblPrgNam->fontMetrics().height())));
    // Its visible part, left of the button, holds the whole text.
    auto *cmdOK = child<QPushButton>(&alert, "cmdOK");
    const int textRight = lblPrgNam->x() + (lblPrgNam->width() + text.width()) / 2;
    QVERIFY(textRight < cmdOK->x());

    QVERIFY(cmdOK->sizeHint().height() <= cmdOK->height() + 2);
    QVERIFY(cmdOK->fontMetrics().horizontalAdvance(cmdOK->text()) < cmdOK->width() - 8);
}

void tst_frmMessage::messageIsPlainText()
{
    frmMessage alert;
    alert.setMessage(QStringLiteral("<b>x</b> & &amp;"));
    auto *txtMessage = child<QPlainTextEdit>(&alert, "txtMessage");
    QCOMPARE(txtMessage->toPlainText(), QStringLiteral("<b>x</b> & &amp;"));
    QCOMPARE(alert.message(), QStringLiteral("<b>x</b> & &amp;"));
}

void tst_frmMessage::enterAndEscapeDoNothing()
{
    AlertPresenter alerts;
    alerts.ShowReminder(QStringLiteral("Stay"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(alert);
    auto *cmdOK = child<QPushButton>(alert, "cmdOK");
    QVERIFY(!cmdOK->autoDefault());
    QVERIFY(!cmdOK->isDefault());

    for (QWidget *target : {static_cast<QWidget *>(cmdOK),
                            static_cast<QWidget *>(child<QPlainTextEdit>(alert, "txtMessage")),
                            static_cast<QWidget *>(alert.data())}) {
        target->setFocus();
        QTest::keyClick(target, Qt::Key_Return);
        QTest::keyClick(target, Qt::Key_Enter);
        QTest::keyClick(target, Qt::Key_Escape);
    }
    processDeferredDeletes();
    QVERIFY(alert);
    QVERIFY(alert->isVisible());
    QVERIFY(alerts.isAlertOpen());
    delete alert;
}

// Without a mouse: Tab from the message to OK, and Space presses it.
void tst_frmMessage::tabAndSpacePressOK()
{
    AlertPresenter alerts;
    alerts.ShowReminder(QStringLiteral("Keys"));
    QPointer<frmMessage> alert = alerts.alertWindow();
    QVERIFY(QTest::qWaitForWindowExposed(alert));
    auto *txtMessage = child<QPlainTextEdit>(alert, "txtMessage");
    txtMessage->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(txtMessage, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), child<QPushButton>(alert, "cmdOK"));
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

    bool topmostAtClose = true;
    connect(alert, &frmMessage::closed, this, [&] { topmostAtClose = alert->isTopmost(); });

    QTest::mouseClick(child<QPushButton>(alert, "cmdOK"), Qt::LeftButton);
    QVERIFY(!topmostAtClose);
    QVERIFY(!alerts.isAlertOpen());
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
    alert->move(123, 45);

    // Later reminders go below the earlier ones, never in their place, and the newest is in view.
    alerts.ShowReminder(QStringLiteral("Second"));
    QCOMPARE(alerts.alertWindow(), alert.data());
    QCOMPARE(alert->message(), QStringLiteral("First\n\nSecond"));
    for (const char *more : {"Third", "Fourth", "Fifth <b>last</b>"})
        alerts.ShowReminder(QLatin1String(more));
    QVERIFY(alert->message().startsWith(QStringLiteral("First\n\nSecond\n\nThird")));
    QVERIFY(alert->message().endsWith(QStringLiteral("\n\nFifth <b>last</b>")));
    QScrollBar *scroll = child<QPlainTextEdit>(alert, "txtMessage")->verticalScrollBar();
    QVERIFY(scroll->maximum() > 0);
    QCOMPARE(scroll->value(), scroll->maximum());
    QVERIFY(alert->isVisible());
    QVERIFY(alert->isTopmost());
    QCOMPARE(alert->pos(), QPoint(123, 45));
    QCOMPARE(closedSpy.count(), 0);

    // Taking the topmost state off and on keeps the window where it is and on screen.
    alert->setTopmost(false);
    QVERIFY(alert->isVisible());
    QCOMPARE(alert->pos(), QPoint(123, 45));
    alert->setTopmost(true);
    QVERIFY(alert->isVisible());
    QVERIFY(alert->isTopmost());
    QCOMPARE(alert->pos(), QPoint(123, 45));
    QCOMPARE(closedSpy.count(), 0);
    delete alert;
    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(!alerts.isAlertOpen());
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
    QCOMPARE(read->text(QAccessible::Description), QStringLiteral("Dentist at four\n\nCall home"));
    delete alert;
}

// The program's message boxes, as Qt reads them: an alert that carries its text.
void tst_frmMessage::messageBoxReadsItsText()
{
    QMessageBox box(QMessageBox::Information, AppInfo::AppTitle, QStringLiteral("3 items purged."), QMessageBox::Ok);
    box.show();
    QAccessibleInterface *read = QAccessible::queryAccessibleInterface(&box);
    QCOMPARE(read->role(), QAccessible::AlertMessage);
    QStringList texts;
    for (QAccessible::Text type : {QAccessible::Name, QAccessible::Description, QAccessible::Value})
        texts << read->text(type);
    QVERIFY2(texts.contains(QStringLiteral("3 items purged.")), qPrintable(texts.join(u'|')));
}

VANTLE_TEST_MAIN(tst_frmMessage)
#include "tst_frmmessage.moc"

/*
 * Drives the property page dialog with real clicks and checks when its changes reach a Calendar.
 * An edit marks its page as changed, which enables Apply; Apply and OK write the changed pages to
 * the selected control, and Cancel drops them. A page can refuse its value by throwing a
 * CalendarError, which the frame shows in a message box while it stays open. Each test builds a
 * Fixture with its own form, control and frame.
 */
#include "calendar.h"
#include "calendarerror.h"
#include "ppappearance.h"
#include "propertypageframe.h"
#include "resloader.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

namespace {

// A page whose setter refuses the value, as a calendar's setter does with one out of range.
class RefusingPage : public PropertyPage
{
public:
    RefusingPage() { setObjectName(QStringLiteral("RefusingPage")); }
    // Loading a selection leaves the page unchanged, so a test has to set the flag after the last
    // load.
    void PropertyPage_SelectionChanged() override { setChanged(false); }
    void PropertyPage_ApplyChanges() override
    {
        throw CalendarError(CalendarError::ErrorValueOutOfRange, ResLoader::Source,
                            QStringLiteral("The value is out of range"));
    }
};

// Members are destroyed in reverse order, so the frame goes first, while its parent form still
// exists. The form then deletes the control.
struct Fixture
{
    QWidget form;
    // Held by reference because the form, as the parent, owns it; a Calendar member would be
    // deleted twice.
    Calendar &control = *new Calendar(&form);
    PropertyPageFrame frame{&form};

    Fixture()
    {
        control.setGeometry(0, 0, 232, 183);
        // Gives the control the values that the tests start from, among them StartOfWeek 0 and
        // DayNameFormat 1.
        control.UserControl_InitProperties();
        frame.addCalendarPages();
        frame.setSelectedControls({&control});
        frame.show();
    }

    template<typename T>
    T *find(const char *name) const
    {
        return frame.findChild<T *>(QLatin1String(name));
    }
    QPushButton *button(const char *name) const { return find<QPushButton>(name); }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    // The user's edit: Monday first, on the Appearance page.
    void chooseMonday() const { find<QComboBox>("cbxStartOfWeek")->setCurrentIndex(2); }
};

// Closes the message box that the next event loop run shows, and keeps its text.
void answerMessageBox(QString *text)
{
    // Call this before the click that opens the box: the box runs an event loop of its own inside
    // the click, and the timer fires there.
    QTimer::singleShot(0, [text] {
        // With no message box open the cast gives null and the text stays empty, so the caller's
        // comparison fails.
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            *text = box->text();
            // Ends the box's event loop; without it the click would not return.
            box->accept();
        }
    });
}

} // namespace

class tst_PropertyPageFrame : public QObject
{
    Q_OBJECT

private slots:
    void calendarPagesInTheirOrder();
    void applyFollowsChangedFlag();
    void applyWritesAndStaysOpen();
    void okAppliesAndCloses_data();
    void okAppliesAndCloses();
    void cancelLeavesControlUntouched();
    void refusedValueIsReportedAndKeepsFrameOpen();
    void pagesGetTheWholeSelection();
};

void tst_PropertyPageFrame::calendarPagesInTheirOrder()
{
    Fixture f;
    auto *tabs = f.find<QTabWidget>("tabPages");
    QStringList names;
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i) {
        names << tabs->widget(i)->objectName();
        captions << tabs->tabText(i);
    }
    QCOMPARE(names, (QStringList{"ppAppearance", "StandardFont", "StandardColor"}));
    QCOMPARE(captions, (QStringList{"Appearance", "Font", "Color"}));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(f.frame.pages().size(), 3);
    QCOMPARE(f.button("cmdOK")->text(), QStringLiteral("OK"));
    QCOMPARE(f.button("cmdCancel")->text(), QStringLiteral("Cancel"));
    QCOMPARE(f.button("cmdApply")->text(), QStringLiteral("&Apply"));
    // Every page has the Appearance page's size: no tab is cut, none leaves a gap.
    for (PropertyPage *page : f.frame.pages())
        QCOMPARE(page->size(), QSize(425, 227));
}

void tst_PropertyPageFrame::applyFollowsChangedFlag()
{
    Fixture f;
    QVERIFY(!f.button("cmdApply")->isEnabled());
    f.chooseMonday();
    QVERIFY(f.button("cmdApply")->isEnabled());

    // Loading again takes the changes back, and with them Apply.
    f.frame.setSelectedControls({&f.control});
    QVERIFY(!f.button("cmdApply")->isEnabled());
    // The control still has its old value, because the edit was not applied before the reload.
    QCOMPARE(f.find<QComboBox>("cbxStartOfWeek")->currentIndex(), 0);
}

void tst_PropertyPageFrame::applyWritesAndStaysOpen()
{
    Fixture f;
    f.chooseMonday();
    f.click("cmdApply");
    QCOMPARE(f.control.StartOfWeek(), 2);
    QVERIFY(!f.button("cmdApply")->isEnabled());
    QVERIFY(f.frame.isVisible());
    // The result is still 0, the starting value. Rejected is 0 too, so the check for visibility
    // above is what tells an open frame from a cancelled one.
    QCOMPARE(f.frame.result(), 0);
}

void tst_PropertyPageFrame::okAppliesAndCloses_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("startOfWeek");

    QTest::newRow("with a change") << true << 2;
    QTest::newRow("without changes") << false << 0;
}

void tst_PropertyPageFrame::okAppliesAndCloses()
{
    QFETCH(bool, edit);
    QFETCH(int, startOfWeek);

    Fixture f;
    int applied = 0;
    QObject::connect(&f.frame, &PropertyPageFrame::applied, [&applied] { ++applied; });
    if (edit)
        f.chooseMonday();
    f.click("cmdOK");
    QCOMPARE(f.control.StartOfWeek(), startOfWeek);
    // The signal comes once for a frame with changes, and not at all when OK finds nothing to
    // write.
    QCOMPARE(applied, edit ? 1 : 0);
    QVERIFY(!f.frame.isVisible());
    QCOMPARE(f.frame.result(), int(QDialog::Accepted));
}

void tst_PropertyPageFrame::cancelLeavesControlUntouched()
{
    Fixture f;
    f.chooseMonday();
    // Three different settings are edited, so a single one that slipped through to the control
    // would show.
    QTest::mouseClick(f.find<QCheckBox>("chkMonthRO"), Qt::LeftButton);
    f.find<QComboBox>("cbxDayFormat")->setCurrentIndex(2);
    f.click("cmdCancel");
    QCOMPARE(f.control.StartOfWeek(), 0);
    QVERIFY(!f.control.MonthReadOnly());
    QCOMPARE(f.control.DayNameFormat(), 1);
    QVERIFY(!f.frame.isVisible());
    QCOMPARE(f.frame.result(), int(QDialog::Rejected));
}

// The pages before the refusing one are applied; the refusing one keeps its changes, Apply stays
// enabled and the frame stays open.
void tst_PropertyPageFrame::refusedValueIsReportedAndKeepsFrameOpen()
{
    Fixture f;
    auto *refusing = new RefusingPage;
    f.frame.addPage(refusing);
    // Selected again so that the new page gets the control too. This load clears the changed
    // flags, so the edits have to follow it.
    f.frame.setSelectedControls({&f.control});
    f.chooseMonday();
    // The page has no input of its own, so the flag is set by hand; otherwise OK would have
    // nothing to apply on it.
    refusing->setChanged(true);

    QString message;
    answerMessageBox(&message);
    f.click("cmdOK");

    QCOMPARE(message, QStringLiteral("The value is out of range"));
    // The Appearance page stands before the refusing one, so its value is already written and is
    // not taken back.
    QCOMPARE(f.control.StartOfWeek(), 2);
    QVERIFY(f.frame.isVisible());
    QVERIFY(refusing->Changed());
    QVERIFY(f.button("cmdApply")->isEnabled());
    // The frame has moved to the page that refused, though OK was clicked with another one in
    // front.
    QCOMPARE(f.find<QTabWidget>("tabPages")->currentWidget(), refusing);
}

void tst_PropertyPageFrame::pagesGetTheWholeSelection()
{
    Fixture f;
    QWidget other;
    // Declared after its parent, so it is destroyed first and the parent does not delete it again.
    Calendar second(&other);
    second.UserControl_InitProperties();
    // The second calendar comes first here, so the check also covers the order of the selection.
    f.frame.setSelectedControls({&second, &f.control});
    for (PropertyPage *page : f.frame.pages())
        QCOMPARE(page->SelectedControls(), (QList<QObject *>{&second, &f.control}));
}

VANTLE_TEST_MAIN(tst_PropertyPageFrame)
#include "tst_propertypageframe.moc"

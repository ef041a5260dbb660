/*
 * Checks the colour page: it loads the colours of a selected Calendar, shows the chosen one as a
 * row in the system colour list and as red, green and blue, and writes edits back on Apply. Each
 * test builds a Fixture that sets the colours on the control and then loads the page by calling
 * its methods directly, without a frame. A system colour is stored as a reference with the top bit
 * set, any other as a plain value with red in the low byte.
 */
#include "calendar.h"
#include "olecolor.h"
#include "standardcolorpage.h"
#include "testsupport.h"

#include <QComboBox>
#include <QListWidget>
#include <QSpinBox>

namespace {

struct Fixture
{
    QWidget form;
    Calendar &control = *new Calendar(&form);
    StandardColorPage page;

    explicit Fixture(quint32 dayColor = 0, quint32 dayNameColor = 0)
    {
        control.setGeometry(0, 0, 232, 183);
        control.UserControl_InitProperties();
        // The colours must be set before the load below, since the page shows what it reads from
        // the control at that moment.
        control.setDayColor(dayColor);
        control.setDayNameColor(dayNameColor);
        page.setSelectedControls({&control});
        page.PropertyPage_SelectionChanged();
    }

    QComboBox *properties() const { return page.findChild<QComboBox *>(QStringLiteral("cbxProperty")); }
    QListWidget *systemColors() const { return page.findChild<QListWidget *>(QStringLiteral("lstSystemColors")); }
    QSpinBox *spin(const char *name) const { return page.findChild<QSpinBox *>(QLatin1String(name)); }
    void chooseProperty(const QString &name) const { properties()->setCurrentIndex(properties()->findText(name)); }
    QListWidgetItem *row(const QString &name) const
    {
        const QList<QListWidgetItem *> rows = systemColors()->findItems(name, Qt::MatchExactly);
        return rows.isEmpty() ? nullptr : rows.first();
    }
    QString selectedName() const
    {
        // Asks for the selected rows and not the current one: a row can become current through the
        // focus alone, without being chosen.
        const QList<QListWidgetItem *> rows = systemColors()->selectedItems();
        return rows.isEmpty() ? QString() : rows.first()->text();
    }
    QList<int> rgb() const { return {spin("spnRed")->value(), spin("spnGreen")->value(), spin("spnBlue")->value()}; }
};

} // namespace

class tst_StandardColorPage : public QObject
{
    Q_OBJECT

private slots:
    void showsEachColourOfTheControl_data();
    void showsEachColourOfTheControl();
    void systemColourIsWrittenAsReference();
    void customColourIsWrittenAsRgb();
    void focusOnTheListChoosesNothing();
    void noSelectionLoadsNothing();
};

void tst_StandardColorPage::showsEachColourOfTheControl_data()
{
    QTest::addColumn<quint32>("color");
    QTest::addColumn<QString>("named");
    QTest::addColumn<QList<int>>("rgb");

    // The value behind a system colour is asked for at run time, so the expected numbers are taken
    // from the same call.
    const quint32 face = GetSysColor(SysColor::COLOR_BTNFACE);
    QTest::newRow("black") << 0u << QString() << QList<int>{0, 0, 0};
    // The bytes from low to high are 0x11, 0x22 and 0x33, and they are red, green and blue in that
    // order.
    QTest::newRow("red is the low byte") << 0x00332211u << QString() << QList<int>{0x11, 0x22, 0x33};
    QTest::newRow("button face") << SysColor::systemColor(SysColor::COLOR_BTNFACE) << "Button Face"
                                 << QList<int>{int(face & 0xFF), int((face >> 8) & 0xFF), int((face >> 16) & 0xFF)};
    // A reference without a row in the list selects nothing and shows as black, although the
    // control still holds 0x800000FF.
    QTest::newRow("system colour not in the list") << 0x800000FFu << QString() << QList<int>{0, 0, 0};
}

void tst_StandardColorPage::showsEachColourOfTheControl()
{
    QFETCH(quint32, color);
    QFETCH(QString, named);
    QFETCH(QList<int>, rgb);

    Fixture f(0x00FFFFFFu, color);
    QCOMPARE(f.page.objectName(), QStringLiteral("StandardColor"));
    QCOMPARE(f.page.Caption(), QStringLiteral("Color"));
    // The page starts with DayColor, which is white here, so the colour under test appears only
    // after the other property is chosen.
    QCOMPARE(f.rgb(), (QList<int>{255, 255, 255}));

    f.chooseProperty(QStringLiteral("DayNameColor"));
    QCOMPARE(f.selectedName(), named);
    QCOMPARE(f.rgb(), rgb);
    // Choosing another property changes what is shown but is not an edit.
    QVERIFY(!f.page.Changed());

    // Only looking writes nothing, also where the page cannot show the value as it is.
    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(f.control.DayNameColor(), color);
}

void tst_StandardColorPage::systemColourIsWrittenAsReference()
{
    Fixture f;
    f.chooseProperty(QStringLiteral("DayNameColor"));
    f.systemColors()->setCurrentItem(f.row(QStringLiteral("Highlight")));
    QVERIFY(f.page.Changed());
    // The choice stays on the page until it is applied.
    QCOMPARE(f.control.DayNameColor(), 0u);

    f.page.PropertyPage_ApplyChanges();
    // The control gets the reference, the top bit plus the index 0x0D, and not the colour it
    // stands for at present. DayColor, which was not edited, keeps its value.
    QCOMPARE(f.control.DayNameColor(), 0x8000000Du);
    QCOMPARE(f.control.DayColor(), 0u);
}

void tst_StandardColorPage::customColourIsWrittenAsRgb()
{
    Fixture f(SysColor::systemColor(SysColor::COLOR_WINDOWTEXT));
    QCOMPARE(f.selectedName(), QStringLiteral("Window Text"));
    // Changing one part turns the system colour into a custom one, so the list loses its
    // selection.
    f.spin("spnRed")->setValue(0x12);
    f.spin("spnBlue")->setValue(0xAB);
    QCOMPARE(f.selectedName(), QString());

    f.page.PropertyPage_ApplyChanges();
    const quint32 text = GetSysColor(SysColor::COLOR_WINDOWTEXT);
    // Green was not touched and keeps the value of the system colour. 0xAB0012 holds the new blue
    // in the high byte and the new red, 0x12, in the low one.
    QCOMPARE(f.control.DayColor(), (text & 0x00FF00u) | 0xAB0012u);
    QCOMPARE(f.control.DayNameColor(), 0u);
}

// A list that gets the focus makes its first row current; that is no choice of the user's.
void tst_StandardColorPage::focusOnTheListChoosesNothing()
{
    Fixture f(0x00123456u);
    f.page.show();
    // A widget gets the keyboard focus only in an active window, so the test waits for that before
    // setFocus.
    QVERIFY(QTest::qWaitForWindowActive(&f.page));
    f.systemColors()->setFocus(Qt::TabFocusReason);
    QVERIFY(f.systemColors()->hasFocus());
    QVERIFY(!f.page.Changed());
    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(f.control.DayColor(), 0x00123456u);
}

void tst_StandardColorPage::noSelectionLoadsNothing()
{
    Fixture f;
    // An edit that is not yet applied; the empty selection after it must neither reset the value
    // nor clear the changed flag.
    f.spin("spnGreen")->setValue(200);
    f.page.setSelectedControls({});
    f.page.PropertyPage_SelectionChanged();
    QCOMPARE(f.spin("spnGreen")->value(), 200);
    QVERIFY(f.page.Changed());
}

VANTLE_TEST_MAIN(tst_StandardColorPage)
#include "tst_standardcolorpage.moc"

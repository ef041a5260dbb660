/*
 * Drives the font property page of a Calendar through real mouse and key events and checks which
 * font objects end up in the control. Each test builds a Fixture, which gives the control two
 * different fonts, selects the control in the page and lets the page load it. An edit stays
 * pending in the page until PropertyPage_ApplyChanges writes it. The checks use the shared font
 * pointers in two ways: comparing pointers tells whether a font was replaced, comparing the fonts
 * they point to tells whether one was altered.
 */
#include "calendar.h"
#include "standardfontpage.h"
#include "stdfont.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

namespace {

struct Fixture
{
    // Members are destroyed in reverse order, so the page goes before the form on which the
    // selected control was created.
    QWidget form;
    Calendar &control = *new Calendar(&form);
    StandardFontPage page;
    std::shared_ptr<StdFont> dayFont = std::make_shared<StdFont>();
    std::shared_ptr<StdFont> dayNameFont = std::make_shared<StdFont>();

    Fixture()
    {
        control.setGeometry(0, 0, 232, 183);
        control.UserControl_InitProperties();
        // Charset 2 and weight 550 differ from the defaults and no edit below sets them, so a page
        // that built a fresh font from its own fields alone would lose them and fail the
        // comparison.
        dayFont->setCharset(2);
        dayFont->setWeight(550);
        dayNameFont->setBold(true);
        dayNameFont->setName(QStringLiteral("Arial"));
        dayNameFont->setSize(10);
        control.setDayFont(dayFont);
        control.setDayNameFont(dayNameFont);
        // The selection must be set before PropertyPage_SelectionChanged, which fills the page
        // from the selected control's fonts.
        page.setSelectedControls({&control});
        page.PropertyPage_SelectionChanged();
        page.show();
        if (!QTest::qWaitForWindowExposed(&page))
            qWarning("the page was not exposed");
    }

    template<typename T>
    T *find(const char *name) const
    {
        // findChild gives null when no child of type T has this object name, and the helpers below
        // use the result unchecked, so the name must match one in the page.
        return page.findChild<T *>(QLatin1String(name));
    }
    QComboBox *list(const char *name) const { return find<QComboBox>(name); }
    QCheckBox *check(const char *name) const { return find<QCheckBox>(name); }
    // On the box itself: a check box reacts to its box and text only.
    void click(const char *name) const
    {
        QCheckBox *box = check(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    }
    void chooseProperty(const QString &name) const
    {
        // findText gives -1 for a name not in the list, and that index would clear the selection.
        list("cbxProperty")->setCurrentIndex(list("cbxProperty")->findText(name));
    }
    // Types into an editable list and ends with Return, as the user does.
    void type(const char *name, const QString &text) const
    {
        QLineEdit *edit = list(name)->lineEdit();
        // Selecting all and deleting first makes the typed text replace the old one. With empty
        // text keyClicks sends nothing, and Return then ends the edit on an empty field.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
};

enum class Edit { Face, Size, Bold, Italic, Underline, Strikethrough };

} // namespace

// Test data columns need a registered metatype, so this lets Edit be one.
Q_DECLARE_METATYPE(Edit)

class tst_StandardFontPage : public QObject
{
    Q_OBJECT

private slots:
    void showsEachFontOfTheControl();
    void editWritesANewFontWithOnlyThatChanged_data();
    void editWritesANewFontWithOnlyThatChanged();
    void sizeThatDoesNotReadIsNotTaken_data();
    void sizeThatDoesNotReadIsNotTaken();
    void noSelectionLoadsNothing();
};

void tst_StandardFontPage::showsEachFontOfTheControl()
{
    Fixture f;
    QCOMPARE(f.page.objectName(), QStringLiteral("StandardFont"));
    QCOMPARE(f.page.Caption(), QStringLiteral("Font"));
    QCOMPARE(f.list("cbxProperty")->currentText(), QStringLiteral("DayFont"));
    QCOMPARE(f.list("cbxFace")->currentText(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.list("cbxSize")->currentText(), QStringLiteral("8.25"));
    QVERIFY(!f.check("chkBold")->isChecked()); // weight 550 is not bold

    // Choosing another property refills the fields from code. Changed() must still be false at the
    // end, so refilling is not taken for an edit.
    f.chooseProperty(QStringLiteral("DayNameFont"));
    QCOMPARE(f.list("cbxFace")->currentText(), QStringLiteral("Arial"));
    QCOMPARE(f.list("cbxSize")->currentText(), QStringLiteral("10"));
    QVERIFY(f.check("chkBold")->isChecked());
    QVERIFY(!f.page.Changed());
}

void tst_StandardFontPage::editWritesANewFontWithOnlyThatChanged_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<Edit>("edit");

    QTest::newRow("day font face") << "DayFont" << Edit::Face;
    QTest::newRow("day font size") << "DayFont" << Edit::Size;
    QTest::newRow("day font bold") << "DayFont" << Edit::Bold;
    QTest::newRow("day name font italic") << "DayNameFont" << Edit::Italic;
    QTest::newRow("day name font underline") << "DayNameFont" << Edit::Underline;
    QTest::newRow("day name font strikethrough") << "DayNameFont" << Edit::Strikethrough;
}

// The control gets a new font object through its setter; the object it had is not touched, and
// the other font is not written at all.
void tst_StandardFontPage::editWritesANewFontWithOnlyThatChanged()
{
    QFETCH(QString, property);
    QFETCH(Edit, edit);

    Fixture f;
    const bool dayFont = property == QLatin1String("DayFont");
    const std::shared_ptr<StdFont> original = dayFont ? f.dayFont : f.dayNameFont;
    // A copy by value: it keeps the old attributes even if the page were to alter the object that
    // original points to.
    const StdFont before = *original;
    StdFont expected = before;

    f.chooseProperty(property);
    switch (edit) {
    case Edit::Face:
        f.type("cbxFace", QStringLiteral("Liberation Serif"));
        expected.setName(QStringLiteral("Liberation Serif"));
        break;
    case Edit::Size:
        f.type("cbxSize", QStringLiteral("12.5"));
        expected.setSize(12.5);
        break;
    case Edit::Bold:
        f.click("chkBold");
        // setBold(true) also moves the weight, here from 550 to 700, so the expected font differs
        // in weight too.
        expected.setBold(true);
        break;
    case Edit::Italic:
        f.click("chkItalic");
        expected.setItalic(true);
        break;
    case Edit::Underline:
        f.click("chkUnderline");
        expected.setUnderline(true);
        break;
    case Edit::Strikethrough:
        f.click("chkStrikethrough");
        expected.setStrikethrough(true);
        break;
    }
    QVERIFY(f.page.Changed());
    // Before the apply the edit is known to the page only, and the control still gives the old
    // values.
    QVERIFY(*(dayFont ? f.control.DayFont() : f.control.DayNameFont()) == before);

    f.page.PropertyPage_ApplyChanges();
    const std::shared_ptr<StdFont> written = dayFont ? f.control.DayFont() : f.control.DayNameFont();
    QVERIFY(written != original);
    QVERIFY(*written == expected);
    QVERIFY(*original == before);
    // This compares pointers, so even an equal copy written to the other property would fail.
    QCOMPARE(dayFont ? f.control.DayNameFont() : f.control.DayFont(), dayFont ? f.dayNameFont : f.dayFont);
}

void tst_StandardFontPage::sizeThatDoesNotReadIsNotTaken_data()
{
    QTest::addColumn<QString>("typed");

    QTest::newRow("zero") << "0";
    QTest::newRow("too large") << "5000";
    QTest::newRow("letters") << "big";
    QTest::newRow("empty") << "";
}

void tst_StandardFontPage::sizeThatDoesNotReadIsNotTaken()
{
    QFETCH(QString, typed);

    Fixture f;
    f.type("cbxSize", typed);
    // Return on a size that is refused puts back the 8.25 of the day font, which is the property
    // shown at the start. With nothing pending, the apply must leave the very same font object in
    // place.
    QVERIFY(!f.page.Changed());
    QCOMPARE(f.list("cbxSize")->currentText(), QStringLiteral("8.25"));
    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(f.control.DayFont(), f.dayFont);
}

void tst_StandardFontPage::noSelectionLoadsNothing()
{
    Fixture f;
    // The day font is not italic, so a reload would clear this box. It stays checked and the
    // change stays pending after the selection is emptied, and the apply then has no control to
    // write to.
    f.click("chkItalic");
    f.page.setSelectedControls({});
    f.page.PropertyPage_SelectionChanged();
    QVERIFY(f.check("chkItalic")->isChecked());
    QVERIFY(f.page.Changed());
    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(f.control.DayFont(), f.dayFont);
}

VANTLE_TEST_MAIN(tst_StandardFontPage)
#include "tst_standardfontpage.moc"

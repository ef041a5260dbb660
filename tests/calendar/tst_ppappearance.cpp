/*
 * Drives the property page as a user would and checks what passes between its boxes and lists, its
 * preview calendar and the calendar being edited. Fixture builds the calendar and the page,
 * select() loads the page from the chosen controls, perform() plays one edit, and
 * PropertyPage_ApplyChanges() writes back. Settings can be read from the calendar, the preview or
 * the page's own controls, so any two of them compare in one step. Several tests change the
 * calendar after the page has loaded, which tells a setting that was written from one that was
 * left alone.
 */
#include "calendar.h"
#include "calendartestaccess.h"
#include "olecolor.h"
#include "ppappearance.h"
#include "stdfont.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QSignalSpy>

using Access = CalendarTestAccess;

namespace {

// The five settings the page edits.
struct Settings
{
    // The defaults equal what UserControl_InitProperties() leaves in a new calendar;
    // onlyFirstSelectedControlIsWritten() relies on this for its second calendar.
    bool MonthReadOnly = false;
    bool YearReadOnly = false;
    bool ShowIterrationButtons = true;
    // Same number as the index in cbxDayFormat: 0 short, 1 medium, 2 long.
    int DayNameFormat = 1;
    // Same number as the index in cbxStartOfWeek: 0 follows the system, 1 is Sunday, 7 is
    // Saturday.
    int StartOfWeek = 0;

    // The values fill the fields by position, so the getters must stay in the order of the
    // declarations; two swapped booleans would still compile.
    static Settings of(const Calendar &c)
    {
        return {c.MonthReadOnly(), c.YearReadOnly(), c.ShowIterrationButtons(), c.DayNameFormat(), c.StartOfWeek()};
    }
    void applyTo(Calendar &c) const
    {
        c.setMonthReadOnly(MonthReadOnly);
        c.setYearReadOnly(YearReadOnly);
        c.setShowIterrationButtons(ShowIterrationButtons);
        c.setDayNameFormat(DayNameFormat);
        c.setStartOfWeek(StartOfWeek);
    }
    // Compares all fields, so a field added later is compared without further work. QCOMPARE needs
    // this operator.
    friend bool operator==(const Settings &, const Settings &) = default;
};

char *toString(const Settings &s)
{
    // QCOMPARE finds this overload through the namespace of Settings and prints both sides when
    // they differ. The returned array is allocated, and QCOMPARE frees it.
    return QTest::toString(QStringLiteral("MonthRO %1, YearRO %2, Buttons %3, DayNameFormat %4, StartOfWeek %5")
                               .arg(s.MonthReadOnly)
                               .arg(s.YearReadOnly)
                               .arg(s.ShowIterrationButtons)
                               .arg(s.DayNameFormat)
                               .arg(s.StartOfWeek));
}

// A calendar on a form, and the page shown beside it as the frame would show it.
struct Fixture
{
    // The order of these members matters: the form must exist before the calendar is created on
    // it. The form owns the calendar and deletes it, and since members are destroyed in reverse,
    // the page goes before the calendar it was pointed at.
    QWidget form;
    Calendar &control = *new Calendar(&form);
    ppAppearance page;

    explicit Fixture(const Settings &settings = {})
    {
        control.setGeometry(0, 0, 232, 183);
        // The defaults come first, so that the requested settings are laid over them and not the
        // other way round.
        control.UserControl_InitProperties();
        settings.applyTo(control);
        page.show();
        // Mouse clicks and key presses are sent to the page, so it has to be on screen first. A
        // timeout only warns, and the test goes on.
        if (!QTest::qWaitForWindowExposed(&page))
            qWarning("the page was not exposed");
    }

    void select(QList<QObject *> controls)
    {
        // The selection has to be in place before the handler runs, because the handler loads the
        // page from it. An empty list is a valid selection.
        page.setSelectedControls(controls);
        page.PropertyPage_SelectionChanged();
    }
    // Selects the fixture's own calendar. Note that select({}) does not come here: it calls the
    // overload above with an empty list.
    void select() { select({&control}); }

    // findChild() returns null for an unknown name and the callers use the result at once, so the
    // names must match the page's object names exactly.
    QCheckBox *check(const char *name) const { return page.findChild<QCheckBox *>(QLatin1String(name)); }
    QComboBox *list(const char *name) const { return page.findChild<QComboBox *>(QLatin1String(name)); }
    Calendar &preview() const { return *page.findChild<Calendar *>(QStringLiteral("calPreview")); }

    Settings shown() const
    {
        // Values are given in field order, and the list indexes are taken directly as setting
        // values. A list without a current entry would give -1.
        return {check("chkMonthRO")->isChecked(), check("chkYearRO")->isChecked(),
                check("chkShowIterration")->isChecked(), list("cbxDayFormat")->currentIndex(),
                list("cbxStartOfWeek")->currentIndex()};
    }
    QStringList startOfWeekEntries() const
    {
        QStringList entries;
        for (int i = 0; i < list("cbxStartOfWeek")->count(); ++i)
            entries << list("cbxStartOfWeek")->itemText(i);
        return entries;
    }
};

// What the user does to one editing control.
enum class Edit { MonthRO, YearRO, ShowIterration, DayFormatLong, StartMonday, Nothing };

void perform(Fixture &f, Edit edit)
{
    // The clicks toggle, so their result depends on what the page shows: a box loaded as checked
    // ends up unchecked. The two list edits set a fixed index, and a list already at that index
    // would signal no change.
    switch (edit) {
    case Edit::MonthRO: QTest::mouseClick(f.check("chkMonthRO"), Qt::LeftButton); break;
    case Edit::YearRO: QTest::mouseClick(f.check("chkYearRO"), Qt::LeftButton); break;
    case Edit::ShowIterration: QTest::mouseClick(f.check("chkShowIterration"), Qt::LeftButton); break;
    case Edit::DayFormatLong: f.list("cbxDayFormat")->setCurrentIndex(2); break;
    // Index 2 is Monday because "Use System" takes index 0.
    case Edit::StartMonday: f.list("cbxStartOfWeek")->setCurrentIndex(2); break;
    case Edit::Nothing: break;
    }
}

// Pixels of text drawn in black (smoothed at its edges).
int darkPixels(const QImage &image, const QRect &area)
{
    // QRect's bottom() and right() are the last row and column inside the area, hence the <= in
    // both loops. The area must lie within the image.
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) < 96;
    return n;
}

} // namespace

// Needed for the table columns of these types. The macro specialises a Qt template and so has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Settings)
Q_DECLARE_METATYPE(Edit)

class tst_ppAppearance : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the slot ending in _data first, then the test of the same name once for each
    // row.
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void previewStartsFromItsStoredSettings();
    void opensOnTheControlsSettings_data();
    void opensOnTheControlsSettings();
    void monthReadOnlyShowsSunkenMonthInPreview();
    void longDayNamesShowAtOnceAndWaitForApply();
    void startOfWeekWritesListIndex_data();
    void startOfWeekWritesListIndex();
    void applyWritesOnlyWhatChanged_data();
    void applyWritesOnlyWhatChanged();
    void startOfWeekListRebuiltForEachSelection();
    void noSelectionLoadsNothing();
    void onlyFirstSelectedControlIsWritten();
};

void tst_ppAppearance::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");

    // Twips / 15, to the nearest pixel.
    QTest::newRow("Frames1") << "Frames1" << "ppAppearance" << QRect(8, 8, 157, 89);
    QTest::newRow("Frames0") << "Frames0" << "ppAppearance" << QRect(8, 104, 157, 113);
    QTest::newRow("Frames2") << "Frames2" << "ppAppearance" << QRect(176, 8, 241, 209);
    QTest::newRow("cbxDayFormat") << "cbxDayFormat" << "Frames0" << QRect(8, 36, 141, 21);
    QTest::newRow("cbxStartOfWeek") << "cbxStartOfWeek" << "Frames0" << QRect(8, 84, 141, 21);
    QTest::newRow("calPreview") << "calPreview" << "Frames2" << QRect(7, 16, 227, 185);
    // Labels are sized to their text: only their place counts.
    QTest::newRow("Labels1") << "Labels1" << "Frames0" << QRect(8, 20, 0, 0);
    // The zero size is never compared; the test checks a label's size against its own size hint.
    QTest::newRow("Labels0") << "Labels0" << "Frames0" << QRect(8, 68, 0, 0);
    // Check boxes keep their left edge and their middle line; they may be larger than the form
    // says, so that box and text show whole.
    QTest::newRow("chkMonthRO") << "chkMonthRO" << "Frames1" << QRect(12, 20, 113, 13);
    QTest::newRow("chkYearRO") << "chkYearRO" << "Frames1" << QRect(12, 42, 113, 13);
    QTest::newRow("chkShowIterration") << "chkShowIterration" << "Frames1" << QRect(12, 64, 133, 13);
}

void tst_ppAppearance::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, place);

    // Nothing is selected here, so the layout must be complete as soon as the page is shown.
    Fixture f;
    QCOMPARE(f.page.size(), QSize(425, 227));
    QCOMPARE(f.page.Caption(), QStringLiteral("Appearance"));
    QWidget *control = f.page.findChild<QWidget *>(name);
    // Leaves the test when the name is unknown, before the pointer is used below.
    QVERIFY(control);
    QCOMPARE(control->parentWidget()->objectName(), parent);

    const QRect actual = control->geometry();
    if (qobject_cast<QLabel *>(control)) {
        QCOMPARE(actual.topLeft(), place.topLeft());
        QCOMPARE(actual.size(), control->sizeHint());
    } else if (auto *box = qobject_cast<QCheckBox *>(control)) {
        QCOMPARE(actual.left(), place.left());
        // One pixel of tolerance, because a box of even height has no middle row. A place at y 20
        // with height 13 has its centre at 26; a box at y 17 with height 18 has it at 25 and still
        // passes.
        QVERIFY(qAbs(actual.center().y() - place.center().y()) <= 1);
        QVERIFY(actual.width() >= place.width() && actual.width() >= box->sizeHint().width());
        QVERIFY(actual.height() >= box->sizeHint().height());
        // Nothing reaches past the frame.
        QVERIFY(box->parentWidget()->rect().contains(actual));
    } else {
        QCOMPARE(actual, place);
    }
}

void tst_ppAppearance::previewStartsFromItsStoredSettings()
{
    Fixture f;
    // No selection has been made, so these values come from the page's own set-up and not from the
    // fixture's calendar.
    Calendar &preview = f.preview();
    QCOMPARE(preview.Value(), QDate(1999, 2, 12));
    QCOMPARE(preview.DayNameFont()->Name(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(preview.DayNameFont()->Size(), 8.25);
    QVERIFY(preview.DayNameFont()->Bold());
    QCOMPARE(preview.DayFont()->Size(), 8.25);
    QVERIFY(!preview.DayFont()->Bold());

    QStringList captions;
    for (const char *name : {"Frames0", "Frames1", "Frames2"})
        captions << f.page.findChild<QGroupBox *>(QLatin1String(name))->title();
    QCOMPARE(captions, (QStringList{"Days of Week", "Navigation", "Preview"}));
    QComboBox *format = f.list("cbxDayFormat");
    QCOMPARE(format->count(), 3);
    QCOMPARE((QStringList{format->itemText(0), format->itemText(1), format->itemText(2)}),
             (QStringList{"Short", "Medium", "Long"}));
    // The item data carries the format number, here equal to the index.
    QCOMPARE(format->itemData(2).toInt(), 2);
}

void tst_ppAppearance::opensOnTheControlsSettings_data()
{
    QTest::addColumn<Settings>("settings");

    QTest::newRow("new instance") << Settings{};
    QTest::newRow("month read-only") << Settings{true, false, true, 1, 0};
    QTest::newRow("year read-only, no buttons") << Settings{false, true, false, 1, 0};
    QTest::newRow("short names, Monday") << Settings{false, false, true, 0, 2};
    // Differs from the defaults in all five fields, so a setting that was not loaded shows up. It
    // also takes both lists to their last entry.
    QTest::newRow("everything else") << Settings{true, true, false, 2, 7};
}

// The boxes and lists show the control's settings, so does the preview, and loading alone
// leaves nothing to apply.
void tst_ppAppearance::opensOnTheControlsSettings()
{
    QFETCH(Settings, settings);

    Fixture f(settings);
    QSignalSpy changed(&f.page, &PropertyPage::changedChanged);
    f.select();

    QCOMPARE(f.shown(), settings);
    QCOMPARE(Settings::of(f.preview()), settings);
    QVERIFY(!f.page.Changed());
    QCOMPARE(Settings::of(f.control), settings);

    // Nothing was edited: applying writes nothing, even where the control has moved on since.
    const Settings elsewhere{!settings.MonthReadOnly, !settings.YearReadOnly, !settings.ShowIterrationButtons,
                             (settings.DayNameFormat + 1) % 3, (settings.StartOfWeek + 1) % 8};
    // All five values differ from the loaded ones, so a single stray write would be noticed. The
    // remainders keep the numbers in range: format 2 becomes (2 + 1) % 3 = 0, start of week 7
    // becomes (7 + 1) % 8 = 0.
    elsewhere.applyTo(f.control);
    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(Settings::of(f.control), elsewhere);
}

void tst_ppAppearance::monthReadOnlyShowsSunkenMonthInPreview()
{
    Fixture f(Settings{true, false, true, 1, 0});
    f.select();

    QVERIFY(f.check("chkMonthRO")->isChecked());
    QVERIFY(!f.page.Changed());
    Calendar &preview = f.preview();
    QComboBox *cbxMonth = Access::cbxMonth(preview);
    QVERIFY(cbxMonth->isHidden());
    QVERIFY(Access::txtYear(preview)->isVisible());

    // Sunken: shadow along the top and left, highlight along the bottom; the month's name in it.
    const QImage screen = Access::screen(preview);
    // The hidden combo box still has its geometry, which marks where the month is drawn instead.
    const QRect box = cbxMonth->geometry();
    const QRgb shadow = colorFromRgb(GetSysColor(SysColor::COLOR_BTNSHADOW)).rgb();
    const QRgb highlight = colorFromRgb(GetSysColor(SysColor::COLOR_BTNHIGHLIGHT)).rgb();
    // The sample points keep away from the corners, where the shadow and highlight edges meet.
    QCOMPARE(screen.pixel(box.left() + 10, box.top()), shadow);
    QCOMPARE(screen.pixel(box.left(), box.top() + 5), shadow);
    QCOMPARE(screen.pixel(box.left() + 10, box.bottom()), highlight);
    // The rectangle is drawn in so that the border lines are not counted as text. The threshold
    // only asks that something legible is there, since the exact count depends on the font.
    QVERIFY(darkPixels(screen, box.adjusted(1, 1, -2, -1)) > 20);
}

void tst_ppAppearance::longDayNamesShowAtOnceAndWaitForApply()
{
    Fixture f;
    f.select();
    Calendar &preview = f.preview();
    // A reference to the live state, so the later checks see the new names without fetching it
    // again. The image below is a copy and keeps the old look.
    const CalendarState &shown = Access::state(preview);
    QCOMPARE(shown.DayNames[2], QStringLiteral("Mon"));
    const QImage before = Access::screen(preview);

    QComboBox *format = f.list("cbxDayFormat");
    // The list needs the focus to take the key press as it would from a user.
    format->setFocus();
    QTest::keyClick(format, Qt::Key_Down); // Medium to Long, as the user does it

    QCOMPARE(format->currentIndex(), 2);
    QCOMPARE(preview.DayNameFormat(), 2);
    QCOMPARE(shown.DayNames[2], QStringLiteral("Monday"));
    // Only the band with the day names is compared, so a change elsewhere in the preview cannot
    // satisfy the check.
    const QRect header(0, shown.DayNameRect.Top, preview.width(), shown.DayNameRect.Bottom - shown.DayNameRect.Top);
    QVERIFY(Access::screen(preview).copy(header) != before.copy(header));
    QVERIFY(f.page.Changed());
    // The preview has followed the edit, while the edited calendar still holds the old format
    // until the page is applied.
    QCOMPARE(f.control.DayNameFormat(), 1);

    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(f.control.DayNameFormat(), 2);
}

void tst_ppAppearance::startOfWeekWritesListIndex_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("written");

    // Starts from 3 because choosing index 0 in a list already at 0 would be no change. The other
    // rows also start from a value other than the one written.
    QTest::newRow("Use System") << 3 << "Use System" << 0;
    QTest::newRow("Sunday") << 0 << "Sunday" << 1;
    QTest::newRow("Monday") << 0 << "Monday" << 2;
    QTest::newRow("Saturday") << 2 << "Saturday" << 7;
}

void tst_ppAppearance::startOfWeekWritesListIndex()
{
    QFETCH(int, before);
    QFETCH(QString, entry);
    QFETCH(int, written);

    Fixture f(Settings{false, false, true, 1, before});
    f.select();
    QComboBox *list = f.list("cbxStartOfWeek");
    // findText() returns -1 for a missing entry, which would clear the list and make the preview
    // check fail.
    list->setCurrentIndex(list->findText(entry));
    QCOMPARE(f.preview().StartOfWeek(), written);
    QCOMPARE(f.control.StartOfWeek(), before);

    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(f.control.StartOfWeek(), written);
}

void tst_ppAppearance::applyWritesOnlyWhatChanged_data()
{
    QTest::addColumn<Edit>("edit");
    QTest::addColumn<Settings>("expected");

    // Loaded from the defaults; meanwhile the control was set to `meanwhile` (below).
    QTest::newRow("month read-only") << Edit::MonthRO << Settings{true, true, false, 0, 5};
    QTest::newRow("year read-only") << Edit::YearRO << Settings{false, true, false, 0, 5};
    QTest::newRow("month buttons") << Edit::ShowIterration << Settings{false, true, false, 0, 5};
    // The page goes from 1 to 2, and only that 2 replaces the 0 in the calendar. The page's start
    // of week, still 0, must not overwrite the 5.
    QTest::newRow("day names") << Edit::DayFormatLong << Settings{false, true, false, 2, 5};
    QTest::newRow("start of week only") << Edit::StartMonday << Settings{false, true, false, 0, 2};
    QTest::newRow("nothing") << Edit::Nothing << Settings{false, true, false, 0, 5};
}

// Each setting is written only when its control changed; the others keep what the control
// holds, even where the page shows something else.
void tst_ppAppearance::applyWritesOnlyWhatChanged()
{
    QFETCH(Edit, edit);
    QFETCH(Settings, expected);

    Fixture f;
    f.select();
    const Settings meanwhile{false, true, false, 0, 5};
    // Must come after select(): the page then still shows the defaults while the calendar holds
    // other values, so writing back an unedited setting would be seen.
    meanwhile.applyTo(f.control);

    perform(f, edit);
    QCOMPARE(f.page.Changed(), edit != Edit::Nothing);
    f.page.PropertyPage_ApplyChanges();
    QCOMPARE(Settings::of(f.control), expected);
}

// The list follows the regional settings each time it is shown, and never grows.
void tst_ppAppearance::startOfWeekListRebuiltForEachSelection()
{
    Fixture f;
    f.select();
    QCOMPARE(f.startOfWeekEntries(), (QStringList{"Use System", "Sunday", "Monday", "Tuesday", "Wednesday",
                                                  "Thursday", "Friday", "Saturday"}));

    QWidget other;
    // Declared after its parent so that it is destroyed first; otherwise the parent would try to
    // delete an object on the stack.
    Calendar second(&other);
    second.UserControl_InitProperties();
    second.setStartOfWeek(4);
    // A default-constructed QLocale takes the current default, which is kept here to be restored.
    const QLocale english;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    f.select({&second});
    // Restored before the checks, because a failing QCOMPARE leaves the function at once and the
    // German default would then stay for the tests that follow.
    QLocale::setDefault(english);

    // Still 8 after the second selection; adding to the old entries would give 16.
    QCOMPARE(f.startOfWeekEntries().size(), 8);
    QCOMPARE(f.startOfWeekEntries().at(1), QStringLiteral("Sonntag"));
    QCOMPARE(f.list("cbxStartOfWeek")->currentIndex(), 4);
    QCOMPARE(f.preview().StartOfWeek(), 4);
    // Refilling the list and setting its index moves the selection in code, which must not count
    // as an edit.
    QVERIFY(!f.page.Changed());
}

void tst_ppAppearance::noSelectionLoadsNothing()
{
    Fixture f(Settings{true, false, true, 2, 3});
    f.select();
    perform(f, Edit::YearRO);
    // The click turned the year box on, so this is {true, true, true, 2, 3}, which differs from
    // the calendar in one field.
    const Settings edited = f.shown();

    // An empty selection must neither reload nor reset the page: the edit, the changed mark and
    // the list entries all stay.
    f.select({});
    QCOMPARE(f.shown(), edited);
    QVERIFY(f.page.Changed());
    QCOMPARE(f.startOfWeekEntries().size(), 8);

    // Nothing selected: nothing to write to, and nothing breaks.
    f.page.PropertyPage_ApplyChanges();
    // The year setting is still false, although the page shows it checked.
    QCOMPARE(Settings::of(f.control), (Settings{true, false, true, 2, 3}));
}

void tst_ppAppearance::onlyFirstSelectedControlIsWritten()
{
    Fixture f;
    QWidget other;
    Calendar second(&other);
    second.UserControl_InitProperties();
    second.setStartOfWeek(6);

    f.select({&f.control, &second});
    // Shows 0 from the first calendar, not the 6 of the second.
    QCOMPARE(f.list("cbxStartOfWeek")->currentIndex(), 0);
    perform(f, Edit::StartMonday);
    perform(f, Edit::MonthRO);
    f.page.PropertyPage_ApplyChanges();

    QCOMPARE(Settings::of(f.control), (Settings{true, false, true, 1, 2}));
    // Neither edit reached the second calendar: its month is not read-only and its start of week
    // is still 6.
    QCOMPARE(Settings::of(second), (Settings{false, false, true, 1, 6}));
}

// The .moc file is included below because the Q_OBJECT class is defined in this source file and
// not in a header.
VANTLE_TEST_MAIN(tst_ppAppearance)
#include "tst_ppappearance.moc"

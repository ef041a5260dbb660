/*
 * Tests how the calendar keeps its settings: what a new instance starts with, what goes into a
 * property bag and comes back, which values the setters refuse, and what the Qt property system
 * sees. Most tests build a Form, drive its calendar through UserControl_InitProperties,
 * UserControl_ReadProperties or the setters, then compare getters, the event log and the internal
 * state reached through Access. Save and load pass through the bag's text, so both directions of
 * that format are covered. Tests that look at geometry or pixels show the window first, as layout
 * and painting belong to what they check.
 */
#include "calendar.h"
#include "calendarerror.h"
#include "calendarhost.h"
#include "calendartestaccess.h"
#include "propertybag.h"
#include "stdfont.h"
#include "storedsettings.h"
#include "testsupport.h"
#include "ui_storedform.h"

#include <functional>
#include "vantleversion.h"

#include <QDir>
#include <QMetaClassInfo>
#include <QRegularExpression>
#include <QMetaProperty>
#include <QToolButton>

#include <algorithm>

using Access = CalendarTestAccess;

namespace {

// Hands out a shared pointer because the calendar takes fonts that way; a test can keep the
// pointer and later ask whether the calendar holds the same object or an equal one.
std::shared_ptr<StdFont> font(const QString &name, double size, bool bold = false)
{
    auto result = std::make_shared<StdFont>();
    result->setName(name);
    result->setSize(size);
    result->setBold(bold);
    return result;
}

// Text that does not parse gives an empty bag, which a calendar reads as all defaults. A mistake
// in a test's text therefore shows up as default values in the comparisons, not as an error here.
PropertyBag bagOf(const QString &text)
{
    const std::optional<PropertyBag> bag = PropertyBag::fromText(text);
    return bag ? *bag : PropertyBag();
}

// A calendar of the design size in a window, as a form holds it; its own font is the base font.
struct Form
{
    // The window must be declared before the calendar, which is built as its child; the window's
    // destructor then deletes the calendar, so nothing here deletes it by hand.
    QWidget window;
    Calendar &calendar = *new Calendar(&window);
    QStringList log;
    bool cancel = false;

    Form()
    {
        // The calendar inherits this font from its window, and with no host set it is what a new
        // instance copies; newInstance and defaultsAreNotStored both count on it.
        QFont sansSerif(QStringLiteral("MS Sans Serif"));
        sansSerif.setPointSizeF(8.25);
        window.setFont(sansSerif);
        window.resize(232, 183);
        calendar.setGeometry(0, 0, 232, 183);
        // The proposed date is logged before the answer is given, so a refused change leaves a
        // "will" entry with no "change" after it. The flag is read at each signal, so a test can
        // set cancel at any time after construction. Connecting here, after the calendar exists,
        // keeps its creation out of the log.
        QObject::connect(&calendar, &Calendar::WillChangeDate, [this](QDate newDate, bool &Cancel) {
            log << QStringLiteral("will %1").arg(newDate.toString(Qt::ISODate));
            Cancel = cancel;
        });
        // Only the new date is logged. It can differ from the announced one when the stored day is
        // too large for its month, as the rows of readStored_data show.
        QObject::connect(&calendar, &Calendar::DateChange, [this](QDate, QDate newDate) {
            log << QStringLiteral("change %1").arg(newDate.toString(Qt::ISODate));
        });
    }

    // Looks the child up by object name and gives a null pointer when no button has that name.
    QToolButton *button(const char *name) { return calendar.findChild<QToolButton *>(QLatin1String(name)); }
    // Computed from the current layout at each call, so the same day gives another rectangle after
    // a new month or StartOfWeek. Ask again after such a change instead of keeping the result.
    QRect cell(int day)
    {
        const CalendarLayout &l = Access::layout(calendar);
        const CalendarState &s = Access::state(calendar);
        return QRect(l.DayCellLeft(day), l.DayCellTop(day), s.CellWidth, s.CellHeight);
    }
};

// Lets one data-driven test choose among three setters; a table row can hold an enum value once
// the type is registered as a metatype.
enum class Setting { ShowIterrationButtons, MonthReadOnly, YearReadOnly };

// Calls the C++ setters directly, so the test that uses it does not go through the property
// system.
void set(Calendar &calendar, Setting setting, bool value)
{
    switch (setting) {
    case Setting::ShowIterrationButtons: calendar.setShowIterrationButtons(value); break;
    case Setting::MonthReadOnly: calendar.setMonthReadOnly(value); break;
    case Setting::YearReadOnly: calendar.setYearReadOnly(value); break;
    }
}

} // namespace

// Has to stand at global scope, outside the unnamed namespace, because it specialises a Qt
// template. Without it neither addColumn nor QFETCH accepts a Setting.
Q_DECLARE_METATYPE(Setting)

class tst_CalendarProperties : public QObject
{
    Q_OBJECT

private slots:
    void newInstance();
    void madeInCodeIsANewInstance();
    void defaultsAreNotStored();
    // Qt Test pairs the two by name: the _data slot fills a table, then the slot without the
    // suffix runs once for each row.
    void readStored_data();
    void readStored();
    void storedValueOfAnotherKind_data();
    void storedValueOfAnotherKind();
    void readEndsLaidOut();
    void cancelledReadStillHasADate();
    void saveThenRead();
    void storedForms();
    void rangeChecks_data();
    void rangeChecks();
    void storedFormWithRefusedValues();
    void hostSetAfterCreation();
    void sameBooleanDoesNothing_data();
    void sameBooleanDoesNothing();
    void dayBoldAndItalic();
    void fontsByReference();
    void colours();
    void copyFont();
    void published();
};

// The first properties: today without events, a copy of the container's font and a bold copy.
void tst_CalendarProperties::newInstance()
{
    Form f;
    f.calendar.UserControl_InitProperties();
    QCOMPARE(f.log, QStringList());
    // Compares the pointers: two separate objects are required, or making the day names bold would
    // make the days bold as well.
    QVERIFY(f.calendar.DayFont() != f.calendar.DayNameFont());
    QCOMPARE(f.calendar.DayFont()->Name(), QStringLiteral("MS Sans Serif"));
    QCOMPARE(f.calendar.DayFont()->Size(), 8.25);
    QCOMPARE(f.calendar.DayFont()->Bold(), false);
    QCOMPARE(f.calendar.DayNameFont()->Bold(), true);
    QCOMPARE(f.calendar.DayNameFormat(), 1);
    QCOMPARE(f.calendar.ShowIterrationButtons(), true);
    // Spelled out here, while published() builds the expected text from the version macros, so a
    // new version number needs this line changed too.
    QCOMPARE(f.calendar.Version(), QStringLiteral("2.0.0"));
    // Asks isHidden and not isVisible, because the window is not shown in this test and every
    // child of it would count as invisible.
    QVERIFY(!f.button("btnNext")->isHidden());
}

// Nothing but the date is stored while every other property has its default value.
// As a form compiled from a .ui file makes it: created, a setter or two, shown. It draws.
void tst_CalendarProperties::madeInCodeIsANewInstance()
{
    QWidget window;
    // Neither UserControl_InitProperties nor UserControl_ReadProperties is called here;
    // construction, one setter and showing the window must be enough for a complete calendar.
    auto *calendar = new Calendar(&window);
    calendar->setGeometry(0, 0, 232, 183);
    calendar->setDayNameFormat(2);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QCOMPARE(calendar->Value(), QDate::currentDate());
    QVERIFY(calendar->DayFont() && calendar->DayNameFont());
    QVERIFY(calendar->ShowIterrationButtons());
    QCOMPARE(calendar->DayNameFormat(), 2);
    const QImage &screen = Access::screen(*calendar);
    // pixelColor gives an invalid colour for a point outside the image, so this check proves that
    // the centre of the focus rectangle lies on the screen image.
    const QColor selected = screen.pixelColor(Access::state(*calendar).FocusRect.toQRect().center());
    QVERIFY(selected.isValid());
    // Two pixels in from the rectangle's corner is past the frame's edge and inside the selected
    // day's inverted face. A blank image would give the same colour at both points.
    QVERIFY(screen.pixelColor(0, 0) != screen.pixelColor(Access::state(*calendar).FocusRect.Left + 2,
                                                             Access::state(*calendar).FocusRect.Top + 2));
}

void tst_CalendarProperties::defaultsAreNotStored()
{
    Form f;
    f.calendar.UserControl_InitProperties();
    f.calendar.setValue(QDate(1999, 2, 12));
    // A new instance has a bold day-name font, which differs from the base font and would be
    // stored. Setting the plain base font brings this property to its default, so the bag is left
    // with the date alone.
    f.calendar.setDayNameFont(StdFont::fromQFont(f.calendar.font()));
    PropertyBag bag;
    f.calendar.UserControl_WriteProperties(bag);
    QCOMPARE(bag.keys(), (QStringList{"Day", "Month", "Year"}));
    QCOMPARE(bag.toText(), QStringLiteral("Day = 12\nMonth = 2\nYear = 1999\n"));

    // The new instance's bold day-name font differs from the base font.
    f.calendar.UserControl_InitProperties();
    // Only the keys are compared this time: the second initialisation moved the date back to
    // today, so the text would depend on the day the test runs.
    PropertyBag fresh;
    f.calendar.UserControl_WriteProperties(fresh);
    QCOMPARE(fresh.keys(), (QStringList{"Day", "Month", "Year", "DayNameFont"}));
}

void tst_CalendarProperties::readStored_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QDate>("selected"); // invalid: today
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("startOfWeek");
    QTest::addColumn<int>("dayNameFormat");
    QTest::addColumn<uint>("dayColor");
    QTest::addColumn<bool>("buttons");

    // The announced date lets the day run over: 31 February 1999 is 28 days of February plus 3,
    // hence 3 March. The date finally set is cut to the month's last day, the 28th. In the
    // leap-year row below the surplus is 31 - 29 = 2, hence 2 March and the 29th.
    QTest::newRow("31 under Day in February")
        << "Day = 31\nMonth = 2\nYear = 1999\n" << QDate(1999, 2, 28)
        << QStringList{"will 1999-03-03", "change 1999-02-28"} << 0 << 1 << 0u << true;
    QTest::newRow("31 under Day in a leap February")
        << "Day = 31\nMonth = 2\nYear = 2000\n" << QDate(2000, 2, 29)
        << QStringList{"will 2000-03-02", "change 2000-02-29"} << 0 << 1 << 0u << true;
    // Every key here is in lower case, so each expected value that differs from its default proves
    // that the lookup ignores case.
    QTest::newRow("lower-case keys")
        << "day = 1\nmonth = 1\nyear = 1985\ndaynameformat = 0\nshowiterrationbuttons = false\nstartofweek = 2\n"
           "daycolor = 0x000000FF\n"
        << QDate(1985, 1, 1) << QStringList{"will 1985-01-01", "change 1985-01-01"} << 2 << 0 << 0xFFu << false;
    // A colour may be stored as a signed 32-bit number: -2147483633 + 4294967296 = 2147483663,
    // which is 0x8000000F. A stored 0 counts as false for a Boolean.
    QTest::newRow("Boolean and colour as signed numbers")
        << "Day = 5\nMonth = 6\nYear = 2001\nShowIterrationButtons = 0\nDayColor = -2147483633\n"
        << QDate(2001, 6, 5) << QStringList{"will 2001-06-05", "change 2001-06-05"} << 0 << 1 << 0x8000000Fu << false;
    // Each value is just past its range: 8 for a StartOfWeek up to 7, 3 for a DayNameFormat up to
    // 2, and a colour of 33 bits. They fall back to 0, 1 and 0 instead of being cut down to fit.
    QTest::newRow("out of range values read as defaults")
        << "Day = 5\nMonth = 6\nYear = 2001\nStartOfWeek = 8\nDayNameFormat = 3\nDayColor = 0x1FFFFFFFF\n"
        << QDate(2001, 6, 5) << QStringList{"will 2001-06-05", "change 2001-06-05"} << 0 << 1 << 0u << true;
    // Only the damaged day falls back, to today's day of the month, while the stored month and
    // year still count. June has 30 days, so on a 31st the expected day is 30. The event list is
    // left empty because the dates in it would depend on the day of the run.
    QTest::newRow("values of the wrong kind read as defaults")
        << "Day = \"five\"\nMonth = 6\nYear = 2001\nDayNameFormat = font(\"Arial\", 10)\nDayColor = true\n"
           "ShowIterrationButtons = \"no\"\n"
        << QDate(2001, 6, QDate::currentDate().day() <= 30 ? QDate::currentDate().day() : 30)
        << QStringList() << 0 << 1 << 0u << true;
}

// Stored values come back; what is missing or damaged reads as the default, and the date is set
// as a change, raising both events.
void tst_CalendarProperties::readStored()
{
    QFETCH(QString, stored);
    QFETCH(QDate, selected);
    QFETCH(QStringList, events);
    QFETCH(int, startOfWeek);
    QFETCH(int, dayNameFormat);
    QFETCH(uint, dayColor);
    QFETCH(bool, buttons);

    Form f;
    f.calendar.UserControl_ReadProperties(bagOf(stored));

    QCOMPARE(f.calendar.Value(), selected);
    // An empty list means that the events are not checked in this row, not that none were raised.
    if (!events.isEmpty())
        QCOMPARE(f.log, events);
    QCOMPARE(f.calendar.StartOfWeek(), startOfWeek);
    QCOMPARE(f.calendar.DayNameFormat(), dayNameFormat);
    QCOMPARE(f.calendar.DayColor(), dayColor);
    QCOMPARE(f.calendar.ShowIterrationButtons(), buttons);
    QCOMPARE(f.button("btnNext")->isHidden(), !buttons);
    QCOMPARE(f.button("btnPrev")->isHidden(), !buttons);
    // Fonts not stored are the control's own, two objects.
    QCOMPARE(*f.calendar.DayFont(), *StdFont::fromQFont(f.calendar.font()));
    // Pointer comparison again: even when both fonts fall back to the control's own, changing one
    // must not change the other.
    QVERIFY(f.calendar.DayFont() != f.calendar.DayNameFont());
    // Entry 2 is Monday's name even in the row where StartOfWeek is 2 and Monday fills the first
    // column, so the array goes by weekday and not by column.
    QCOMPARE(Access::state(f.calendar).DayNames[2], dayNameFormat == 0 ? QStringLiteral("M") : QStringLiteral("Mon"));
}

void tst_CalendarProperties::storedValueOfAnotherKind_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    QTest::newRow("Locked \"no\"") << "Locked = \"no\"\n" << QByteArray("Locked") << QVariant(false);
    QTest::newRow("YearReadOnly \"garbage\"") << "YearReadOnly = \"garbage\"\n" << QByteArray("YearReadOnly") << QVariant(false);
    QTest::newRow("YearReadOnly 0.5") << "YearReadOnly = 0.5\n" << QByteArray("YearReadOnly") << QVariant(false);
    QTest::newRow("MonthReadOnly true") << "MonthReadOnly = true\n" << QByteArray("MonthReadOnly") << QVariant(true);
    // 4294967301 is 2^32 + 5. Cut to 32 bits it would pass as day 5, so expecting today's day
    // shows that the excess is noticed. The month is January in both Day rows because its 31 days
    // can hold whatever day today is.
    QTest::newRow("Day beyond 32 bits") << "Day = 4294967301\nMonth = 1\nYear = 2001\n" << QByteArray("Day")
                                        << QVariant(QDate::currentDate().day());
    // A fraction is not rounded or cut to 12, and in the next row even 2.0 is refused as a whole
    // number because it is written as a real one.
    QTest::newRow("Day 12.7") << "Day = 12.7\nMonth = 1\nYear = 2001\n" << QByteArray("Day")
                              << QVariant(QDate::currentDate().day());
    QTest::newRow("StartOfWeek 2.0") << "StartOfWeek = 2.0\n" << QByteArray("StartOfWeek") << QVariant(0);
}

// A stored value that is not of its kind reads as the default, never as a lookalike.
void tst_CalendarProperties::storedValueOfAnotherKind()
{
    QFETCH(QString, stored);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    Form f;
    f.calendar.UserControl_ReadProperties(bagOf(stored));
    // Reads through the property system. A misspelt name in the table would give an invalid
    // QVariant and fail the comparison.
    QCOMPARE(f.calendar.property(property), expected);
}

// Reading ends with a layout: the header without buttons, the focus frame on the selected day.
void tst_CalendarProperties::readEndsLaidOut()
{
    Form f;
    f.window.show();
    f.calendar.UserControl_ReadProperties(
        bagOf(QStringLiteral("Day = 12\nMonth = 2\nYear = 1999\nShowIterrationButtons = false\nStartOfWeek = 1\n")));
    QCOMPARE(Access::cbxMonth(f.calendar)->x(), 3);
    // QRect::right() is left + width - 1, the last pixel inside, while the Right of the RECT is
    // the edge after it. The added 1 brings both to the same convention before the margin of 2 is
    // compared.
    QCOMPARE(Access::txtYear(f.calendar)->geometry().right() + 1, Access::state(f.calendar).NavigationRect.Right - 2);
    QCOMPARE(Access::state(f.calendar).FocusRect.toQRect(), f.cell(12).adjusted(1, 1, -1, -1));
}

// A calendar is a new instance from its creation, so a change refused while it reads its stored
// date leaves it on the date it had, with the navigation showing that date.
void tst_CalendarProperties::cancelledReadStillHasADate()
{
    Form f;
    const QDate before = f.calendar.Value();
    QVERIFY(before.isValid());
    // Set after the Form is built, so the date the calendar has from its creation is already in
    // place when the first refusal comes.
    f.cancel = true;
    f.calendar.UserControl_ReadProperties(bagOf(QStringLiteral("Day = 31\nMonth = 4\nYear = 1999\n")));
    // 31 April runs over to 1 May in the announcement. No "change" entry may follow, and the
    // single "will" shows that the read does not try again with another date.
    QCOMPARE(f.log, QStringList{"will 1999-05-01"});
    QCOMPARE(f.calendar.Value(), before);
    // The box counts months from 0, so April would be index 3; both boxes must agree with the kept
    // date, not with the refused one.
    QCOMPARE(Access::cbxMonth(f.calendar)->currentIndex(), before.month() - 1);
    QCOMPARE(Access::txtYear(f.calendar)->text(), QString::number(before.year()));
}

// Every stored property changed, saved as text and read into another calendar.
void tst_CalendarProperties::saveThenRead()
{
    Form saved;
    saved.calendar.UserControl_InitProperties();
    // Every value from here on differs from its default, because a property at its default is left
    // out of the bag and would not be tested at all. 29 February also checks that the date is put
    // together as a whole: set piece by piece, the day could be cut by another month or year.
    saved.calendar.setValue(QDate(2004, 2, 29));
    saved.calendar.setStartOfWeek(3);
    auto nameFont = font(QStringLiteral("Arial"), 10, true);
    nameFont->setItalic(true);
    nameFont->setCharset(2);
    saved.calendar.setDayNameFont(nameFont);
    auto dayFont = font(QStringLiteral("Arial"), 9.75);
    // Neither the normal weight nor the one that Bold sets, so the font comes back equal only if
    // the weight itself is stored and not just a bold flag.
    dayFont->setWeight(550);
    dayFont->setUnderline(true);
    dayFont->setStrikethrough(true);
    saved.calendar.setDayFont(dayFont);
    saved.calendar.setDayNameFormat(2);
    saved.calendar.setDayColor(0x000080FF);
    saved.calendar.setDayNameColor(0x80000012);
    saved.calendar.setShowIterrationButtons(false);
    saved.calendar.setMonthReadOnly(true);
    saved.calendar.setYearReadOnly(true);
    saved.calendar.setLocked(true);

    PropertyBag bag;
    saved.calendar.UserControl_WriteProperties(bag);
    // Compared as a list, so the order of writing counts as well as the set of keys. A new stored
    // property has to be added here in its place and given a non-default value above.
    QCOMPARE(bag.keys(), (QStringList{"Day", "Month", "Year", "StartOfWeek", "DayNameFont", "DayFont", "DayNameFormat",
                                      "DayColor", "DayNameColor", "ShowIterrationButtons", "MonthReadOnly",
                                      "YearReadOnly", "Locked"}));

    // Goes through text and back instead of handing over the bag, so quoting, number formats and
    // fonts have to survive parsing too.
    Form read;
    read.calendar.UserControl_ReadProperties(bagOf(bag.toText()));
    Calendar &c = read.calendar;
    QCOMPARE(c.Value(), QDate(2004, 2, 29));
    QCOMPARE(c.StartOfWeek(), 3);
    QCOMPARE(*c.DayNameFont(), *nameFont);
    QCOMPARE(*c.DayFont(), *dayFont);
    QVERIFY(c.DayFont() != dayFont); // a font object of its own
    QCOMPARE(c.DayNameFormat(), 2);
    QCOMPARE(c.DayColor(), 0x000080FFu);
    QCOMPARE(c.DayNameColor(), 0x80000012u);
    QCOMPARE(c.ShowIterrationButtons(), false);
    QCOMPARE(c.MonthReadOnly(), true);
    QCOMPARE(c.YearReadOnly(), true);
    QCOMPARE(c.Locked(), true);
    QVERIFY(read.button("btnNext")->isHidden());
    QVERIFY(!read.button("btnNext")->isEnabled());
    QVERIFY(Access::cbxMonth(c)->isHidden());
    QVERIFY(Access::txtYear(c)->isHidden());
    QVERIFY(Access::txtYear(c)->isReadOnly());

    // Saving what was read must give the same text. This catches a difference in any stored
    // property, even one without a comparison of its own above.
    PropertyBag again;
    c.UserControl_WriteProperties(again);
    QCOMPARE(again.toText(), bag.toText());
}

// The two calendars' settings as the program ships them.
void tst_CalendarProperties::storedForms()
{
    // Returns the font by value, so the comparisons below are about its attributes and not about
    // which object it is.
    const auto sansSerif = [](bool bold) { return *font(QStringLiteral("MS Sans Serif"), 8.25, bold); };

    Form preview;
    preview.calendar.UserControl_ReadProperties(StoredSettings::calPreview());
    QCOMPARE(preview.calendar.Value(), QDate(1999, 2, 12));
    QCOMPARE(*preview.calendar.DayNameFont(), sansSerif(true));
    QCOMPARE(*preview.calendar.DayFont(), sansSerif(false));
    QCOMPARE(preview.calendar.DayNameFormat(), 1);
    QCOMPARE(preview.calendar.ShowIterrationButtons(), true);

    const PropertyBag desktop = StoredSettings::read(
        TestSupport::testDataPath(QStringLiteral("../../../resources/forms/Calendar1.txt")));
    // The search in the key list respects case, so this pins down that the shipped file really has
    // lower-case keys. The checks below then show that the calendar finds them all the same.
    QVERIFY(desktop.keys().contains(QStringLiteral("showiterrationbuttons")));
    Form main;
    main.calendar.UserControl_ReadProperties(desktop);
    QCOMPARE(main.calendar.Value(), QDate(1985, 1, 1));
    QCOMPARE(*main.calendar.DayNameFont(), sansSerif(true));
    QCOMPARE(*main.calendar.DayFont(), sansSerif(false));
    QCOMPARE(main.calendar.DayNameFormat(), 0);
    QCOMPARE(main.calendar.ShowIterrationButtons(), false);
    QCOMPARE(main.calendar.StartOfWeek(), 0);

    // A missing file gives no settings: the defaults.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("cannot be read"));
    // The expected warning has to be announced before this call. Qt Test fails the test if it does
    // not come, so the warning is required and not merely tolerated.
    QCOMPARE(StoredSettings::read(QStringLiteral(":/forms/none.txt")).keys(), QStringList());
}

void tst_CalendarProperties::rangeChecks_data()
{
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error"); // empty: accepted

    QTest::newRow("StartOfWeek 8") << QByteArray("StartOfWeek") << QVariant(8) << "The value of StartOfWeek must lie between 0 and 7.";
    QTest::newRow("StartOfWeek -1") << QByteArray("StartOfWeek") << QVariant(-1) << "The value of StartOfWeek must lie between 0 and 7.";
    QTest::newRow("StartOfWeek 0") << QByteArray("StartOfWeek") << QVariant(0) << "";
    QTest::newRow("StartOfWeek 7") << QByteArray("StartOfWeek") << QVariant(7) << "";
    QTest::newRow("DayNameFormat 3") << QByteArray("DayNameFormat") << QVariant(3)
                                     << "The value of DayNameFormat must lie between 0 and 2.";
    QTest::newRow("DayNameFormat -1") << QByteArray("DayNameFormat") << QVariant(-1)
                                      << "The value of DayNameFormat must lie between 0 and 2.";
    QTest::newRow("DayNameFormat 0") << QByteArray("DayNameFormat") << QVariant(0) << "";
    QTest::newRow("DayNameFormat 2") << QByteArray("DayNameFormat") << QVariant(2) << "";
    // The upper limit is the length of the selected month. rangeChecks selects April first, so the
    // message names 30; with another month there this row would need another text.
    QTest::newRow("Day 31 in April") << QByteArray("Day") << QVariant(31) << "The value of Day must lie between 1 and 30.";
    QTest::newRow("Month 13") << QByteArray("Month") << QVariant(13) << "The value of Month must lie between 1 and 12.";
    QTest::newRow("Year 99") << QByteArray("Year") << QVariant(99) << "The value of Year must lie between 100 and 9999.";
    QTest::newRow("Year 10000") << QByteArray("Year") << QVariant(10000)
                                << "The value of Year must lie between 100 and 9999.";
    QTest::newRow("Value no date") << QByteArray("Value") << QVariant(QDate())
                                   << "The value of Value must lie between 0100-01-01 and 9999-12-31.";
}

// A program's setter throws the refusal at its caller. The property system (a property editor,
// a form loaded at run time) gets a warning instead and the process goes on. Either way a refused
// value changes nothing, not even the picture.
void tst_CalendarProperties::rangeChecks()
{
    QFETCH(QByteArray, property);
    QFETCH(QVariant, value);
    QFETCH(QString, error);

    Form f;
    f.window.show();
    f.calendar.UserControl_InitProperties();
    f.calendar.setValue(QDate(1999, 4, 10));
    // The accepted rows must change the picture, so the starting value has to differ from both of
    // them, 0 and 7. DayNameFormat stays at its default of 1 for the same reason, its rows being 0
    // and 2.
    f.calendar.setStartOfWeek(4);
    f.log.clear();
    // copy() gives the snapshot pixels of its own, so later painting on the screen image cannot
    // reach it.
    const QImage before = Access::screen(f.calendar).copy();
    const RECT focus = Access::state(f.calendar).FocusRect;
    const QVariant old = f.calendar.property(property);

    if (!error.isEmpty()) {
        // Used twice, after the property system and after the direct setter. A failing QCOMPARE
        // returns from the lambda only; the failure is recorded and the test function runs on.
        const auto unchanged = [&] {
            QCOMPARE(f.calendar.property(property), old);
            QCOMPARE(f.calendar.Value(), QDate(1999, 4, 10));
            QCOMPARE(Access::screen(f.calendar), before);
            QCOMPARE(Access::state(f.calendar).FocusRect, focus);
            QCOMPARE(f.log, QStringList());
        };
        QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Calendar: %1 was not set: %2")
                                                          .arg(QString::fromLatin1(property), error)));
        // setProperty still reports success for a refused value: the property exists and the value
        // has the right type, and the refusal is swallowed behind the warning. Its result
        // therefore cannot tell a caller whether the value was taken.
        QVERIFY(f.calendar.setProperty(property, value));
        unchanged();

        // Each property with a refused row in the table needs an entry here. An unknown name would
        // give an empty std::function, and calling that throws std::bad_function_call, not a
        // CalendarError.
        const QHash<QByteArray, std::function<void()>> setters{
            {"StartOfWeek", [&] { f.calendar.setStartOfWeek(value.toInt()); }},
            {"DayNameFormat", [&] { f.calendar.setDayNameFormat(value.toInt()); }},
            {"Day", [&] { f.calendar.setDay(value.toInt()); }},
            {"Month", [&] { f.calendar.setMonth(value.toInt()); }},
            {"Year", [&] { f.calendar.setYear(value.toInt()); }},
            {"Value", [&] { f.calendar.setValue(value.toDate()); }},
        };
        try {
            setters.value(property)();
            QFAIL("no error raised");
        } catch (const CalendarError &e) {
            // The description is the very text that followed "was not set:" in the warning, so
            // both ways of setting report the same reason.
            QCOMPARE(e.number(), CalendarError::ErrorValueOutOfRange);
            QCOMPARE(e.description(), error);
        }
        unchanged();
        return;
    }
    QVERIFY(f.calendar.setProperty(property, value));
    QCOMPARE(f.calendar.property(property), value);
    // No Refresh is called in between: an accepted value has to repaint by itself.
    QVERIFY(Access::screen(f.calendar) != before);
    if (property == "StartOfWeek")
        QCOMPARE(Access::state(f.calendar).FocusRect.toQRect(), f.cell(10).adjusted(1, 1, -1, -1));
}

// Designer stores a property through setProperty (stdset="0") when its setter is not the standard
// one; the calendar's throwing setters keep to that, so a form compiled by uic that holds a value
// refused at run time (Day 31 in April) warns and goes on.
void tst_CalendarProperties::storedFormWithRefusedValues()
{
    const QMetaObject &meta = Calendar::staticMetaObject;
    // These are the six properties that rangeChecks sees refused. A further setter that can throw
    // belongs in this list, or generated form code would call it directly and the exception would
    // leave setupUi.
    for (const char *name : {"Day", "Month", "Year", "Value", "StartOfWeek", "DayNameFormat"})
        QVERIFY2(!meta.property(meta.indexOfProperty(name)).hasStdCppSet(), name);

    // Both expected warnings are registered before setupUi, which is where the stored values are
    // applied.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Calendar: Day was not set: ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Calendar: StartOfWeek was not set: ")));
    QWidget form;
    Ui::StoredForm ui;
    ui.setupUi(&form);
    QCOMPARE(ui.calendar->Value(), QDate(2001, 4, 5));
    QCOMPARE(ui.calendar->StartOfWeek(), 0);
    // Differs from the default of 1, so the form's accepted settings arrive although others were
    // refused.
    QCOMPARE(ui.calendar->DayNameFormat(), 2);
}

// A host set after construction lends its font to a calendar that has none of its own yet, and
// leaves a font the program has set alone.
void tst_CalendarProperties::hostSetAfterCreation()
{
    // Declared before both forms, so it is destroyed after them and no calendar is left with a
    // pointer to a dead host.
    struct SerifHost : CalendarHost
    {
        QFont ambientFont(const QWidget &) const override { return QFont(QStringLiteral("Liberation Serif"), 14); }
    } host;

    Form f;
    f.calendar.setHost(&host);
    QCOMPARE(f.calendar.DayFont()->Name(), QStringLiteral("Liberation Serif"));
    QCOMPARE(f.calendar.DayFont()->Size(), 14.0);
    QVERIFY(f.calendar.DayNameFont()->Bold());
    QCOMPARE(f.calendar.DayNameFont()->Name(), QStringLiteral("Liberation Serif"));

    Form own;
    // The order is the point of this half: the font is set first and the host second, and the host
    // must not replace it.
    own.calendar.setDayFont(font(QStringLiteral("Liberation Mono"), 10));
    own.calendar.setHost(&host);
    QCOMPARE(own.calendar.DayFont()->Name(), QStringLiteral("Liberation Mono"));
    own.calendar.setHost(nullptr);
}

void tst_CalendarProperties::sameBooleanDoesNothing_data()
{
    QTest::addColumn<Setting>("setting");
    // The value each property has right after UserControl_InitProperties; the test sets it once
    // more and then sets its opposite.
    QTest::addColumn<bool>("initial");
    QTest::newRow("ShowIterrationButtons") << Setting::ShowIterrationButtons << true;
    QTest::newRow("MonthReadOnly") << Setting::MonthReadOnly << false;
    QTest::newRow("YearReadOnly") << Setting::YearReadOnly << false;
}

// Set to the value it has, a Boolean lays nothing out and paints nothing; set to the other value
// it changes the header at once.
void tst_CalendarProperties::sameBooleanDoesNothing()
{
    QFETCH(Setting, setting);
    QFETCH(bool, initial);

    Form f;
    f.window.show();
    f.calendar.UserControl_InitProperties();
    auto *cbxMonth = Access::cbxMonth(f.calendar);
    const QRect moved(40, 3, 50, 21); // where no layout would put it
    cbxMonth->setGeometry(moved);
    // Two traces are laid: the month box in a place of its own betrays a layout, and the patch of
    // magenta on the screen image betrays a paint. The source image has the calendar's size, but
    // BitBlt copies only 3 by 3 pixels of it.
    QImage spot(f.calendar.size(), QImage::Format_RGB32);
    spot.fill(QColor(255, 0, 255));
    Access::screenDC(f.calendar).BitBlt(100, 100, 3, 3, spot);

    set(f.calendar, setting, initial);
    QCOMPARE(cbxMonth->geometry(), moved);
    QCOMPARE(Access::screen(f.calendar).pixel(100, 100), qRgb(255, 0, 255));

    set(f.calendar, setting, !initial);
    // The patch is gone without a Refresh, so the setter itself painted. Each case below then
    // looks at the one part of the header that its setting controls.
    QVERIFY(Access::screen(f.calendar).pixel(100, 100) != qRgb(255, 0, 255));
    switch (setting) {
    case Setting::ShowIterrationButtons:
        QCOMPARE(cbxMonth->x(), 3);
        QVERIFY(f.button("btnPrev")->isHidden());
        break;
    case Setting::MonthReadOnly:
        QVERIFY(cbxMonth->isHidden());
        break;
    case Setting::YearReadOnly:
        QVERIFY(Access::txtYear(f.calendar)->isHidden());
        break;
    }
}

void tst_CalendarProperties::dayBoldAndItalic()
{
    Form f;
    f.calendar.UserControl_InitProperties();
    f.calendar.setDayFont(font(QStringLiteral("Arial"), 10, true));
    QCOMPARE(f.calendar.DayBold(12), true); // follows the bold day font

    // Setting false after true does not clear the override, it stores an explicit "off". In the
    // arrays 0 means follow the day font, 1 means off and -1 means on, so day 12 stays plain under
    // a bold font while day 13 follows it.
    f.calendar.setDayBold(12, true);
    f.calendar.setDayBold(12, false);
    QCOMPARE(f.calendar.DayBold(12), false);
    QCOMPARE(Access::state(f.calendar).DayBoldOverrides[12], 1);
    QCOMPARE(f.calendar.DayBold(13), true);

    // Day 31 is accepted whatever month today falls in: the limit is a fixed 1 to 31, not the
    // length of the shown month.
    f.calendar.setDayItalic(31, true);
    QCOMPARE(f.calendar.DayItalic(31), true);
    QCOMPARE(f.calendar.DayItalic(1), false);
    QCOMPARE(Access::state(f.calendar).DayItalicOverrides[31], -1);

    // The nearest values outside the range, and a negative one. Day 0 is refused although the
    // arrays have an entry with that index.
    for (int day : {0, 32, -1}) {
        QVERIFY_THROWS_EXCEPTION(CalendarError, f.calendar.setDayBold(day, true));
        QVERIFY_THROWS_EXCEPTION(CalendarError, f.calendar.DayItalic(day));
        try {
            f.calendar.setDayItalic(day, true);
        } catch (const CalendarError &e) {
            // A bad day index carries a different error number from a bad property value, which
            // rangeChecks expects as ErrorValueOutOfRange.
            QCOMPARE(e.number(), CalendarError::ErrorSubscriptOutOfRange);
        }
    }
    const auto &bold = Access::state(f.calendar).DayBoldOverrides;
    // The array has 32 entries, 0 to 31. With one set for day 12, 32 - 1 = 31 zeros remain, which
    // also shows that the refused calls above wrote nothing.
    QCOMPARE(std::count(bold.begin(), bold.end(), 0), 31); // only day 12 holds one

    // Also reachable from a script or a property editor.
    QVERIFY(QMetaObject::invokeMethod(&f.calendar, "setDayBold", Q_ARG(int, 5), Q_ARG(bool, true)));
    // The calendar lives in the calling thread, so invokeMethod runs the setter before it returns
    // and the result can be read at once.
    QCOMPARE(f.calendar.DayBold(5), true);
}

// The calendar keeps the caller's font object: a later change to it shows on the next paint.
// Set as a QFont, it gets an object of its own.
void tst_CalendarProperties::fontsByReference()
{
    Form f;
    f.window.show();
    f.calendar.UserControl_InitProperties();
    // Fixes the date before the first picture is taken, so that the two pictures compared below
    // differ by the font alone.
    f.calendar.setValue(QDate(1999, 3, 10));
    auto shared = font(QStringLiteral("Arial"), 8.25);
    f.calendar.setDayFont(shared);
    QCOMPARE(f.calendar.DayFont(), shared);
    const QImage plain = Access::screen(f.calendar).copy();

    shared->setBold(true);
    // The QFont is made from the shared object when the property is read, so the change is visible
    // here before any repaint.
    QCOMPARE(f.calendar.property("DayFont").value<QFont>().bold(), true);
    f.calendar.Refresh();
    QVERIFY(Access::screen(f.calendar) != plain);

    QFont big(QStringLiteral("Arial"));
    big.setPointSizeF(12);
    QVERIFY(f.calendar.setProperty("DayNameFont", big));
    QCOMPARE(f.calendar.DayNameFont()->Size(), 12.0);
    QCOMPARE(f.calendar.DayNameFont()->Name(), QStringLiteral("Arial"));
    QCOMPARE(f.calendar.property("DayNameFont").value<QFont>(), f.calendar.DayNameFont()->toQFont());
    QVERIFY(f.calendar.DayNameFont() != shared);
    f.calendar.setDayFont(big); // as generated form code sets it
    QCOMPARE(*f.calendar.DayFont(), *f.calendar.DayNameFont());
    // Equal in content, as the line above checks, yet two objects: every QFont handed in is turned
    // into a new StdFont.
    QVERIFY(f.calendar.DayFont() != f.calendar.DayNameFont());
}

// Reading one colour leaves the other alone; system colours are kept as they are.
void tst_CalendarProperties::colours()
{
    Form f;
    f.calendar.UserControl_InitProperties();
    f.calendar.setDayColor(0x000000FF);
    f.calendar.setDayNameColor(0x8000000F);
    QCOMPARE(f.calendar.DayNameColor(), 0x8000000Fu);
    QCOMPARE(f.calendar.DayColor(), 0x000000FFu);
    // Read as unsigned because a system colour has its top bit set; as a signed 32-bit number this
    // one would be negative.
    QCOMPARE(f.calendar.property("DayNameColor").toUInt(), 0x8000000Fu);
    QCOMPARE(f.calendar.property("DayColor").toUInt(), 0x000000FFu);
}

// Every attribute is copied, the weight last: a weight that says bold wins over Bold.
void tst_CalendarProperties::copyFont()
{
    StdFont source;
    source.setName(QStringLiteral("Arial"));
    source.setSize(9.75);
    source.setItalic(true);
    source.setUnderline(true);
    source.setStrikethrough(true);
    source.setCharset(238);
    source.setWeight(650);

    std::shared_ptr<StdFont> none;
    // The target pointer is passed by reference and starts out null; the copy has to create the
    // object and store it there.
    Access::CopyFont(source, none);
    QVERIFY(none);
    QCOMPARE(*none, source);

    auto existing = font(QStringLiteral("MS Sans Serif"), 8.25);
    const StdFont *object = existing.get();
    Access::CopyFont(source, existing);
    // A target that exists is filled in place and not replaced, so others who share the object see
    // the new attributes.
    QCOMPARE(existing.get(), object);
    QCOMPARE(*existing, source);
    // The target started plain and nothing called setBold(true) on it, so this comes from the
    // copied weight of 650.
    QCOMPARE(existing->Bold(), true);
}

void tst_CalendarProperties::published()
{
    const QMetaObject &meta = Calendar::staticMetaObject;
    // Descriptions and categories are class infos named "Property.Description" and
    // "Property.Category". A missing entry gives an empty string here, which is how the test sees
    // that DayBold has no category.
    auto info = [&](const QByteArray &name) {
        const int i = meta.indexOfClassInfo(name.constData());
        return i < 0 ? QString() : QString::fromUtf8(meta.classInfo(i).value());
    };
    QCOMPARE(info("Locked.Description"), QStringLiteral("Returns/Sets the locked state of the control.  When locked, "
                                                        "the user cannot change the selected date."));
    QCOMPARE(info("DayNameFormat.Description"),
             QStringLiteral("Returns/Sets the format to use for the day names (Short = \"M\", Medium = \"Mon\", "
                            "Long = \"Monday\")."));
    QCOMPARE(info("DayBold.Description"), QStringLiteral("Returns/Sets the Bold state for a day in the current month."));
    QCOMPARE(info("DayBold.Category"), QString());
    QCOMPARE(info("Version.Category"), QStringLiteral("Misc"));
    QCOMPARE(info("Locked.Category"), QStringLiteral("Behavior"));

    // Each name must have the category, a description and a property that can be written and
    // edited in Designer; a new appearance property has to be added to the list to be held to
    // this.
    const QList<QByteArray> appearance{"DayFont", "DayNameFont", "StartOfWeek", "DayNameFormat", "ShowIterrationButtons",
                                       "MonthReadOnly", "YearReadOnly", "DayColor", "DayNameColor"};
    for (const QByteArray &name : appearance) {
        QCOMPARE(info(name + ".Category"), QStringLiteral("Appearance"));
        QVERIFY(!info(name + ".Description").isEmpty());
        const QMetaProperty property = meta.property(meta.indexOfProperty(name.constData()));
        QVERIFY2(property.isWritable() && property.isDesignable(), name.constData());
    }
    // Pins the published types. Fonts appear as QFont although the C++ getters return StdFont
    // objects, and colours as uint, since these are types a property editor and generated form
    // code can handle.
    auto type = [&](const char *name) { return meta.property(meta.indexOfProperty(name)).metaType(); };
    QCOMPARE(type("DayFont"), QMetaType::fromType<QFont>());
    QCOMPARE(type("DayNameFont"), QMetaType::fromType<QFont>());
    QCOMPARE(type("DayColor"), QMetaType::fromType<uint>());
    QCOMPARE(type("Locked"), QMetaType::fromType<bool>());
    const QMetaProperty version = meta.property(meta.indexOfProperty("Version"));
    QCOMPARE(version.metaType(), QMetaType::fromType<QString>());
    QVERIFY(!version.isWritable());

    // A calendar without parent, host or window is enough to read the version.
    Calendar calendar;
    QCOMPARE(calendar.property("Version").toString(), QStringLiteral("%1.%2.%3")
                                                          .arg(VANTLE_VERSION_MAJOR)
                                                          .arg(VANTLE_VERSION_MINOR)
                                                          .arg(VANTLE_VERSION_PATCH));
}

// The .moc include after this line is needed because the Q_OBJECT class is defined in a source
// file and not in a header; without it the class's meta-object code would not be linked.
VANTLE_TEST_MAIN(tst_CalendarProperties)
#include "tst_calendarproperties.moc"

// The calendar's appearance and behaviour properties, and how they are given their first
// values, read from stored settings and saved.
#include "calendar.h"

#include "calendarerror.h"
#include "calendarhost.h"
#include "calendarinternals.h"
#include "propertybag.h"
#include "stdfont.h"
#include "vantleversion.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QToolButton>

#include <limits>

using namespace CalendarInternals;

namespace {

bool isWholeNumber(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// A stored whole number, or its default when it is missing, of another kind or out of range.
// Read as it stands: the bag would turn 12.7 into 13 and a 64-bit number into its low half.
std::int32_t storedNumber(const PropertyBag &bag, const QString &key, int defaultValue, int lowest, int highest)
{
    const QVariant value = bag.ReadProperty(key, QVariant());
    if (!isWholeNumber(value))
        return defaultValue;
    if (value.typeId() == QMetaType::ULongLong && value.toULongLong() > quint64(highest))
        return defaultValue;
    const qlonglong number = value.toLongLong();
    return number >= lowest && number <= highest ? std::int32_t(number) : defaultValue;
}

// A stored colour: 0x00BBGGRR or a system colour, also when written as a signed 32-bit number.
quint32 storedColor(const PropertyBag &bag, const QString &key, quint32 defaultValue)
{
    const QVariant value = bag.ReadProperty(key, QVariant());
    if (!isWholeNumber(value))
        return defaultValue;
    const qlonglong number = value.toLongLong();
    if (number < std::numeric_limits<std::int32_t>::min() || number > qlonglong(std::numeric_limits<quint32>::max()))
        return defaultValue;
    return quint32(number);
}

// The per-day overrides exist for the day numbers 1 to 31.
void checkDayNumber(int DayNumber)
{
    if (DayNumber < 1 || DayNumber > 31) {
        throw CalendarError(CalendarError::ErrorSubscriptOutOfRange, ResLoader::Source,
                            QCoreApplication::translate("Calendar", "Subscript out of range"));
    }
}

// A stored true or false, or a whole number (0 false, any other true); a text or a fraction is
// not one ("no" and 0.5 would read as true).
bool storedFlag(const PropertyBag &bag, const QString &key, bool defaultValue)
{
    const QVariant value = bag.ReadProperty(key, QVariant());
    if (value.typeId() == QMetaType::Bool || isWholeNumber(value))
        return value.toBool();
    return defaultValue;
}

// A value refused on the way through Qt's property system: a form or Designer must go on.
template<typename Setter>
void writeQuietly(const char *property, Setter &&setter)
{
    try {
        setter();
    } catch (const CalendarError &error) {
        qWarning("Calendar: %s was not set: %s", property, qPrintable(error.description()));
    } catch (const std::exception &error) {
        qWarning("Calendar: %s was not set: %s", property, error.what());
    }
}

} // namespace

void Calendar::UserControl_InitProperties()
{
    try {
        selectDate(QDate::currentDate());
        takeAmbientFonts();

        m_state.DayColor = 0;
        m_state.DayNameColor = 0;
        m_state.DayNameFormat = 1;
        BuildDayNames();

        m_state.ShowIterrationButtons = true;
        m_state.MonthReadOnly = false;
        m_state.YearReadOnly = false;
        m_state.Locked = false;

        // Already laid out (first properties given after a resize): show them now.
        if (m_state.CellWidth > 0) {
            m_state.FocusRect = m_layout.FocusRectForDay(m_state.Day);
            Refresh();
        }
    } catch (...) {
        m_state.UpdatingNavigation = false;
    }
}

void Calendar::UserControl_ReadProperties(const PropertyBag &PropBag)
{
    // Each step on its own: one that fails leaves its part as it was and the next one runs.
    m_ambientFonts = false;
    endQuietly([&] { m_state.StartOfWeek = storedNumber(PropBag, QStringLiteral("StartOfWeek"), 0, 0, 7); });

    endQuietly([&] {
        const QDate today = QDate::currentDate();
        // A day beyond the month's end is taken back to its last day, as any setting of the date.
        std::int32_t d = storedNumber(PropBag, QStringLiteral("Day"), today.day(), 1, 31);
        std::int32_t m = storedNumber(PropBag, QStringLiteral("Month"), today.month(), 1, 12);
        std::int32_t y = storedNumber(PropBag, QStringLiteral("Year"), today.year(), MinYear, MaxYear);
        SetSelectedDate(d, m, y);
    });
    endQuietly([&] {
        m_state.DayNameFont = PropBag.ReadProperty(QStringLiteral("DayNameFont"), QVariant::fromValue(baseFont()))
                                  .value<std::shared_ptr<StdFont>>();
    });
    endQuietly([&] {
        m_state.DayFont = PropBag.ReadProperty(QStringLiteral("DayFont"), QVariant::fromValue(baseFont()))
                              .value<std::shared_ptr<StdFont>>();
    });
    endQuietly([&] { m_state.DayColor = storedColor(PropBag, QStringLiteral("DayColor"), 0); });
    endQuietly([&] { m_state.DayNameColor = storedColor(PropBag, QStringLiteral("DayNameColor"), 0); });
    endQuietly([&] {
        m_state.DayNameFormat = storedNumber(PropBag, QStringLiteral("DayNameFormat"), 1, 0, 2);
        BuildDayNames();
    });
    endQuietly([&] {
        const bool show = storedFlag(PropBag, QStringLiteral("ShowIterrationButtons"), true);
        btnPrev->setVisible(show);
        btnNext->setVisible(show);
        m_state.ShowIterrationButtons = show;
    });
    endQuietly([&] { setMonthReadOnly(storedFlag(PropBag, QStringLiteral("MonthReadOnly"), false)); });
    endQuietly([&] { setYearReadOnly(storedFlag(PropBag, QStringLiteral("YearReadOnly"), false)); });
    endQuietly([&] { setLocked(storedFlag(PropBag, QStringLiteral("Locked"), false)); });

    UserControl_Resize();
    if (m_state.CellWidth > 0)
        endQuietly([this] { Refresh(); });
}

void Calendar::UserControl_WriteProperties(PropertyBag &PropBag) const
{
    const QVariant base = QVariant::fromValue(baseFont());
    PropBag.WriteProperty(QStringLiteral("Day"), m_state.Day);
    PropBag.WriteProperty(QStringLiteral("Month"), m_state.Month);
    PropBag.WriteProperty(QStringLiteral("Year"), m_state.Year);
    PropBag.WriteProperty(QStringLiteral("StartOfWeek"), m_state.StartOfWeek, 0);
    PropBag.WriteProperty(QStringLiteral("DayNameFont"), QVariant::fromValue(m_state.DayNameFont), base);
    PropBag.WriteProperty(QStringLiteral("DayFont"), QVariant::fromValue(m_state.DayFont), base);
    PropBag.WriteProperty(QStringLiteral("DayNameFormat"), m_state.DayNameFormat, 1);
    PropBag.WriteProperty(QStringLiteral("DayColor"), m_state.DayColor, quint32(0));
    PropBag.WriteProperty(QStringLiteral("DayNameColor"), m_state.DayNameColor, quint32(0));
    PropBag.WriteProperty(QStringLiteral("ShowIterrationButtons"), m_state.ShowIterrationButtons, true);
    PropBag.WriteProperty(QStringLiteral("MonthReadOnly"), m_state.MonthReadOnly, false);
    PropBag.WriteProperty(QStringLiteral("YearReadOnly"), m_state.YearReadOnly, false);
    PropBag.WriteProperty(QStringLiteral("Locked"), m_state.Locked, false);
}

void Calendar::takeAmbientFonts()
{
    const std::shared_ptr<StdFont> ambient = StdFont::fromQFont(currentHost().ambientFont(*this));
    m_state.DayFont = std::make_shared<StdFont>();
    CopyFont(*ambient, m_state.DayFont);
    m_state.DayNameFont = std::make_shared<StdFont>();
    CopyFont(*ambient, m_state.DayNameFont);
    m_state.DayNameFont->setBold(true);
    m_ambientFonts = true;
}

// The control's own font, a new object each time: the default of both stored fonts.
std::shared_ptr<StdFont> Calendar::baseFont() const
{
    return StdFont::fromQFont(font());
}

// Weight goes last: it has the final word on boldness.
void Calendar::CopyFont(const StdFont &source, std::shared_ptr<StdFont> &target)
{
    if (!target)
        target = std::make_shared<StdFont>();
    target->setBold(source.Bold());
    target->setCharset(source.Charset());
    target->setItalic(source.Italic());
    target->setName(source.Name());
    target->setSize(source.Size());
    target->setStrikethrough(source.Strikethrough());
    target->setUnderline(source.Underline());
    target->setWeight(source.Weight());
}

// ---- Appearance -----------------------------------------------------------------------------

std::shared_ptr<StdFont> Calendar::DayFont() const
{
    return m_state.DayFont;
}

void Calendar::setDayFont(std::shared_ptr<StdFont> fntNew)
{
    m_ambientFonts = false;
    m_state.DayFont = std::move(fntNew);
    Refresh();
}

std::shared_ptr<StdFont> Calendar::DayNameFont() const
{
    return m_state.DayNameFont;
}

void Calendar::setDayNameFont(std::shared_ptr<StdFont> fntNew)
{
    m_ambientFonts = false;
    m_state.DayNameFont = std::move(fntNew);
    Refresh();
}

quint32 Calendar::DayColor() const
{
    return m_state.DayColor;
}

void Calendar::setDayColor(quint32 NewVal)
{
    m_state.DayColor = NewVal;
    Refresh();
}

quint32 Calendar::DayNameColor() const
{
    return m_state.DayNameColor;
}

void Calendar::setDayNameColor(quint32 NewVal)
{
    m_state.DayNameColor = NewVal;
    Refresh();
}

QFont Calendar::dayFontAsQFont() const
{
    return m_state.DayFont ? m_state.DayFont->toQFont() : font();
}

void Calendar::setDayFont(const QFont &fntNew)
{
    setDayFont(StdFont::fromQFont(fntNew));
}

QFont Calendar::dayNameFontAsQFont() const
{
    return m_state.DayNameFont ? m_state.DayNameFont->toQFont() : font();
}

void Calendar::setDayNameFont(const QFont &fntNew)
{
    setDayNameFont(StdFont::fromQFont(fntNew));
}

QString Calendar::Version() const
{
    return QStringLiteral("%1.%2.%3").arg(VANTLE_VERSION_MAJOR).arg(VANTLE_VERSION_MINOR).arg(VANTLE_VERSION_PATCH);
}

// An override of -1 is on, 1 off; 0 follows the day font.
bool Calendar::DayBold(int DayNumber) const
{
    checkDayNumber(DayNumber);
    const std::int32_t value = m_state.DayBoldOverrides[DayNumber];
    if (value == 0)
        return m_state.DayFont && m_state.DayFont->Bold();
    return value == -1;
}

void Calendar::setDayBold(int DayNumber, bool NewVal)
{
    checkDayNumber(DayNumber);
    m_state.DayBoldOverrides[DayNumber] = NewVal ? -1 : 1;
}

bool Calendar::DayItalic(int DayNumber) const
{
    checkDayNumber(DayNumber);
    const std::int32_t value = m_state.DayItalicOverrides[DayNumber];
    if (value == 0)
        return m_state.DayFont && m_state.DayFont->Italic();
    return value == -1;
}

void Calendar::setDayItalic(int DayNumber, bool NewVal)
{
    checkDayNumber(DayNumber);
    m_state.DayItalicOverrides[DayNumber] = NewVal ? -1 : 1;
}

int Calendar::StartOfWeek() const
{
    return m_state.StartOfWeek;
}

void Calendar::setStartOfWeek(int nNewVal)
{
    if (nNewVal < 0 || nNewVal > 7) {
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueOutOfRange,
                                           {QStringLiteral("StartOfWeek"), QStringLiteral("0"), QStringLiteral("7")});
    }
    m_state.StartOfWeek = nNewVal;
    // The selected day's cell has moved.
    if (m_state.Day >= 1)
        m_state.FocusRect = m_layout.FocusRectForDay(m_state.Day);
    Refresh();
}

int Calendar::DayNameFormat() const
{
    return m_state.DayNameFormat;
}

void Calendar::setDayNameFormat(int nNewFormat)
{
    if (nNewFormat < 0 || nNewFormat > 2) {
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueOutOfRange,
                                           {QStringLiteral("DayNameFormat"), QStringLiteral("0"), QStringLiteral("2")});
    }
    m_state.DayNameFormat = nNewFormat;
    BuildDayNames();
    Refresh();
}

bool Calendar::ShowIterrationButtons() const
{
    return m_state.ShowIterrationButtons;
}

void Calendar::setShowIterrationButtons(bool fNew)
{
    if (fNew == m_state.ShowIterrationButtons)
        return;
    m_state.ShowIterrationButtons = fNew;
    btnPrev->setVisible(fNew);
    btnNext->setVisible(fNew);
    UserControl_Resize();
    // The navigation panel takes the buttons' room, or gives it back.
    Refresh();
}

bool Calendar::MonthReadOnly() const
{
    return m_state.MonthReadOnly;
}

void Calendar::setMonthReadOnly(bool fNew)
{
    if (fNew == m_state.MonthReadOnly)
        return;
    m_state.MonthReadOnly = fNew;
    cbxMonth->setVisible(!fNew);
    // The month's name is painted where the list stood, or the list covers it again.
    Refresh();
}

bool Calendar::YearReadOnly() const
{
    return m_state.YearReadOnly;
}

void Calendar::setYearReadOnly(bool fNew)
{
    if (fNew == m_state.YearReadOnly)
        return;
    m_state.YearReadOnly = fNew;
    txtYear->setVisible(!fNew);
    Refresh();
}

bool Calendar::Locked() const
{
    return m_state.Locked;
}

void Calendar::setLocked(bool fNew)
{
    m_state.Locked = fNew;
    // The month list has no locked state of its own: the event filter keeps picks away from it.
    txtYear->setReadOnly(fNew);
    btnNext->setEnabled(!fNew);
    btnPrev->setEnabled(!fNew);
}

void Calendar::writeDay(int nNewVal)
{
    writeQuietly("Day", [&] { setDay(nNewVal); });
}

void Calendar::writeMonth(int nNewVal)
{
    writeQuietly("Month", [&] { setMonth(nNewVal); });
}

void Calendar::writeYear(int nNewVal)
{
    writeQuietly("Year", [&] { setYear(nNewVal); });
}

void Calendar::writeValue(const QDate &dtNew)
{
    writeQuietly("Value", [&] { setValue(dtNew); });
}

void Calendar::writeStartOfWeek(int nNewVal)
{
    writeQuietly("StartOfWeek", [&] { setStartOfWeek(nNewVal); });
}

void Calendar::writeDayNameFormat(int nNewFormat)
{
    writeQuietly("DayNameFormat", [&] { setDayNameFormat(nNewFormat); });
}

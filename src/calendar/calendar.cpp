#include "calendar.h"

#include "arrowpictures.h"
#include "calendarerror.h"
#include "calendarhost.h"
#include "calendarkeys.h"
#include "offscreendc.h"
#include "olecolor.h"
#include "propertybag.h"
#include "stdfont.h"
#include "vantleversion.h"
#include "yearboxnumber.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QToolButton>

#include <cmath>
#include <limits>

namespace {

const QString ValueProperty = QStringLiteral("Value");

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

constexpr quint32 Black = 0x000000u;
constexpr quint32 Grey = 0x808080u;

constexpr int KeyEnter = 13;

bool inYearRange(double year)
{
    return year >= MinYear && year <= MaxYear;
}

bool inYearRange(const QDate &date)
{
    return date.isValid() && inYearRange(date.year());
}

// An error raised while the user works the control ends that piece of input: the date stays as
// far as it got, and nothing reaches Qt's event loop.
template<typename Handler>
void endQuietly(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
    }
}

// A stored whole number, or its default when it is missing, not a number or out of range.
std::int32_t storedNumber(const PropertyBag &bag, const QString &key, int defaultValue, int lowest, int highest)
{
    bool ok = false;
    const int value = bag.ReadProperty(key, defaultValue).toInt(&ok);
    return ok && value >= lowest && value <= highest ? value : defaultValue;
}

// A stored colour: 0x00BBGGRR or a system colour, also when written as a signed 32-bit number.
quint32 storedColor(const PropertyBag &bag, const QString &key, quint32 defaultValue)
{
    const QVariant value = bag.ReadProperty(key, QVariant());
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return defaultValue;
    }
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

bool storedFlag(const PropertyBag &bag, const QString &key, bool defaultValue)
{
    return bag.ReadProperty(key, defaultValue).toBool();
}

QIcon iconOf(const QList<QPixmap> &pictures, bool alsoDisabled)
{
    QIcon icon;
    for (const QPixmap &picture : pictures) {
        icon.addPixmap(picture, QIcon::Normal);
        if (alsoDisabled)
            icon.addPixmap(picture, QIcon::Disabled);
    }
    return icon;
}

} // namespace

Calendar::Calendar(QWidget *parent)
    : QWidget(parent)
{
    const NavigationPlacement design = NavigationPlacement::designSizes();

    // The focus sink takes the keyboard for the day grid; it stands left of the visible area.
    ctlFocus = new QLineEdit(this);
    ctlFocus->setObjectName(QStringLiteral("ctlFocus"));
    ctlFocus->setGeometry(-200, 0, 100, 21);

    txtYear = new QLineEdit(this);
    txtYear->setObjectName(QStringLiteral("txtYear"));
    txtYear->setMaxLength(4);
    txtYear->setToolTip(tr("Year"));
    txtYear->setGeometry(design.txtYear);

    cbxMonth = new QComboBox(this);
    cbxMonth->setObjectName(QStringLiteral("cbxMonth"));
    cbxMonth->setEditable(false);
    cbxMonth->setToolTip(tr("Month"));
    cbxMonth->setGeometry(design.cbxMonth);

    btnNext = new QToolButton(this);
    btnNext->setObjectName(QStringLiteral("btnNext"));
    btnNext->setToolTip(tr("Go To Next Month"));
    btnNext->setIconSize(QSize(13, 12));
    btnNext->setIcon(iconOf(ArrowPictures::next(), false));
    btnNext->setGeometry(design.btnNext);

    btnPrev = new QToolButton(this);
    btnPrev->setObjectName(QStringLiteral("btnPrev"));
    btnPrev->setToolTip(tr("Go To Previous Month"));
    btnPrev->setIconSize(QSize(12, 12));
    btnPrev->setIcon(iconOf(ArrowPictures::previous(), false));
    btnPrev->setGeometry(design.btnPrev);

    // The day grid takes the keyboard through the focus sink, also when the container gives
    // the calendar itself the focus (Tab, or a form's tab order).
    ctlFocus->setContextMenuPolicy(Qt::NoContextMenu);
    setFocusPolicy(Qt::TabFocus);
    setFocusProxy(ctlFocus);
    setTabOrder(ctlFocus, cbxMonth);
    setTabOrder(cbxMonth, txtYear);
    setTabOrder(txtYear, btnPrev);
    setTabOrder(btnPrev, btnNext);

    ctlFocus->installEventFilter(this);
    txtYear->installEventFilter(this);
    cbxMonth->installEventFilter(this);
    connect(cbxMonth, &QComboBox::activated, this, [this] {
        endQuietly([this] { cbxMonth_Click(); });
        // A pick that did not become the date (cancelled, refused) leaves the list on the date.
        showNavigationDate();
    });
    connect(btnNext, &QToolButton::clicked, this, [this] { endQuietly([this] { btnNext_Click(); }); });
    connect(btnPrev, &QToolButton::clicked, this, [this] { endQuietly([this] { btnPrev_Click(); }); });

    // Everything the control shows comes from its screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);

    UserControl_Initialize();
}

Calendar::~Calendar()
{
    // The children outlive this part of the calendar while the widget is taken apart.
    ctlFocus->removeEventFilter(this);
    txtYear->removeEventFilter(this);
    cbxMonth->removeEventFilter(this);
}

QSize Calendar::sizeHint() const
{
    return QSize(232, 183);
}

void Calendar::setHost(CalendarHost *host)
{
    m_host = host;
}

CalendarHost *Calendar::host() const
{
    return m_host;
}

CalendarHost &Calendar::currentHost() const
{
    return m_host ? *m_host : CalendarHost::standard();
}

// ---- Creation and first properties ----------------------------------------------------------

void Calendar::UserControl_Initialize()
{
    // Creation ends quietly at a failing step; the steps before it stay done.
    try {
        FillMonthList();

        NavigationPlacement nav = navigationPlacement();
        m_layout.Create(nav, QFontMetrics(font()).size(Qt::TextSingleLine, QStringLiteral("A")).height());
        place(nav);

        // A locked calendar disables its month buttons but keeps their look.
        btnPrev->setIcon(iconOf(ArrowPictures::previous(), true));
        btnNext->setIcon(iconOf(ArrowPictures::next(), true));
    } catch (...) {
    }
}

void Calendar::FillMonthList()
{
    const QLocale locale;
    for (int i = 1; i <= 12; ++i) {
        m_state.MonthNames[i] = locale.standaloneMonthName(i, QLocale::LongFormat);
        cbxMonth->addItem(m_state.MonthNames[i]);
    }
}

void Calendar::UserControl_InitProperties()
{
    try {
        selectDate(QDate::currentDate());

        const std::shared_ptr<StdFont> ambient = StdFont::fromQFont(currentHost().ambientFont(*this));
        m_state.DayFont = std::make_shared<StdFont>();
        CopyFont(*ambient, m_state.DayFont);
        m_state.DayNameFont = std::make_shared<StdFont>();
        CopyFont(*ambient, m_state.DayNameFont);
        m_state.DayNameFont->setBold(true);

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
    endQuietly([&] { m_state.StartOfWeek = storedNumber(PropBag, QStringLiteral("StartOfWeek"), 0, 0, 7); });

    endQuietly([&] {
        const QDate today = QDate::currentDate();
        // A day beyond the month's end is taken back to its last day, as any setting of the date.
        std::int32_t d = storedNumber(PropBag, QStringLiteral("Day"), today.day(), 1, 31);
        std::int32_t m = storedNumber(PropBag, QStringLiteral("Month"), today.month(), 1, 12);
        std::int32_t y = storedNumber(PropBag, QStringLiteral("Year"), today.year(), MinYear, MaxYear);
        SetSelectedDate(d, m, y);
    });
    // A change that was cancelled or refused leaves a new instance without any date at all;
    // it takes the stored one without events, as a new instance takes today's.
    if (m_state.Day < 1) {
        endQuietly([&] {
            const QDate today = QDate::currentDate();
            const int y = storedNumber(PropBag, QStringLiteral("Year"), today.year(), MinYear, MaxYear);
            const int m = storedNumber(PropBag, QStringLiteral("Month"), today.month(), 1, 12);
            const int d = storedNumber(PropBag, QStringLiteral("Day"), today.day(), 1, 31);
            selectDate(QDate(y, m, std::min(d, DaysInMonth(m, y))));
        });
    }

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

void Calendar::BuildDayNames()
{
    const QLocale locale;
    for (int i = 1; i <= 7; ++i) {
        // 4 August 1996 is a Sunday: i = 1 is Sunday, i = 7 Saturday.
        const QDate date(1996, 8, 3 + i);
        QString name;
        switch (m_state.DayNameFormat) {
        case 0: {
            const QString abbreviated = locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
            // First character, not half of a surrogate pair.
            name = abbreviated.left(!abbreviated.isEmpty() && abbreviated.at(0).isHighSurrogate() ? 2 : 1);
            break;
        }
        case 1:
            name = locale.standaloneDayName(date.dayOfWeek(), QLocale::ShortFormat);
            break;
        case 2:
            name = locale.standaloneDayName(date.dayOfWeek(), QLocale::LongFormat);
            break;
        default:
            name = locale.toString(date, QLocale::ShortFormat);
            break;
        }
        m_state.DayNames[i] = name;
    }
}

// The date placed straight into the fields, without SetSelectedDate and so without events; the
// month list and the year box follow it.
void Calendar::selectDate(const QDate &date)
{
    m_state.Day = date.day();
    m_state.Month = date.month();
    m_state.Year = date.year();
    m_state.UpdatingNavigation = true;
    cbxMonth->setCurrentIndex(m_state.Month - 1);
    txtYear->setText(QString::number(m_state.Year));
    m_state.UpdatingNavigation = false;
}

// Puts the month list and the year box back on the selected date where they left it: after a
// pick or a typed year that did not become the date.
void Calendar::showNavigationDate()
{
    if (m_state.Month < 1)
        return;
    const bool wasUpdating = m_state.UpdatingNavigation;
    m_state.UpdatingNavigation = true;
    if (cbxMonth->currentIndex() != m_state.Month - 1)
        cbxMonth->setCurrentIndex(m_state.Month - 1);
    if (YearBoxNumber(txtYear->text()).value() != m_state.Year)
        txtYear->setText(QString::number(m_state.Year));
    m_state.UpdatingNavigation = wasUpdating;
}

// ---- Layout ---------------------------------------------------------------------------------

NavigationPlacement Calendar::navigationPlacement() const
{
    NavigationPlacement nav;
    nav.btnPrev = btnPrev->geometry();
    nav.cbxMonth = cbxMonth->geometry();
    nav.txtYear = txtYear->geometry();
    nav.btnNext = btnNext->geometry();
    nav.cbxMonthVisible = !cbxMonth->isHidden();
    nav.txtYearVisible = !txtYear->isHidden();
    return nav;
}

void Calendar::place(const NavigationPlacement &nav)
{
    btnPrev->setGeometry(nav.btnPrev);
    cbxMonth->setGeometry(nav.cbxMonth);
    txtYear->setGeometry(nav.txtYear);
    btnNext->setGeometry(nav.btnNext);
    cbxMonth->setVisible(nav.cbxMonthVisible);
    txtYear->setVisible(nav.txtYearVisible);
}

void Calendar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_screen.resize(size());
    UserControl_Resize();
    try {
        Refresh();
    } catch (...) {
    }
}

void Calendar::UserControl_Resize()
{
    try {
        NavigationPlacement nav = navigationPlacement();
        m_layout.Resize(width(), height(), nav);
        place(nav);
    } catch (...) {
    }
}

void Calendar::HitTest(int X, int Y, CalendarArea &Area, QDate &HitDate) const
{
    m_layout.HitTest(X, Y, Area, HitDate);
}

// ---- Date properties ------------------------------------------------------------------------

int Calendar::Day() const
{
    return m_state.Day;
}

void Calendar::setDay(int nNewVal)
{
    const std::int32_t last = DaysInMonth(m_state.Month, m_state.Year);
    if (nNewVal < 1 || nNewVal > last) {
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueOutOfRange,
                                           {QStringLiteral("Day"), QStringLiteral("1"), QString::number(last)});
    }
    std::int32_t d = nNewVal;
    SetSelectedDate(d, m_state.Month, m_state.Year);
}

int Calendar::Month() const
{
    return m_state.Month;
}

void Calendar::setMonth(int nNewVal)
{
    if (nNewVal < 1 || nNewVal > 12) {
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueOutOfRange,
                                           {QStringLiteral("Month"), QStringLiteral("1"), QStringLiteral("12")});
    }
    std::int32_t m = nNewVal;
    SetSelectedDate(m_state.Day, m, m_state.Year);
}

int Calendar::Year() const
{
    return m_state.Year;
}

void Calendar::setYear(int nNewVal)
{
    if (nNewVal < MinYear || nNewVal > MaxYear) {
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueOutOfRange,
                                           {QStringLiteral("Year"), QString::number(MinYear),
                                            QString::number(MaxYear)});
    }
    std::int32_t y = nNewVal;
    SetSelectedDate(m_state.Day, m_state.Month, y);
}

QDate Calendar::Value() const
{
    return QDate(m_state.Year, m_state.Month, m_state.Day);
}

void Calendar::setValue(const QDate &dtNew)
{
    // The control's dates are those of the years 100 to 9999; a QDate can hold others, and
    // an invalid one has no day, month or year at all.
    if (!dtNew.isValid() || dtNew.year() < MinYear || dtNew.year() > MaxYear) {
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueOutOfRange,
                                           {ValueProperty, QDate(MinYear, 1, 1).toString(Qt::ISODate),
                                            QDate(MaxYear, 12, 31).toString(Qt::ISODate)});
    }
    std::int32_t d = dtNew.day();
    std::int32_t m = dtNew.month();
    std::int32_t y = dtNew.year();
    SetSelectedDate(d, m, y);
}

// ---- The date model -------------------------------------------------------------------------

std::int32_t Calendar::DaysInMonth(std::int32_t Month, std::int32_t Year)
{
    if (Month == 2) {
        if (Year % 4 != 0)
            return 28;
        if (Year % 100 != 0)
            return 29;
        return Year % 400 == 0 ? 29 : 28;
    }
    if (Month == 4 || Month == 6 || Month == 9 || Month == 11)
        return 30;
    return 31;
}

// d, m and y may be the state's own fields: the old date is taken before d can be shortened,
// and the field Day is read for the old cell before it is overwritten.
void Calendar::SetSelectedDate(std::int32_t &d, std::int32_t &m, std::int32_t &y)
{
    const QDate requested = QDate(y, m, 1).addDays(d - 1);

    bool cancel = false;
    emit WillChangeDate(requested, cancel);
    if (cancel)
        return;

    const QDate oldDate = Value();

    if (!currentHost().canPropertyChange(ValueProperty))
        m_state.ErrorRaiser.RaiseUserError(CalendarError::ErrorValueChangeRefused, {ValueProperty});

    const std::int32_t last = DaysInMonth(m, y);
    if (d > last)
        d = last;

    if (y == m_state.Year && m == m_state.Month) {
        InvalidateRect(RECT::fromLeftTopWidthHeight(m_layout.DayCellLeft(m_state.Day),
                                                    m_layout.DayCellTop(m_state.Day),
                                                    m_state.CellWidth, m_state.CellHeight));
        InvalidateRect(RECT::fromLeftTopWidthHeight(m_layout.DayCellLeft(d), m_layout.DayCellTop(d),
                                                    m_state.CellWidth, m_state.CellHeight));
        m_state.ChangedDays = {m_state.Day, d};
        m_state.PartialRepaintPending = true;
        m_state.Day = d;
    } else {
        m_state.UpdatingNavigation = true;
        if (cbxMonth->currentIndex() != m - 1)
            cbxMonth->setCurrentIndex(m - 1);
        if (YearBoxNumber(txtYear->text()).value() != y)
            txtYear->setText(QString::number(y));
        m_state.UpdatingNavigation = false;

        // Copies first: m and y may alias the fields being written.
        const std::int32_t newDay = d, newMonth = m, newYear = y;
        m_state.Day = newDay;
        m_state.Month = newMonth;
        m_state.Year = newYear;
        InvalidateRect(m_state.DayGridRect);
    }

    m_state.FocusRect = m_layout.FocusRectForDay(m_state.Day);

    UpdateWindow();

    currentHost().propertyChanged(ValueProperty);

    emit DateChange(oldDate, Value());
}

// A date the user chose, as a change: both events, the host asked.
void Calendar::selectDateAsChange(const QDate &date)
{
    std::int32_t d = date.day();
    std::int32_t m = date.month();
    std::int32_t y = date.year();
    SetSelectedDate(d, m, y);
}

// ---- Appearance -----------------------------------------------------------------------------

std::shared_ptr<StdFont> Calendar::DayFont() const
{
    return m_state.DayFont;
}

void Calendar::setDayFont(std::shared_ptr<StdFont> fntNew)
{
    m_state.DayFont = std::move(fntNew);
    Refresh();
}

std::shared_ptr<StdFont> Calendar::DayNameFont() const
{
    return m_state.DayNameFont;
}

void Calendar::setDayNameFont(std::shared_ptr<StdFont> fntNew)
{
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

// ---- Input ----------------------------------------------------------------------------------
//
// Every path ends in SetSelectedDate. The handlers below Qt's events catch every error: the date
// stays as far as it got, and the month list and year box are put back on it.

void Calendar::mousePressEvent(QMouseEvent *event)
{
    m_pressed = event->button();
    const QPointF at = event->position();
    const int shift = CalendarKeys::shiftFromQt(event->modifiers());
    endQuietly([&] { UserControl_MouseDown(int(event->button()), shift, at.x(), at.y()); });
    event->accept();
}

void Calendar::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = m_pressed != Qt::NoButton && event->button() == m_pressed
                       && rect().contains(event->position().toPoint());
    m_pressed = Qt::NoButton;
    if (click)
        endQuietly([this] { UserControl_Click(); });
    event->accept();
}

// The second press of a double click selects nothing again; its release makes no click.
void Calendar::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_pressed = Qt::NoButton;
    endQuietly([this] { UserControl_DblClick(); });
    event->accept();
}

// Any button selects; the modifiers do not matter.
void Calendar::UserControl_MouseDown(int, int, double X, double Y)
{
    const QDate remembered = Value();
    CalendarArea area = AreaNone;
    QDate hit;
    HitTest(std::int32_t(std::nearbyint(X)), std::int32_t(std::nearbyint(Y)), area, hit);
    // A grey day of the neighbouring month moves the calendar there, but not out of its years.
    if (area == AreaDays && !m_state.Locked && hit != remembered && inYearRange(hit))
        selectDateAsChange(hit);
    if (!ctlFocus->hasFocus())
        ctlFocus->setFocus(Qt::MouseFocusReason);
}

void Calendar::UserControl_Click()
{
    emit Click();
}

void Calendar::UserControl_DblClick()
{
    emit DblClick();
}

void Calendar::ctlFocus_KeyDown(int KeyCode, int Shift)
{
    if (m_state.Locked)
        return;
    // None also for a step that would leave the years 100 to 9999: such a key does nothing.
    if (const std::optional<QDate> date = CalendarKeys::dateAfterKey(Value(), KeyCode, Shift))
        selectDateAsChange(*date);
}

void Calendar::cbxMonth_Click()
{
    if (m_state.UpdatingNavigation)
        return;
    if (m_state.Locked) {
        m_state.UpdatingNavigation = true;
        cbxMonth->setCurrentIndex(m_state.Month - 1);
        m_state.UpdatingNavigation = false;
    }
    std::int32_t m = cbxMonth->currentIndex() + 1;
    SetSelectedDate(m_state.Day, m, m_state.Year);
    emit Click();
}

void Calendar::txtYear_KeyPress(int &KeyAscii)
{
    if (m_state.UpdatingNavigation || KeyAscii != KeyEnter)
        return;
    // Taken here: Enter neither beeps nor presses a default button of the window.
    KeyAscii = 0;
    setYearFromBox(YearBoxNumber(txtYear->text()).rounded());
}

void Calendar::txtYear_Click()
{
    emit Click();
}

void Calendar::txtYear_GotFocus(Qt::FocusReason reason)
{
    // So that typing replaces the year. A click into the box places the cursor after the focus
    // has come, so the whole text is taken once the click is through.
    txtYear->selectAll();
    if (reason == Qt::MouseFocusReason)
        QTimer::singleShot(0, txtYear, [box = txtYear] { box->selectAll(); });
}

void Calendar::txtYear_LostFocus()
{
    const YearBoxNumber number(txtYear->text());
    // A year confirmed with Enter before leaving the box is not set a second time.
    if (number.value() != m_state.Year)
        setYearFromBox(number.rounded());
}

// A year outside 100 to 9999 (an empty box reads 0) changes nothing: the box shows the year again.
void Calendar::setYearFromBox(int year)
{
    if (!inYearRange(year)) {
        showNavigationDate();
        return;
    }
    std::int32_t y = year;
    SetSelectedDate(m_state.Day, m_state.Month, y);
}

void Calendar::btnNext_Click()
{
    stepMonth(1);
}

void Calendar::btnPrev_Click()
{
    stepMonth(-1);
}

// A month on or back, keeping the day or taking the target month's last day. A step out of the
// years 100 to 9999 does nothing.
void Calendar::stepMonth(int months)
{
    const QDate date = Value().addMonths(months);
    if (!inYearRange(date))
        return;
    selectDateAsChange(date);
    ctlFocus->setFocus(Qt::OtherFocusReason);
    emit Click();
}

// A locked month list takes no pick: the mouse, the wheel and the keys that would choose a month
// stay away from it, while Tab still leaves it.
bool Calendar::lockedListInput(QEvent *event) const
{
    if (!m_state.Locked)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
        return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    default:
        return false;
    }
}

// ---- Device context -------------------------------------------------------------------------
//
// The control paints into its screen image (m_screen); Qt's paint event only copies from it.
// InvalidateRect collects what must be drawn again, UpdateWindow draws it at once.

void Calendar::InvalidateRect(const RECT &area)
{
    m_invalid += area.toQRect();
}

void Calendar::UpdateWindow()
{
    if (!m_invalid.isEmpty())
        paintInvalidArea();
}

void Calendar::Refresh()
{
    InvalidateRect(RECT::fromLeftTopWidthHeight(0, 0, width(), height()));
    UpdateWindow();
}

// A partial repaint draws the two changed cells only. When more than those is waiting (the
// control was resized or shown before the cells had a size), the whole control is drawn.
void Calendar::paintInvalidArea()
{
    if (m_state.PartialRepaintPending) {
        QRegion outside = m_invalid;
        for (std::int32_t day : m_state.ChangedDays) {
            outside -= QRect(m_layout.DayCellLeft(day), m_layout.DayCellTop(day), m_state.CellWidth,
                             m_state.CellHeight);
        }
        if (!outside.isEmpty())
            m_state.PartialRepaintPending = false;
    }
    m_invalid = QRegion();
    UserControl_Paint();
}

void Calendar::paintEvent(QPaintEvent *event)
{
    try {
        // A move to a screen of another density needs a new image, drawn in full.
        const QImage &image = m_screen.image();
        if (m_screen.size() != size()
            || (!image.isNull() && !qFuzzyCompare(m_screen.devicePixelRatio(), image.devicePixelRatio()))) {
            m_screen.resize(size());
            Refresh();
        }
        QPainter painter(this);
        for (const QRect &exposed : event->region())
            m_screen.paint(painter, exposed);
    } catch (...) {
    }
}

bool Calendar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ctlFocus) {
        if (event->type() == QEvent::FocusIn) {
            endQuietly([this] { ctlFocus_GotFocus(); });
        } else if (event->type() == QEvent::FocusOut) {
            endQuietly([this] { ctlFocus_LostFocus(); });
        } else if (event->type() == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            endQuietly([&] {
                ctlFocus_KeyDown(CalendarKeys::keyCodeFromQt(key->key()), CalendarKeys::shiftFromQt(key->modifiers()));
            });
            // The focus sink gets the key as well, to no visible effect.
        }
    } else if (watched == txtYear) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                int keyAscii = KeyEnter;
                endQuietly([&] { txtYear_KeyPress(keyAscii); });
                showNavigationDate();
                if (keyAscii == 0)
                    return true;
            }
            break;
        }
        case QEvent::FocusIn:
            endQuietly([&] { txtYear_GotFocus(static_cast<QFocusEvent *>(event)->reason()); });
            break;
        case QEvent::FocusOut: {
            // A menu or another window taking over leaves the typing where it is.
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason) {
                endQuietly([this] { txtYear_LostFocus(); });
                showNavigationDate();
            }
            break;
        }
        case QEvent::MouseButtonRelease: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton && txtYear->rect().contains(mouse->position().toPoint()))
                endQuietly([this] { txtYear_Click(); });
            break;
        }
        default:
            break;
        }
    } else if (watched == cbxMonth) {
        if (lockedListInput(event))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The frame is drawn by inverting: the call on gaining the focus shows it, the one on losing it
// takes it away again.
void Calendar::ctlFocus_GotFocus()
{
    m_screen.DrawFocusRect(m_state.FocusRect);
}

void Calendar::ctlFocus_LostFocus()
{
    m_screen.DrawFocusRect(m_state.FocusRect);
}

bool Calendar::dayGridHasFocus() const
{
    return ctlFocus->hasFocus();
}

// ---- Painting -------------------------------------------------------------------------------

void Calendar::UserControl_Paint()
{
    // The day font's own boldness is kept as its weight, so a weight such as 600 comes back as it was.
    std::shared_ptr<StdFont> dayFont = m_state.DayFont;
    const short savedWeight = dayFont ? dayFont->Weight() : StdFont::WeightNormal;
    const bool savedItalic = dayFont && dayFont->Italic();
    // Drawing ends quietly at the first failing step; the surface goes with this scope.
    try {
        if (!dayFont)
            return;

        OffScreenDC surface;
        surface.Initialize(&m_screen, width(), height());
        surface.setTextColor(OleTranslateColor(m_state.DayNameColor));

        if (m_state.PartialRepaintPending) {
            PaintChangedDays(surface);
            return;
        }

        const RECT &nav = m_state.NavigationRect;
        const RECT &grid = m_state.DayGridRect;
        surface.FillRect(0, 0, width(), height(), OleTranslateColor(currentHost().ambientBackColor(*this)),
                         QString(), OffScreenDC::AlignCentreMiddle);
        surface.FillRect(0, 0, nav.Right + 1, grid.Top + 6 * m_state.CellHeight + 1, Black, QString(),
                         OffScreenDC::AlignCentreMiddle);

        if (m_state.ShowIterrationButtons) {
            const int left = nav.Left + btnPrev->width();
            surface.Draw3DRect(left, nav.Top, btnNext->x() - left, nav.Bottom - nav.Top, QString(),
                               OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
        } else {
            surface.Draw3DRect(nav.Left, nav.Top, nav.Right - nav.Left, nav.Bottom - nav.Top, QString(),
                               OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
        }

        if (m_state.MonthReadOnly) {
            surface.setFont(StdFont::fromQFont(cbxMonth->font()));
            surface.Draw3DRect(cbxMonth->x(), cbxMonth->y(), cbxMonth->width() - 1, cbxMonth->height(),
                               cbxMonth->currentText(), OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceSunken);
        }
        if (m_state.YearReadOnly) {
            surface.setFont(StdFont::fromQFont(txtYear->font()));
            surface.Draw3DRect(txtYear->x(), txtYear->y(), txtYear->width(), txtYear->height(), txtYear->text(),
                               OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceSunken);
        }

        PaintDayNames(surface);

        surface.setTextColor(Grey);
        std::int32_t FirstShownDay = 0;
        std::int32_t LastLeadingDay = 0;
        m_layout.GridStart(m_state.Month, m_state.Year, FirstShownDay, LastLeadingDay);
        surface.setFont(dayFont);

        enum class Run { Leading, Shown, Trailing };
        Run run = Run::Leading;
        std::int32_t n = FirstShownDay;
        std::int32_t limit = LastLeadingDay;
        for (int row = 0; row < 6; ++row) {
            for (int column = 0; column < 7; ++column) {
                if (n > limit) {
                    if (run == Run::Leading) {
                        run = Run::Shown;
                        surface.setTextColor(OleTranslateColor(m_state.DayColor));
                        n = 1;
                        limit = DaysInMonth(m_state.Month, m_state.Year);
                    } else if (run == Run::Shown) {
                        run = Run::Trailing;
                        surface.setTextColor(Grey);
                        n = 1;
                        limit = 100;
                        if (dayFont->Weight() != savedWeight || dayFont->Italic() != savedItalic) {
                            dayFont->setWeight(savedWeight);
                            dayFont->setItalic(savedItalic);
                            surface.setFont(dayFont);
                        }
                    }
                }
                if (run == Run::Shown)
                    applyDayStyle(surface, n, savedWeight, savedItalic);
                const int look = run == Run::Shown && n == m_state.Day ? OffScreenDC::AppearanceSelected
                                                                        : OffScreenDC::AppearanceRaised;
                surface.Draw3DRect(grid.Left + column * m_state.CellWidth, grid.Top + row * m_state.CellHeight,
                                   m_state.CellWidth, m_state.CellHeight, QString::number(n),
                                   OffScreenDC::AlignCentreMiddle, look);
                ++n;
            }
        }

        surface.BlastToScreen(0, 0, -1, -1);
        if (dayGridHasFocus())
            m_screen.DrawFocusRect(m_state.FocusRect);
    } catch (...) {
    }
    if (dayFont) {
        dayFont->setWeight(savedWeight);
        dayFont->setItalic(savedItalic);
    }
}

// Per-day bold and italic: 0 follows the day font, -1 on, 1 off. The font is selected again only
// when the day's style differs from the font object's present one.
void Calendar::applyDayStyle(OffScreenDC &surface, std::int32_t day, short savedWeight, bool savedItalic)
{
    if (day < 1 || day > 31)
        return;
    StdFont &font = *m_state.DayFont;
    bool changed = false;

    const std::int32_t bold = m_state.DayBoldOverrides[day];
    if (bold == 0) {
        if (font.Weight() != savedWeight) {
            font.setWeight(savedWeight);
            changed = true;
        }
    } else if (font.Bold() != (bold == -1)) {
        font.setBold(bold == -1);
        changed = true;
    }

    const std::int32_t italic = m_state.DayItalicOverrides[day];
    const bool wantItalic = italic == 0 ? savedItalic : italic == -1;
    if (font.Italic() != wantItalic) {
        font.setItalic(wantItalic);
        changed = true;
    }

    if (changed)
        surface.setFont(m_state.DayFont);
}

void Calendar::PaintDayNames(OffScreenDC &surface)
{
    const std::shared_ptr<StdFont> previous = surface.Font();
    surface.setFont(m_state.DayNameFont);

    const RECT &band = m_state.DayNameRect;
    surface.FillRect(band.Left, band.Top, band.Right - band.Left, band.Bottom - band.Top, Black, QString(),
                     OffScreenDC::AlignCentreMiddle);
    const int top = band.Top + 1;
    const int height = band.Bottom - band.Top - 2;

    // Weekdays 1 Sunday .. 7 Saturday; Qt counts Monday 1 .. Sunday 7.
    int index = m_state.StartOfWeek;
    if (index < 1 || index > 7)
        index = QLocale().firstDayOfWeek() % 7 + 1;
    for (int column = 0; column < 7; ++column) {
        surface.Draw3DRect(band.Left + column * m_state.CellWidth, top, m_state.CellWidth, height,
                           m_state.DayNames[index], OffScreenDC::AlignCentreMiddle, OffScreenDC::AppearanceRaised);
        index = index == 7 ? 1 : index + 1;
    }

    surface.setFont(previous);
}

void Calendar::PaintChangedDays(OffScreenDC &surface)
{
    StdFont &font = *m_state.DayFont;
    const short savedWeight = font.Weight();
    const bool savedItalic = font.Italic();
    surface.setFont(m_state.DayFont);
    surface.setTextColor(OleTranslateColor(m_state.DayColor));

    for (int i = 0; i < 2; ++i) {
        const std::int32_t d = m_state.ChangedDays[i];
        applyDayStyle(surface, d, savedWeight, savedItalic);
        const std::int32_t left = m_layout.DayCellLeft(d);
        const std::int32_t top = m_layout.DayCellTop(d);
        surface.Draw3DRect(left, top, m_state.CellWidth, m_state.CellHeight, QString::number(d),
                           OffScreenDC::AlignCentreMiddle,
                           i == 0 ? OffScreenDC::AppearanceRaised : OffScreenDC::AppearanceSelected);
        surface.BlastToScreen(left, top, m_state.CellWidth, m_state.CellHeight);
    }
    if (dayGridHasFocus())
        m_screen.DrawFocusRect(m_state.FocusRect);

    font.setWeight(savedWeight);
    font.setItalic(savedItalic);
    m_state.PartialRepaintPending = false;
}

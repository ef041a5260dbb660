#include "calendar.h"

#include "arrowpictures.h"
#include "calendarerror.h"
#include "calendarhost.h"
#include "leadingnumber.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <QToolButton>

namespace {

const QString ValueProperty = QStringLiteral("Value");

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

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

    UserControl_Initialize();
}

Calendar::~Calendar() = default;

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
        const QDate today = QDate::currentDate();
        m_state.Day = today.day();
        m_state.Month = today.month();
        m_state.Year = today.year();

        m_state.UpdatingNavigation = true;
        cbxMonth->setCurrentIndex(m_state.Month - 1);
        txtYear->setText(QString::number(m_state.Year));
        m_state.UpdatingNavigation = false;

        m_state.DayColor = 0;
        m_state.DayNameColor = 0;
        m_state.DayNameFormat = 1;
        BuildDayNames();

        m_state.ShowIterrationButtons = true;
        m_state.MonthReadOnly = false;
        m_state.YearReadOnly = false;
        m_state.Locked = false;
    } catch (...) {
        m_state.UpdatingNavigation = false;
    }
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
    UserControl_Resize();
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
        if (LeadingNumber::read(txtYear->text()) != y)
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

// ---- Device context -------------------------------------------------------------------------

void Calendar::InvalidateRect(const RECT &area)
{
    m_invalid += area.toQRect();
}

void Calendar::UpdateWindow()
{
    if (!m_invalid.isEmpty())
        UserControl_Paint();
}

void Calendar::UserControl_Paint()
{
    m_invalid = QRegion();
    m_state.PartialRepaintPending = false;
}

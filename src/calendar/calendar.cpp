// The calendar's creation, its layout glue and its date model: the date properties and
// SetSelectedDate, through which every change of the date passes.
#include "calendar.h"

#include "arrowpictures.h"
#include "calendaraccessible.h"
#include "calendarerror.h"
#include "calendarhost.h"
#include "calendarinternals.h"
#include "yearboxnumber.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QResizeEvent>
#include <QToolButton>

using namespace CalendarInternals;

namespace {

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

    // What a screen reader calls them; the calendar itself reads as a table of days.
    btnPrev->setAccessibleName(tr("Previous month"));
    btnNext->setAccessibleName(tr("Next month"));
    txtYear->setAccessibleName(tr("Year"));
    cbxMonth->setAccessibleName(tr("Month"));
    // Through AT-SPI, Qt names a combo box by its current text and leaves its name to a label
    // that has it as buddy: the calendar shows none, so an unseen one names the month list.
    auto *monthLabel = new QLabel(tr("Month"), this);
    monthLabel->setObjectName(QStringLiteral("lblMonth"));
    monthLabel->setBuddy(cbxMonth);
    monthLabel->hide();
    static const bool accessible = [] {
        QAccessible::installFactory(&CalendarAccessible::factory);
        return true;
    }();
    Q_UNUSED(accessible);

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
    // A calendar made in code (a form compiled from a .ui file, say) is a usable new instance
    // from the start; a host that keeps stored settings reads them over these afterwards.
    UserControl_InitProperties();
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
    if (m_ambientFonts) {
        takeAmbientFonts();
        if (m_state.CellWidth > 0)
            Refresh();
    }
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

    const bool sameMonth = y == m_state.Year && m == m_state.Month;
    if (sameMonth) {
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
    // A year typed but not confirmed gives way to the date set, also inside the shown month;
    // only a click on a day leaves it, for the year box's focus-out to take.
    if (!m_keepTypedYear)
        showNavigationDate();

    m_state.FocusRect = m_layout.FocusRectForDay(m_state.Day);

    UpdateWindow();
    announceDate(!sameMonth);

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

#include "calendar.h"

#include "arrowpictures.h"
#include "calendarerror.h"
#include "calendarhost.h"
#include "leadingnumber.h"
#include "offscreendc.h"
#include "olecolor.h"
#include "stdfont.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QLocale>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QToolButton>

namespace {

const QString ValueProperty = QStringLiteral("Value");

constexpr int MinYear = 100;
constexpr int MaxYear = 9999;

constexpr quint32 Black = 0x000000u;
constexpr quint32 Grey = 0x808080u;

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

    ctlFocus->installEventFilter(this);
    // Everything the control shows comes from its screen image.
    setAttribute(Qt::WA_OpaquePaintEvent);

    UserControl_Initialize();
}

Calendar::~Calendar()
{
    // The focus sink outlives this part of the calendar while the widget is taken apart.
    ctlFocus->removeEventFilter(this);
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
        const QDate today = QDate::currentDate();
        m_state.Day = today.day();
        m_state.Month = today.month();
        m_state.Year = today.year();

        m_state.UpdatingNavigation = true;
        cbxMonth->setCurrentIndex(m_state.Month - 1);
        txtYear->setText(QString::number(m_state.Year));
        m_state.UpdatingNavigation = false;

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
        try {
            if (event->type() == QEvent::FocusIn)
                ctlFocus_GotFocus();
            else if (event->type() == QEvent::FocusOut)
                ctlFocus_LostFocus();
        } catch (...) {
        }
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

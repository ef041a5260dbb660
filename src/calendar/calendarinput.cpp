// Input: mouse, keys of the day grid, the month list, the year box and the month buttons, and
// the focus frame that shows where the keys go.
#include "calendar.h"

#include "calendarhost.h"
#include "calendarinternals.h"
#include "calendarkeys.h"
#include "yearboxnumber.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolButton>

#include <cmath>

using namespace CalendarInternals;

namespace {

constexpr int KeyEnter = 13;

} // namespace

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
    if (area == AreaDays && !m_state.Locked && hit != remembered && inYearRange(hit)) {
        const QScopedValueRollback<bool> keepTypedYear(m_keepTypedYear, true);
        selectDateAsChange(hit);
    }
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

// A year outside 100 to 9999 (an empty box reads 0) changes nothing: the box shows the year again,
// taken whole for the next try, and a beep says the year was refused.
void Calendar::setYearFromBox(int year)
{
    if (!inYearRange(year)) {
        showNavigationDate();
        if (txtYear->hasFocus())
            txtYear->selectAll();
        currentHost().inputRefused(*this);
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
    case QEvent::KeyRelease:
        // Tab leaves the list; Esc and Enter go on to the window (a dialog closes by them).
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Escape:
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return false;
        default:
            return true;
        }
    default:
        return false;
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
    m_gridFocus = true;
    m_screen.DrawFocusRect(m_state.FocusRect);
    announceGridFocus();
}

void Calendar::ctlFocus_LostFocus()
{
    m_screen.DrawFocusRect(m_state.FocusRect);
    m_gridFocus = false;
}

// Qt names the new focus widget before the old one's focus-out runs; a paint started there (a
// year typed and taken on leaving the box) must not draw the frame that the focus-in inverts.
bool Calendar::dayGridHasFocus() const
{
    return m_gridFocus;
}

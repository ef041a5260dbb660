/*
 * Turns a key press in the day grid into the date it selects. keyCodeFromQt and shiftFromQt put
 * Qt's key and modifiers into the calendar's own codes, and dateAfterKey steps from the selected
 * date by them. Nothing is stored here, so the caller applies the result or drops it.
 */
#include "calendarkeys.h"

namespace CalendarKeys {

std::optional<QDate> dateAfterKey(const QDate &selected, int keyCode, int shift)
{
    if (!selected.isValid())
        return std::nullopt;
    const bool shiftHeld = shift & ShiftMask;
    const bool ctrlHeld = shift & CtrlMask;

    QDate result;
    switch (keyCode) {
    case KeyLeft:
    case KeyRight: {
        const int step = keyCode == KeyLeft ? -1 : 1;
        if (shiftHeld)
            result = selected.addMonths(step);
        else if (ctrlHeld)
            result = selected.addYears(step);
        else
            result = selected.addDays(step);
        break;
    }
    case KeyUp:
        result = selected.addDays(-7);
        break;
    case KeyDown:
        result = selected.addDays(7);
        break;
    case KeyHome:
        result = ctrlHeld ? QDate(selected.year(), 1, 1) : QDate(selected.year(), selected.month(), 1);
        break;
    case KeyEnd:
        result = ctrlHeld ? QDate(selected.year(), 12, 31)
                          : QDate(selected.year(), selected.month(), selected.daysInMonth());
        break;
    default:
        return std::nullopt;
    }
    // The range is checked after the step, so Right on 31 December 9999 and Up on 3 January 100
    // give nothing instead of stopping at the edge.
    if (!result.isValid() || result.year() < 100 || result.year() > 9999)
        return std::nullopt;
    return result;
}

int keyCodeFromQt(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_End: return KeyEnd;
    case Qt::Key_Home: return KeyHome;
    case Qt::Key_Left: return KeyLeft;
    case Qt::Key_Up: return KeyUp;
    case Qt::Key_Right: return KeyRight;
    case Qt::Key_Down: return KeyDown;
    // 0 equals none of the key codes, so dateAfterKey takes its default branch and selects
    // nothing.
    default: return 0;
    }
}

int shiftFromQt(Qt::KeyboardModifiers modifiers)
{
    int shift = 0;
    if (modifiers & Qt::ShiftModifier)
        shift |= ShiftMask;
    if (modifiers & Qt::ControlModifier)
        shift |= CtrlMask;
    if (modifiers & Qt::AltModifier)
        shift |= AltMask;
    return shift;
}

} // namespace CalendarKeys

#pragma once

#include <QDate>
#include <Qt>

#include <optional>

// The day grid's keys: which date a key press selects. Plain date arithmetic, no widgets.
namespace CalendarKeys {

// Key codes as the calendar's key handler receives them.
constexpr int KeyEnd = 35;
constexpr int KeyHome = 36;
constexpr int KeyLeft = 37;
constexpr int KeyUp = 38;
constexpr int KeyRight = 39;
constexpr int KeyDown = 40;

// Modifier bits.
constexpr int ShiftMask = 1;
constexpr int CtrlMask = 2;
constexpr int AltMask = 4;

// The date that keyCode with the modifier bits in shift selects, starting from selected:
//   Left/Right   Shift (with or without Ctrl): a month back/on; Ctrl alone: a year; else a day
//   Up/Down      seven days back/on, whatever the modifiers
//   Home         Ctrl: 1 January of the year; else the 1st of the month
//   End          Ctrl: 31 December of the year; else the month's last day
// Alt is ignored. A month or year step keeps the day number, or takes the target month's last
// day when it is shorter. None for any other key, for an invalid date, and for a step that would
// leave the years 100 to 9999.
std::optional<QDate> dateAfterKey(const QDate &selected, int keyCode, int shift);

// Qt's key and modifiers in the calendar's terms: 0 for a key the calendar does not know.
int keyCodeFromQt(int qtKey);
int shiftFromQt(Qt::KeyboardModifiers modifiers);

} // namespace CalendarKeys

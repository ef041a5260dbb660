#pragma once

#include "rect.h"
#include "resloader.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>

class StdFont;

// Everything one calendar holds. The arrays keep the control's own 1-based numbering (slot 0
// unused), so a day number or weekday number indexes them directly.
struct CalendarState
{
    std::int32_t Day = 0;
    std::int32_t Year = 0;
    std::int32_t Month = 0;
    std::int32_t StartOfWeek = 0;   // 0 the locale's first day, 1 Sunday .. 7 Saturday
    std::int32_t DayNameFormat = 0; // 0 first letter, 1 abbreviated, 2 full name
    std::shared_ptr<StdFont> DayNameFont;
    quint32 DayNameColor = 0; // OLE colour
    bool ShowIterrationButtons = false;
    bool MonthReadOnly = false;
    bool YearReadOnly = false;
    bool Locked = false;
    std::array<QString, 13> MonthNames; // 1 January .. 12 December
    std::array<QString, 8> DayNames;    // 1 Sunday .. 7 Saturday
    std::shared_ptr<StdFont> DayFont;
    quint32 DayColor = 0; // OLE colour
    std::array<std::int32_t, 32> DayBoldOverrides{};   // 0 follow DayFont, -1 on, 1 off
    std::array<std::int32_t, 32> DayItalicOverrides{}; // the same for italic
    std::int32_t CellWidth = 0;
    std::int32_t CellHeight = 0;
    RECT NavigationRect;
    RECT DayNameRect;
    RECT DayGridRect;
    RECT FocusRect;
    ResLoader ErrorRaiser;
    bool UpdatingNavigation = false;
    std::array<std::int32_t, 2> ChangedDays{}; // 0 the day left, 1 the day selected
    bool PartialRepaintPending = false;
};

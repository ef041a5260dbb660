#pragma once

#include <cstdint>

// What HitTest finds under a point.
enum CalendarArea : std::int32_t {
    AreaNavigation = 0, // the row with the month list, year box and month buttons
    AreaDayNames = 1,   // the day-name header
    AreaDays = 2,       // the day grid; HitTest also gives the cell's date
    AreaNone = 3,       // right of the grid, above or below the bands
};

#pragma once

#include <QRect>

#include <cstdint>

// A rectangle as the calendar keeps its bands and its focus frame: Left, Top, Right, Bottom,
// right and bottom exclusive where it is used as an area.
struct RECT
{
    std::int32_t Left = 0;
    std::int32_t Top = 0;
    std::int32_t Right = 0;
    std::int32_t Bottom = 0;

    QRect toQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static RECT fromLeftTopWidthHeight(int left, int top, int width, int height)
    {
        return RECT{left, top, left + width, top + height};
    }

    friend bool operator==(const RECT &, const RECT &) = default;
};

#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Form measures are in twips; 15 twips make one device-independent pixel.
constexpr int twips(int value)
{
    return (value * 2 + 15) / 30; // to the nearest pixel
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

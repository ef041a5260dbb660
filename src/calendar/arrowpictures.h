#pragma once

#include <QList>
#include <QPixmap>

// The month buttons' arrows, drawn in code: black on pure red, the red made transparent.
// Each comes at 1x and, doubled pixel for pixel, at 2x for high-density screens.
class ArrowPictures
{
public:
    static QList<QPixmap> next();     // 13 x 12, pointing right
    static QList<QPixmap> previous(); // 12 x 12, pointing left
};

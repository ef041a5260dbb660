#pragma once

#include <QRect>

// Where the calendar's four navigation children stand. The layout reads their current sizes
// from here and writes their new places and visibility back.
struct NavigationPlacement
{
    QRect btnPrev;
    QRect cbxMonth;
    QRect txtYear;
    QRect btnNext;
    bool cbxMonthVisible = true;
    bool txtYearVisible = true;

    // The sizes the children are designed with.
    static NavigationPlacement designSizes()
    {
        NavigationPlacement nav;
        nav.btnPrev = QRect(0, 0, 17, 17);
        nav.cbxMonth = QRect(0, 0, 100, 21);
        nav.txtYear = QRect(0, 0, 33, 21);
        nav.btnNext = QRect(0, 0, 17, 17);
        return nav;
    }
};

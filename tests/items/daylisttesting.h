#pragma once

#include "daylistview.h"

#include <QStringList>

// The rows of a day list as "kind|time|message", for comparing whole lists in one go.
inline QStringList contents(const DayListView &list)
{
    QStringList rows;
    for (int row = 1; row <= list.rowCount(); ++row)
        rows << QString::number(list.rowKind(row)) + '|' + list.rowTime(row) + '|' + list.rowMessage(row);
    return rows;
}

inline void selectRow(DayListView &list, int row)
{
    list.setCurrentIndex(list.model()->index(row - 1, 0));
}

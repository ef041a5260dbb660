/*
 * Holds one day's rows, replaced whole by each loadDay, and hands out their texts by row number.
 */
#include "todayitems.h"

#include "dayfiles.h"

TodayItems::TodayItems(QString dataDirectory)
    : m_dataDirectory(std::move(dataDirectory))
{
}

void TodayItems::loadDay(const QDate &date)
{
    m_rows = readDayRows(m_dataDirectory, DayFiles(date));
    sortRowsByTime(m_rows);
}

int TodayItems::rowCount() const
{
    return int(m_rows.size());
}

QString TodayItems::rowTime(int row) const
{
    const DayRow *found = rowAt(row);
    return found ? found->time : QString();
}

QString TodayItems::rowMessage(int row) const
{
    const DayRow *found = rowAt(row);
    return found ? found->message : QString();
}

const DayRow *TodayItems::rowAt(int row) const
{
    // Rows count from 1: of 3 rows, row 3 is m_rows[2], while 0 and 4 give null and so an empty
    // text.
    if (row < 1 || row > rowCount())
        return nullptr;
    return &m_rows[size_t(row - 1)];
}

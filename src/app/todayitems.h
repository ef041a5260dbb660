#pragma once

#include "dayrow.h"
#include "reminderdaylist.h"

#include <QString>

#include <vector>

// The items of the day the scheduler watches, read from their four files and sorted as the day
// list reads and sorts them, whatever date the calendar shows.
class TodayItems : public ReminderDayList
{
public:
    explicit TodayItems(QString dataDirectory);

    void loadDay(const QDate &date) override;
    int rowCount() const override;
    QString rowTime(int row) const override;
    QString rowMessage(int row) const override;

private:
    const DayRow *rowAt(int row) const;

    QString m_dataDirectory;
    std::vector<DayRow> m_rows;
};

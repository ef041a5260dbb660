#pragma once

#include <QString>

// What the scheduler reads of the day list. Rows are counted from 1 and are in ascending
// order of time.
class ReminderDayList
{
public:
    virtual ~ReminderDayList() = default;

    virtual int rowCount() const = 0;
    // The row's own text, as stored ("hh:mm").
    virtual QString rowTime(int row) const = 0;
    // The row's "Message" column.
    virtual QString rowMessage(int row) const = 0;
};

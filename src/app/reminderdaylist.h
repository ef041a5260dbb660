#pragma once

#include <QDate>
#include <QString>

// The items the scheduler walks: those of one date, loaded when it asks. Rows are counted from 1
// and are in ascending order of time; they stay as loaded until the next load.
class ReminderDayList
{
public:
    virtual ~ReminderDayList() = default;

    // Holds the date's items from now on.
    virtual void loadDay(const QDate &date) = 0;

    virtual int rowCount() const = 0;
    // The row's own text, as stored ("hh:mm").
    virtual QString rowTime(int row) const = 0;
    // The row's "Message" column.
    virtual QString rowMessage(int row) const = 0;
};

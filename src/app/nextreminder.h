#pragma once

#include <QString>

// The scheduler's cursor on the day list: the row of the next item to announce.
struct NextReminder
{
    // Row number, counted from 1; 0 means nothing is pending today.
    qint32 Index = 0;
    // Copies of the chosen row's texts, so that a tick compares without reading the list.
    QString DueTime;
    QString DueMessage;
    // Set when the tick has moved the calendar to a new day; cleared when a search takes a row.
    bool DayRolledOver = false;
};

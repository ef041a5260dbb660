#pragma once

#include "dayfiles.h"

#include <QDate>
#include <QString>

class DayListView;
class NoticeBox;

// The selected day as the item dialogs and commands see it: the calendar's date, its list and
// its four files. Valid while the date stays selected, which a modal dialog guarantees.
struct ItemDay
{
    DayListView *list = nullptr;
    QDate date;
    DayFiles files;
    QString dataDirectory;
    NoticeBox *notices = nullptr; // null: the standard message boxes
};

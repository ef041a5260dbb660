#pragma once

#include "item.h"

#include <QByteArray>
#include <QString>

#include <optional>

class RepeatingItem;

// One item as sync sees it: the file that holds it, which gives its kind and its date or day
// key, and its record. Two identical records of one file are two SyncItems that compare equal.
//
// A repeating item is its store file (Repeating/<file>.ics), its calendar's digest in place of
// the time, and its message; the digest stands for the whole calendar, so that the state keeps
// no copy of it, and calendar holds the text itself where it was read in this run.
struct SyncItem
{
    QString fileName; // a bare item file name, e.g. 20010305.pdt or Mondays.pdt
    Item item;
    QByteArray calendar; // a repeating item's calendar; not compared

    bool isRepeating() const;

    friend bool operator==(const SyncItem &a, const SyncItem &b)
    {
        return a.fileName == b.fileName && a.item == b.item;
    }
};

// A repeating item as sync holds it.
SyncItem repeatingSyncItem(const RepeatingItem &item);

// The kind of an item file's name as ItemFileName makes them: 20010305.pdt (a real date),
// Mondays.pdt, Day_5.pdt (1 to 31), Yly_0305.pdt (a day that some year has). No value for any
// other name, Temp.pdt among them: such files are no calendar's.
std::optional<ItemKind> itemFileKind(const QString &fileName);

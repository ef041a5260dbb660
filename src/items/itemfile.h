#pragma once

#include "item.h"
#include "itemfileresult.h"

#include <QList>
#include <QString>

// Reading and changing the item files of a data directory. A file is named by its bare name,
// one of DayFiles; the rewrites go through "Temp.pdt" in the same directory, each under the
// directory's DataFolderLock, which another writer holding it may make them wait for.
//
// The procedures show nothing to the user. Each returns whether the file now holds what was asked,
// or why it was left as it was. They change only a regular file the program may write, never a
// link in its place.

// The items of a file in file order. A missing, unreadable or damaged file gives what it can,
// possibly nothing (see ItemFileFormat for the reading rules).
QList<Item> ReadItems(const QString &dataDirectory, const QString &fileName);

// Adds one record at the end of the file, creating it when missing. Like the rewrites it goes
// through Temp.pdt, so the file holds either its old content or the new one whatever happens;
// a file longer than ItemFileFormat::MaxFileBytes is left alone.
ItemFileResult AppendItem(const QString &dataDirectory, const QString &fileName, const QString &time,
                          const QString &message);

// Items to add to one file, in order.
struct ItemFileAddition
{
    QString fileName;
    QList<Item> items;
};

// What became of one ItemFileAddition: how many of its items were added and how many the file
// held already; none added when the result says why the file was left as it was.
struct ItemFileAdded
{
    ItemFileResult result;
    qsizetype added = 0;
    qsizetype present = 0;
};

// Adds to each file, at its end and in order, those items it does not hold yet: an item is held
// when a record has its message and a time that reads as the same clock time; repeated items
// among the additions count once. All under one hold of the data folder's lock, each file read
// under it, so that an item another writer stored meanwhile is not added twice; for many files,
// much faster than AppendItem one by one. A file that would hold more than
// ItemFileFormat::MaxItemsPerFile items or MaxFileBytes bytes is left alone (EFBIG).
// One ItemFileAdded per addition, in order.
QList<ItemFileAdded> AppendNewItems(const QString &dataDirectory, const QList<ItemFileAddition> &additions);

// Rewrites the file without one record whose time and message equal these exactly: the first in
// file order. Identical records are the same item twice, and a day list row stands for one of
// them, so the file keeps as many as the list still shows.
ItemFileResult RemoveItem(const QString &dataDirectory, const QString &fileName, const QString &time,
                          const QString &message);

// Rewrites the file with one record equal to the old pair, the first in file order, replaced in
// its place by the new; identical records beside it stay, as for RemoveItem.
ItemFileResult ReplaceItem(const QString &dataDirectory, const QString &fileName, const QString &oldTime,
                           const QString &oldMessage, const QString &newTime, const QString &newMessage);

// The temporary file of the rewrites.
inline const QString TempFileName = QStringLiteral("Temp.pdt");

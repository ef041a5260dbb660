#pragma once

#include "itemfileresult.h"
#include "repeatingitem.h"

#include <QList>
#include <QString>

// The repeating items of a data folder: one .ics file per item (its VCALENDAR) in the folder
// Repeating, the layout that vdir readers take. Written by libical through QSaveFile, so a file
// is whole or not there, under the data folder's lock that the item files use. A file that is
// damaged or holds what is no item of this program is reported and left as it is.
namespace RepeatingStore {

inline const QString FolderName = QStringLiteral("Repeating");
constexpr qint64 MaxFileBytes = 1024 * 1024;

QString folder(const QString &dataDirectory);

// The item's file name: its UID where that is made of safe characters (letters, digits, . _ - @,
// not leading with a dot), else a hash of it; with .ics.
QString fileName(const QString &uid);

// A new UID for an item made here.
QString newUid();

struct Skipped
{
    QString fileName;
    QString reason;
};

struct Contents
{
    QList<RepeatingItem> items; // in file-name order
    QList<Skipped> skipped;
    QString listingError;       // the folder is there and could not be listed
};

// Reads every *.ics file of the folder; a missing folder holds nothing.
Contents load(const QString &dataDirectory);

// Writes the item's file anew, making the folder when missing. Refused, and nothing changed,
// where the lock is kept by another writer, where another file is in the way (a link, a folder)
// or where the file holds something that is not this item (damaged, or another UID).
ItemFileResult save(const QString &dataDirectory, const RepeatingItem &item);

// Deletes the item's file; a file that is not this item's is left.
ItemFileResult remove(const QString &dataDirectory, const QString &uid);

} // namespace RepeatingStore

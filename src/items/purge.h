#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// Deleting the dated item files of days before a chosen date. The choice rests on names
// alone: no file is opened.
namespace Purge {

struct Failure
{
    QString fileName;
    QString reason; // the system's words
};

struct Result
{
    QStringList deleted;    // in the order deleted
    QList<Failure> failed;  // files below the bound that are still there
    QString listingError;   // not empty when the directory could not be listed at all
};

// The dated file name of the chosen date, 19991121.pdt for 21 November 1999.
QString bound(const QDate &date);

// Whether a name sorts before the bound, character by character by character code: a lower
// character at the first difference, or a proper beginning of the bound.
bool isBelowBound(const QString &name, const QString &bound);

// The names of the ordinary *.pdt files of the directory, in character-code order: not
// hidden (a leading dot), no directories, no special files. A symbolic link is listed when it
// leads to an ordinary file; deleting it removes the link, never the file it leads to.
// The ".pdt" ending is matched exactly, as the program writes it.
QStringList listItemFiles(const QString &dataDirectory, QString *error = nullptr);

// Deletes every listed file whose name is below the bound of the date; a file that cannot be
// deleted is skipped and reported. Under the data folder's DataFolderLock, like every change of
// item files: when another writer keeps it, nothing is deleted and each such file is reported.
// The bound is kept first (recordedBound); where it cannot be, nothing is deleted.
Result purgeBefore(const QString &dataDirectory, const QDate &date);

// The highest bound purged to in this data folder, empty where none was: purging is
// housekeeping on this computer, and sync must not take the files it removed for items deleted.
QString recordedBound(const QString &dataDirectory);
inline const QString BoundFileName = QStringLiteral("Purged.txt");

// "Delete ALL Data earlier than 21 Nov 1999?"
QString question(const QDate &date);

// "All Data earlier than 21 Nov 1999 has been Deleted."
QString doneMessage(const QDate &date);

// What could not be done, one line per file, for telling the user after doneMessage; empty
// when everything went.
QString failureReport(const Result &result);

} // namespace Purge

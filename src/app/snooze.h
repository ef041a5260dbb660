#pragma once

#include "itemfileresult.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

// Puts reminders off: each comes back as a one-off item of the date and minute it is due again,
// in that date's dated item file, so that it survives a restart and shows in the day list.
// Shows nothing; the alert reports what it returns.
class Snooze
{
public:
    struct Result
    {
        ItemFileResult result;  // the first refusal, or done
        QDate date;             // the date whose file holds the records
        QString fileName;       // that file
        QString time;           // "hh:mm" of the records
        QStringList notStored;  // the messages the file refused, in the order given
    };

    // The minute the reminders put off at now come back: never before the chosen time, so a
    // moment within a minute counts as the next whole minute.
    static QDateTime comesBack(const QDateTime &now, int minutes);

    // Adds one record per message, stored as the item dialogs store one; after a refusal the
    // rest are not tried, as they go to the same file for the same reason.
    static Result store(const QString &dataDirectory, const QDateTime &now, int minutes,
                        const QStringList &messages);
};

#include "snooze.h"

#include "dayfiles.h"
#include "itemfieldrules.h"
#include "itemfile.h"

QDateTime Snooze::comesBack(const QDateTime &now, int minutes)
{
    const QDateTime later = now.addSecs(qint64(minutes) * 60);
    const QTime time = later.time();
    const QDateTime minute(later.date(), QTime(time.hour(), time.minute()));
    return minute < later ? minute.addSecs(60) : minute;
}

Snooze::Result Snooze::store(const QString &dataDirectory, const QDateTime &now, int minutes,
                             const QStringList &messages)
{
    const QDateTime back = comesBack(now, minutes);
    Result stored;
    stored.date = back.date();
    stored.fileName = DayFiles(stored.date)[Daily];
    stored.time = back.time().toString(QStringLiteral("hh:mm"));
    for (qsizetype i = 0; i < messages.size(); ++i) {
        // As the item dialogs store a message: a straight double quote (possible in a file
        // written by hand) would end the field, and the reminder would come back cut short.
        stored.result = AppendItem(dataDirectory, stored.fileName, stored.time,
                                   ItemFieldRules::filterMessageInput(messages.at(i)));
        if (!stored.result) {
            stored.notStored = messages.mid(i);
            break;
        }
    }
    return stored;
}

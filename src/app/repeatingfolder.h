#pragma once

#include "dayrow.h"
#include "repeatingreminders.h"
#include "repeatingstore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <vector>

class ReminderScheduler;

// The Repeating folder of the data folder as the running program holds it: read once the event
// loop runs (the icon never waits for it), and again only when its files differ from what was
// read, so that the data folder's watcher may ask after every change of any file.
class RepeatingFolder : public QObject
{
    Q_OBJECT

public:
    // Tells the scheduler of every read.
    RepeatingFolder(QString dataDirectory, ReminderScheduler &scheduler, QObject *parent = nullptr);

    RepeatingReminders &reminders() { return m_reminders; }
    const RepeatingReminders &reminders() const { return m_reminders; }
    bool isRead() const { return m_read; }

    // The first read, that long after the event loop has started, then itemsRead().
    void readSoon(std::chrono::milliseconds delay);
    // Reads the folder when its files differ from the last read (or it was never read); returns
    // whether it did.
    bool reload();

    // The day list's rows of the occurrences of a date.
    std::vector<DayRow> dayRows(const QDate &date) const;

signals:
    // The first read is done.
    void itemsRead();

private:
    QByteArray fingerprint() const;

    QString m_dataDirectory;
    ReminderScheduler &m_scheduler;
    RepeatingReminders m_reminders;
    QByteArray m_fingerprint;
    bool m_read = false;
};

#pragma once

#include "repeatingreminders.h"

#include <QByteArray>
#include <QObject>
#include <QString>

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

    // The first read, once the event loop has passed the events waiting now.
    void readSoon();
    // Reads the folder when its files differ from the last read (or it was never read); returns
    // whether it did.
    bool reload();

signals:
    // The items were read anew.
    void itemsRead();

private:
    QByteArray fingerprint() const;

    QString m_dataDirectory;
    ReminderScheduler &m_scheduler;
    RepeatingReminders m_reminders;
    QByteArray m_fingerprint;
    bool m_read = false;
};

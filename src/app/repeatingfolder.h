#pragma once

#include "dayrow.h"
#include "repeatingreminders.h"
#include "repeatingstore.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

class ReminderScheduler;

// The Repeating folder of the data folder as the running program holds it: read once the event
// loop runs (the icon never waits for it), and again only when its files differ from what was
// read, so that the data folder's watcher may ask after every change of any file.
//
// The first read, and the first look at every item, take place on a thread of their own: a rule
// with a COUNT is counted from its start the first time, which with many such items takes
// seconds. Later reads keep what was found of the items read as before.
class RepeatingFolder : public QObject
{
    Q_OBJECT

public:
    // Tells the scheduler of every read.
    RepeatingFolder(QString dataDirectory, ReminderScheduler &scheduler, QObject *parent = nullptr);
    // Waits for a first read under way.
    ~RepeatingFolder() override;

    RepeatingReminders &reminders() { return m_reminders; }
    const RepeatingReminders &reminders() const { return m_reminders; }
    bool isRead() const { return m_read; }

    // The first read, begun that long after the event loop has started; itemsRead() when done.
    void readSoon(std::chrono::milliseconds delay);
    // Reads the folder when its files differ from the last read (or it was never read); returns
    // whether it did. During the first read, it reads again once that is done.
    bool reload();

    // The day list's rows of the occurrences of a date.
    std::vector<DayRow> dayRows(const QDate &date) const;

signals:
    // A read that nobody waited for is done (the first, or one asked for during it): as a change
    // of the data folder.
    void itemsRead();

private:
    struct FirstRead;

    QByteArray fingerprint() const;
    void take(const std::shared_ptr<FirstRead> &read);
    void warn(const RepeatingStore::Contents &contents) const;

    QString m_dataDirectory;
    ReminderScheduler &m_scheduler;
    RepeatingReminders m_reminders;
    QByteArray m_fingerprint;
    bool m_read = false;
    std::thread m_reader;
    bool m_reading = false;
    bool m_readAgain = false;
};

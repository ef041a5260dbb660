#include "repeatingfolder.h"

#include "reminderscheduler.h"
#include "repeatingstore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTimer>

RepeatingFolder::RepeatingFolder(QString dataDirectory, ReminderScheduler &scheduler, QObject *parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory))
    , m_scheduler(scheduler)
{
    m_scheduler.setRepeating(&m_reminders);
}

void RepeatingFolder::readSoon(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, [this] {
        if (!m_read && reload())
            emit itemsRead();
    });
}

// Names, sizes and times of change: a file written anew is renamed over the old one.
QByteArray RepeatingFolder::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir folder(RepeatingStore::folder(m_dataDirectory));
    hash.addData(QByteArray(folder.exists() ? "1" : "0"));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        hash.addData(file.fileName().toUtf8());
        hash.addData(QByteArray::number(file.size()));
        hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
        hash.addData(QByteArray::number(file.metadataChangeTime().toMSecsSinceEpoch()));
    }
    return hash.result();
}

std::vector<DayRow> RepeatingFolder::dayRows(const QDate &date) const
{
    std::vector<DayRow> rows;
    for (const Occurrence &occurrence : m_reminders.occurrencesOn(date))
        rows.push_back(DayRow{Daily, occurrence.start.toString(QStringLiteral("HH:mm")), occurrence.message,
                              occurrence.uid, occurrence.recurrenceId});
    return rows;
}

bool RepeatingFolder::reload()
{
    const QByteArray now = fingerprint();
    if (m_read && now == m_fingerprint)
        return false;
    m_fingerprint = now;
    m_read = true;
    const RepeatingStore::Contents contents = RepeatingStore::load(m_dataDirectory);
    for (const RepeatingStore::Skipped &skipped : contents.skipped)
        qWarning("Repeating item %s skipped: %s", qPrintable(skipped.fileName), qPrintable(skipped.reason));
    if (!contents.listingError.isEmpty())
        qWarning("Repeating items not read: %s", qPrintable(contents.listingError));
    m_reminders.update(contents.items);
    m_scheduler.repeatingItemsChanged();
    return true;
}

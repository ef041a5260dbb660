/*
 * Loads the repeating items of a folder, hands them to the scheduler and loads them again when the
 * fingerprint of the files changes. The first read takes three steps: a timer starts a thread, the
 * thread fills a FirstRead, and take() moves the result into the members on this object's own
 * thread. Later reads run in reload() on the caller's thread. m_reading keeps the two apart: a
 * reload() asked for meanwhile only sets m_readAgain, which take() then acts on.
 */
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
    // The scheduler keeps this pointer, so take() and reload() change the contents of m_reminders
    // and never put another object in its place.
    m_scheduler.setRepeating(&m_reminders);
}

struct RepeatingFolder::FirstRead
{
    QByteArray fingerprint;
    QDateTime after;
    std::optional<std::pair<QDateTime, QDateTime>> missedWindow;
    RepeatingStore::Contents contents;
    RepeatingReminders reminders;
    std::vector<MissedReminder> missed;
};

RepeatingFolder::~RepeatingFolder()
{
    // Destroying a joinable std::thread ends the program, and the thread still uses this object
    // through fingerprint() and the queued call.
    if (m_reader.joinable())
        m_reader.join();
}

void RepeatingFolder::readSoon(std::chrono::milliseconds delay)
{
    QTimer::singleShot(delay, this, [this] {
        // A reload() that came before the timer has already read the folder.
        if (m_read || m_reading)
            return;
        m_reading = true;
        auto read = std::make_shared<FirstRead>();
        // The scheduler is asked here, before the thread starts, so that the thread works on
        // copies and never touches it.
        read->after = m_scheduler.checkedUntil().isValid() ? m_scheduler.checkedUntil() : QDateTime::currentDateTime();
        read->missedWindow = m_scheduler.repeatingMissedWaiting();
        const QString dataDirectory = m_dataDirectory;
        m_reader = std::thread([this, read, dataDirectory] {
            // Taken before the files are read: a change while they are is read again. Here and
            // not on the event loop, which two thousand files would hold up while the tray icon
            // is still being drawn.
            read->fingerprint = fingerprint();
            read->contents = RepeatingStore::load(dataDirectory);
            read->reminders.setItems(read->contents.items);
            read->reminders.lookAfter(read->after);
            if (read->missedWindow)
                read->missed = read->reminders.missed(read->missedWindow->first, read->missedWindow->second);
            // Today's occurrences, kept for the day list's first showing.
            read->reminders.occurrencesOn(read->after.date());
            QMetaObject::invokeMethod(this, [this, read] { take(read); }, Qt::QueuedConnection);
        });
    });
}

void RepeatingFolder::take(const std::shared_ptr<FirstRead> &read)
{
    // The queued call is the thread's last act, so this wait is short; after it nothing else
    // writes to the result.
    m_reader.join();
    m_reading = false;
    m_fingerprint = read->fingerprint;
    m_read = true;
    warn(read->contents);
    m_reminders = std::move(read->reminders);
    m_scheduler.repeatingItemsChanged(read->missedWindow ? &read->missed : nullptr);
    emit itemsRead();
    if (m_readAgain) {
        m_readAgain = false;
        // Compares with the fingerprint taken before the first load, so a second itemsRead()
        // follows only when the files have changed since.
        if (reload())
            emit itemsRead();
    }
}

void RepeatingFolder::warn(const RepeatingStore::Contents &contents) const
{
    for (const RepeatingStore::Skipped &skipped : contents.skipped)
        qWarning("Repeating item %s skipped: %s", qPrintable(skipped.fileName), qPrintable(skipped.reason));
    if (!contents.listingError.isEmpty())
        qWarning("Repeating items not read: %s", qPrintable(contents.listingError));
}

// Names, sizes and times of change: a file written anew is renamed over the old one.
QByteArray RepeatingFolder::fingerprint() const
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QDir folder(RepeatingStore::folder(m_dataDirectory));
    // Tells a missing folder from an empty one.
    hash.addData(QByteArray(folder.exists() ? "1" : "0"));
    const QFileInfoList files = folder.entryInfoList({QStringLiteral("*.ics")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files) {
        hash.addData(file.fileName().toUtf8());
        hash.addData(QByteArray::number(file.size()));
        hash.addData(QByteArray::number(file.lastModified().toMSecsSinceEpoch()));
        // Catches a file replaced by one of equal size and modification time.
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
    if (m_reading) {
        m_readAgain = true;
        return false;
    }
    const QByteArray now = fingerprint();
    if (m_read && now == m_fingerprint)
        return false;
    m_fingerprint = now;
    m_read = true;
    const RepeatingStore::Contents contents = RepeatingStore::load(m_dataDirectory);
    warn(contents);
    // Unlike setItems() in the first read, this keeps the searches done for items whose text is
    // unchanged.
    m_reminders.update(contents.items);
    m_scheduler.repeatingItemsChanged();
    return true;
}

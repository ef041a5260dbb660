/*
 * Finds the days to mark in one month and sends them to the calendar by signal. A new month or
 * changed items raise the generation and set a zero timer; when it fires, search() hands copies of
 * the state to the pool's thread. That thread joins the days with file items to the kept days of
 * repeating items and posts the result back, where it is emitted only if its generation is still
 * the latest.
 */
#include "monthmarks.h"

#include "calendar.h"
#include "dayfiles.h"
#include "dayrow.h"
#include "repeatingstore.h"
#include "seriesagenda.h"

#include <QHash>
#include <QMetaObject>
#include <QTimer>

#include <optional>

// What the searches keep between them; one search at a time.
struct MonthMarks::Search
{
    std::optional<SeriesAgenda> agenda;
    QHash<QDate, QSet<QDate>> repeatingDays; // by the month's first day
};

MonthMarks::MonthMarks(QString dataDirectory, QObject *parent)
    : QObject(parent)
    , m_dataDirectory(std::move(dataDirectory))
    , m_search(std::make_shared<Search>())
{
    // One thread: the searches share what they keep, and a burst of changes waits in line.
    m_pool.setMaxThreadCount(1);
}

MonthMarks::~MonthMarks()
{
    // The task posts its answer through this object, so it must have ended before the members go.
    m_pool.waitForDone();
}

void MonthMarks::follow(Calendar *calendar)
{
    connect(this, &MonthMarks::marksFound, calendar, &Calendar::setMarkedDays);
    connect(calendar, &Calendar::DateChange, this,
            [this](QDate, QDate date) { showMonth(date.year(), date.month()); });
    showMonth(calendar->Year(), calendar->Month());
}

void MonthMarks::showMonth(int year, int month)
{
    const QDate first(year, month, 1);
    // Moving from the 3rd to the 17th of the same month ends here, without a search.
    if (!first.isValid() || first == m_month)
        return;
    m_month = first;
    searchSoon();
}

void MonthMarks::itemsChanged(bool repeatingToo)
{
    m_repeatingChanged = m_repeatingChanged || repeatingToo;
    searchSoon();
}

void MonthMarks::searchSoon()
{
    // A search under way answers a question no longer asked.
    ++m_generation;
    // The timer already set reads m_month when it fires, so it serves this call too.
    if (m_pending || !m_month.isValid())
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        search();
    });
}

QSet<QDate> MonthMarks::daysWithFileItems(const QString &dataDirectory, int year, int month)
{
    QSet<QDate> days;
    const QDate first(year, month, 1);
    for (QDate day = first; day.isValid() && day.month() == month; day = day.addDays(1)) {
        if (!readDayRows(dataDirectory, DayFiles(day)).empty())
            days.insert(day);
    }
    return days;
}

QStringList MonthMarks::fileNames(int year, int month)
{
    QStringList names;
    for (QDate day(year, month, 1); day.isValid() && day.month() == month; day = day.addDays(1)) {
        const DayFiles files(day);
        for (const ItemKind kind : {Daily, Weekly, Monthly, Yearly})
            names << files[kind];
    }
    names.removeDuplicates();
    return names;
}

void MonthMarks::search()
{
    const quint64 generation = m_generation;
    const bool readRepeating = m_repeatingChanged;
    // Cleared at the hand-over: a change from now on sets it again for the next search. This one
    // refreshes what is kept even if its answer is later dropped.
    m_repeatingChanged = false;
    const QDate first = m_month;
    m_pool.start([this, generation, readRepeating, first, dataDirectory = m_dataDirectory,
                  kept = m_search] {
        if (readRepeating || !kept->agenda) {
            kept->agenda.emplace(RepeatingStore::load(dataDirectory).items);
            // These days were worked out from the former agenda.
            kept->repeatingDays.clear();
        }
        auto found = kept->repeatingDays.constFind(first);
        if (found == kept->repeatingDays.cend()) {
            QSet<QDate> days;
            for (const Occurrence &occurrence :
                 kept->agenda->occurrences(first.startOfDay(), first.addMonths(1).startOfDay()))
                days.insert(occurrence.start.date());
            found = kept->repeatingDays.insert(first, days);
        }
        // File items are read anew at every search; the union is a new set, so the kept one holds
        // repeating days only.
        const QSet<QDate> days = daysWithFileItems(dataDirectory, first.year(), first.month()) + *found;
        QMetaObject::invokeMethod(
            this,
            [this, generation, days] {
                // Runs on this object's thread, where m_generation is changed. An answer of
                // generation 4 arriving after a change made it 5 is dropped.
                if (generation == m_generation)
                    emit marksFound(days);
            },
            Qt::QueuedConnection);
    });
}

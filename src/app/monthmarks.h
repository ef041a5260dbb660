#pragma once

#include <QDate>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <memory>

class Calendar;

// The days of a month that have items: a dated, weekly, monthly or yearly item, or an occurrence
// of a repeating item that starts on the day. Found on a thread of its own (asking a few
// thousand repeating items about a month takes a while); the repeating items are read there
// once and asked again only after they changed, and each month's answer is kept until then.
class MonthMarks : public QObject
{
    Q_OBJECT

public:
    explicit MonthMarks(QString dataDirectory, QObject *parent = nullptr);
    // Waits for a search under way.
    ~MonthMarks() override;

    // Marks the calendar's days from here on: its month now and after every change of date.
    void follow(Calendar *calendar);
    // The month to find the days of; marksFound() follows unless the month is the one shown.
    void showMonth(int year, int month);
    // Items changed: the shown month is looked at again, the repeating items read anew when
    // they may have changed too. Several calls in one go make one search.
    void itemsChanged(bool repeatingToo);

    // The days of a month, found here and now; for tests and the search itself.
    static QSet<QDate> daysWithFileItems(const QString &dataDirectory, int year, int month);
    // The bare names of the item files that apply on some day of the month, each once.
    static QStringList fileNames(int year, int month);

signals:
    // The days of the shown month; none come for a month no longer shown.
    void marksFound(const QSet<QDate> &days);

private:
    struct Search;

    void searchSoon();
    void search();

    QString m_dataDirectory;
    QDate m_month; // its first day
    bool m_pending = false;
    bool m_repeatingChanged = false;
    quint64 m_generation = 0;
    std::shared_ptr<Search> m_search; // touched only by the pool's one thread
    QThreadPool m_pool;
};

// What repeating items cost the scheduler and the day list: 2,000 items of every kind, most of
// them started years ago, some zoned, some ending by a count; the time to read them from their
// folder, then per question over all of them: "the next reminder after now" and "the
// occurrences of a day".
//
//   bench_series [items] [iterations]
//
// BENCH_KIND=0..5 makes every item of one kind (daily, weekdays, fortnightly, last Friday, the
// 31st, 29 February); BENCH_NO_COUNT=1 leaves out the items that end by a count. Among them are
// BENCH_ODD (default 5) items read from other programs' files whose rules are in range but fall
// on no day, or once in decades; the first question after reading pays for learning that.

#include "benchitems.h"
#include "repeatingstore.h"
#include "seriesagenda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <iterator>

namespace {

double millisecondsPer(int iterations, const std::function<void(int)> &work)
{
    work(0);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1e6 / iterations;
}

// Rules another program may write: sound parts that never meet, and one that meets rarely.
RepeatingItem oddItem(int number)
{
    static const char *const rules[] = {
        "FREQ=MONTHLY;BYMONTHDAY=1;BYDAY=5MO",
        "FREQ=MONTHLY;BYDAY=MO;BYMONTHDAY=1,2,3;BYMONTH=2;BYSETPOS=5",
        "FREQ=HOURLY;BYMONTH=2;BYMONTHDAY=29;BYYEARDAY=1",
        "FREQ=YEARLY;BYMONTH=1;BYYEARDAY=-1",
        "FREQ=DAILY;BYMONTH=2;BYMONTHDAY=29;BYDAY=MO",
    };
    const QByteArray text = QByteArray("BEGIN:VCALENDAR\r\nPRODID:-//Other//Other//EN\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:odd-")
                            + QByteArray::number(number) + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20200101T090000\r\nRRULE:"
                            + rules[number % std::size(rules)] + "\r\nSUMMARY:Odd\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    QString error;
    const auto item = RepeatingItem::fromICalendar(text, &error);
    if (!item)
        qFatal("%s", qPrintable(error));
    return *item;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 2000;
    const int iterations = argc > 2 ? std::max(1, atoi(argv[2])) : 20;

    QTemporaryDir data;
    for (int number = 0; number < count; ++number) {
        if (!RepeatingStore::save(data.path(), itemNumber(number)))
            qFatal("cannot write item %d", number);
    }
    const int odd = qEnvironmentVariableIsEmpty("BENCH_ODD") ? 5 : qEnvironmentVariableIntValue("BENCH_ODD");
    for (int number = 0; number < odd; ++number) {
        if (!RepeatingStore::save(data.path(), oddItem(number)))
            qFatal("cannot write odd item %d", number);
    }
    QList<RepeatingItem> items;
    const double load = millisecondsPer(3, [&](int) { items = RepeatingStore::load(data.path()).items; });
    SeriesAgenda agenda;
    const QDateTime now = QDateTime::currentDateTime();
    QElapsedTimer first;
    first.start();
    SeriesAgenda(items).nextReminderAfter(now);
    const double learn = double(first.nsecsElapsed()) / 1e6;
    const double build = millisecondsPer(3, [&](int) { agenda = SeriesAgenda(items); });
    const double next = millisecondsPer(iterations, [&](int i) { agenda.nextReminderAfter(now.addSecs(i * 3607)); });
    const double day = millisecondsPer(iterations, [&](int i) { agenda.occurrencesOn(now.date().addDays(i)); });
    std::printf("%d items (%d of them odd), in %s\n", count + odd, odd, qPrintable(data.path()));
    std::printf("read the folder:               %8.1f ms\n", load);
    std::printf("first question after reading:  %8.1f ms\n", learn);
    std::printf("prepare the expansions:        %8.1f ms\n", build);
    std::printf("next reminder after now:       %8.2f ms\n", next);
    std::printf("occurrences of a day:          %8.2f ms (%lld occurrences today)\n", day,
                static_cast<long long>(agenda.occurrencesOn(now.date()).size()));
    return 0;
}

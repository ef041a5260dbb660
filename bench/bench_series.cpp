// What repeating items cost the scheduler and the day list: 2,000 items of every kind, most of
// them started years ago, some zoned, some ending by a count; the time to read them from their
// folder, then per question over all of them: "the next reminder after now" and "the
// occurrences of a day".
//
//   bench_series [items] [iterations]
//
// BENCH_KIND=0..5 makes every item of one kind (daily, weekdays, fortnightly, last Friday, the
// 31st, 29 February); BENCH_NO_COUNT=1 leaves out the items that end by a count.

#include "benchitems.h"
#include "repeatingstore.h"
#include "seriesagenda.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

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
    QList<RepeatingItem> items;
    const double load = millisecondsPer(3, [&](int) { items = RepeatingStore::load(data.path()).items; });
    SeriesAgenda agenda;
    const double build = millisecondsPer(3, [&](int) { agenda = SeriesAgenda(items); });
    const QDateTime now = QDateTime::currentDateTime();
    const double next = millisecondsPer(iterations, [&](int i) { agenda.nextReminderAfter(now.addSecs(i * 3607)); });
    const double day = millisecondsPer(iterations, [&](int i) { agenda.occurrencesOn(now.date().addDays(i)); });
    std::printf("%d items, in %s\n", count, qPrintable(data.path()));
    std::printf("read the folder:               %8.1f ms\n", load);
    std::printf("prepare the expansions:        %8.1f ms\n", build);
    std::printf("next reminder after now:       %8.2f ms\n", next);
    std::printf("occurrences of a day:          %8.2f ms (%lld occurrences today)\n", day,
                static_cast<long long>(agenda.occurrencesOn(now.date()).size()));
    return 0;
}

// What repeating items cost the running program, in a data folder of 2,000 of them (those of
// bench_series) and 2,000 items in item files spread over the year: the scheduler's one-second
// tick over some hours of reminders, the reads of the folder (the first, and again after one
// item changed), its look over every item (after midnight, after the clock was set back), and the
// day list's load of a day, the first time and again, and the calendar's marked days of a month.
//
//   bench_repeatingapp [hours of ticks]
//   bench_repeatingapp --write FOLDER   fills FOLDER only: BENCH_ITEMS of bench/starttoicon.sh,
//                                       which measures start to icon and the window's first showing
//
// Run with QT_QPA_PLATFORM=offscreen where there is no display.

#include "benchitems.h"
#include "clock.h"
#include "dayfiles.h"
#include "daylistview.h"
#include "itemfile.h"
#include "monthmarks.h"
#include "reminderalert.h"
#include "remindercalendar.h"
#include "reminderscheduler.h"
#include "remindertimer.h"
#include "repeatingfolder.h"
#include "repeatingstore.h"
#include "todayitems.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

constexpr int Items = 2000;

class Quiet : public ReminderCalendar, public ReminderTimer, public ReminderAlert
{
public:
    int shown = 0;
    void followDay(const QDate &) override {}
    void setTimerEnabled(bool) override {}
    void ShowReminder(const QString &) override { ++shown; }
    void ShowMissedReminder(const QDateTime &, const QString &) override { ++shown; }
};

void fill(const QString &folder, const QDate &today)
{
    for (int number = 0; number < Items; ++number) {
        if (!RepeatingStore::save(folder, itemNumber(number)))
            qFatal("cannot write item %d", number);
        // Dated, weekly, monthly and yearly in turn, over the year from today.
        const ItemKind kind = ItemKind(number % 4);
        const QString time = QTime(number % 24, (number * 7) % 60).toString(QStringLiteral("HH:mm"));
        if (!AppendItem(folder, DayFiles(today.addDays(number % 365))[kind], time, QStringLiteral("Old %1").arg(number)))
            qFatal("cannot write old item %d", number);
    }
}

double msSince(const QElapsedTimer &timer)
{
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QDate today = QDate::currentDate();
    if (argc > 2 && std::strcmp(argv[1], "--write") == 0) {
        fill(QString::fromLocal8Bit(argv[2]), today);
        std::printf("%d repeating items and %d old ones in %s\n", Items, Items, argv[2]);
        return 0;
    }
    const int hours = argc > 1 ? std::max(1, atoi(argv[1])) : 6;

    QTemporaryDir data;
    fill(data.path(), today);

    ManualClock clock(QDateTime(today, QTime(6, 0)));
    TodayItems todayItems(data.path());
    Quiet quiet;
    ReminderScheduler scheduler(clock, todayItems, quiet, quiet, quiet);
    RepeatingFolder folder(data.path(), scheduler);
    scheduler.FindNextReminder();

    QElapsedTimer timer;
    timer.start();
    RepeatingStore::load(data.path());
    const double firstStoreLoad = msSince(timer);
    timer.restart();
    RepeatingStore::load(data.path());
    const double storeLoad = msSince(timer);
    timer.restart();
    folder.reload();
    const double read = msSince(timer);
    timer.restart();
    folder.reminders().lookAfter(clock.now());
    const double look = msSince(timer);

    // Every tick of the hours, each timed, those that announce among them.
    std::vector<double> ticks;
    ticks.reserve(size_t(hours) * 3600);
    for (int second = 0; second < hours * 3600; ++second) {
        clock.advance(1);
        timer.restart();
        scheduler.Timer1_Timer();
        ticks.push_back(msSince(timer));
    }
    const double total = std::accumulate(ticks.begin(), ticks.end(), 0.0);
    std::sort(ticks.begin(), ticks.end());
    const auto at = [&ticks](double share) { return ticks[std::min(ticks.size() - 1, size_t(share * double(ticks.size())))]; };

    DayListView list;
    double firstLoad = 0;
    double againLoad = 0;
    qsizetype rows = 0;
    list.setOccurrenceRows([&folder](const QDate &date) { return folder.dayRows(date); });
    constexpr int Days = 10;
    for (int day = 1; day <= Days; ++day) {
        const DayFiles files(today.addDays(day));
        timer.restart();
        list.LoadDayItems(data.path(), files);
        firstLoad += msSince(timer);
        rows += list.rowCount();
        timer.restart();
        list.LoadDayItems(data.path(), files);
        againLoad += msSince(timer);
    }

    // Another program rewrites one item: the folder is read again, the others keep what was found.
    const RepeatingItem changed = itemNumber(17);
    QString error;
    const auto rewritten = RepeatingItem::create({changed.uid(), QStringLiteral("Changed"), changed.firstDate(),
                                                  changed.time(), changed.zone(), RepeatRule{}, {}}, &error);
    if (!rewritten || !RepeatingStore::save(data.path(), *rewritten))
        qFatal("cannot rewrite an item: %s", qPrintable(error));
    timer.restart();
    folder.reload();
    const double reread = msSince(timer);

    // The calendar's marks: the first month reads the folder on the search's thread; the next
    // month asks the items kept; a change of an item file reads the files only.
    MonthMarks marks(data.path());
    QEventLoop loop;
    QObject::connect(&marks, &MonthMarks::marksFound, &loop, &QEventLoop::quit);
    const auto marksOf = [&](auto ask) {
        timer.restart();
        ask();
        loop.exec();
        return msSince(timer);
    };
    const double firstMarks = marksOf([&] { marks.showMonth(today.year(), today.month()); });
    const double nextMarks = marksOf([&] { marks.showMonth(today.addMonths(1).year(), today.addMonths(1).month()); });
    const double filesMarks = marksOf([&] { marks.itemsChanged(false); });

    std::printf("%d repeating items and %d old ones, in %s\n", Items, Items, qPrintable(data.path()));
    std::printf("the store's load, first / again: %8.1f / %.1f ms\n", firstStoreLoad, storeLoad);
    std::printf("read the Repeating folder:       %8.1f ms (load, expansions, every next reminder: on a thread of its own in the program)\n", read);
    std::printf("read again, one item changed:    %8.1f ms\n", reread);
    std::printf("look for every next reminder:    %8.1f ms (after midnight, the clock set back)\n", look);
    std::printf("one-second tick, %d h:           mean %.4f ms, median %.4f ms, 99%% %.4f ms, max %.2f ms (%d alerts)\n",
                hours, total / double(ticks.size()), at(0.5), at(0.99), ticks.back(), quiet.shown);
    std::printf("day list, a day's first load:    %8.1f ms (%.0f rows a day)\n", firstLoad / Days, double(rows) / Days);
    std::printf("day list, the same day again:    %8.1f ms\n", againLoad / Days);
    std::printf("calendar marks, first month:     %8.1f ms (off the GUI thread)\n", firstMarks);
    std::printf("calendar marks, next month:      %8.1f ms\n", nextMarks);
    std::printf("calendar marks, files changed:   %8.1f ms\n", filesMarks);
    return 0;
}

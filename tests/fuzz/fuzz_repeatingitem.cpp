// A repeating item's file on any text (RepeatingItem::fromICalendar, through libical), then its
// expansion: it never crashes or hangs, an item that reads writes a text that reads as the same
// item, and what the expansion gives is ordered and consistent: occurrences in time order within
// the range asked, each one's reminders earliest first, and the next reminder after a moment
// later than that moment.
#include "fuzzcheck.h"
#include "repeatingitem.h"
#include "seriesexpansion.h"

#include <QTimeZone>

#include <algorithm>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQtMessages();
    qputenv("TZ", "Europe/Berlin"); // a zone that changes its clocks
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<RepeatingItem> item = RepeatingItem::fromICalendar(text, nullptr);
    if (!item)
        return 0;
    const std::optional<RepeatingItem> again = RepeatingItem::fromICalendar(item->toICalendar(), nullptr);
    FUZZ_CHECK(again.has_value());
    // A bare CR or another control character in a text is not iCalendar, nor is a backslash
    // before anything but \\ ; , n N (libical drops or keeps such a backslash as it reads and
    // writes); nothing is promised for such text.
    const bool escapes = text.contains('\\');
    const auto plain = [escapes](const QString &value) {
        return !escapes && std::none_of(value.cbegin(), value.cend(), [](QChar c) { return c.category() == QChar::Other_Control; });
    };
    FUZZ_CHECK(!plain(item->uid()) || again->uid() == item->uid());
    FUZZ_CHECK(!plain(item->message()) || again->message() == item->message());

    const SeriesExpansion expansion(*item);
    const QDateTime from(QDate(2027, 3, 20), QTime(0, 0));
    const QDateTime to(QDate(2027, 4, 3), QTime(0, 0));
    const QList<Occurrence> occurrences = expansion.occurrences(from, to);
    for (qsizetype i = 0; i < occurrences.size(); ++i) {
        const Occurrence &occurrence = occurrences[i];
        FUZZ_CHECK(occurrence.start.isValid());
        FUZZ_CHECK(occurrence.start >= from && occurrence.start < to);
        FUZZ_CHECK(i == 0 || occurrences[i - 1].start <= occurrence.start);
        for (qsizetype r = 1; r < occurrence.reminders.size(); ++r)
            FUZZ_CHECK(occurrence.reminders[r - 1] <= occurrence.reminders[r]);
    }
    if (const std::optional<ReminderMoment> next = expansion.nextReminderAfter(from))
        FUZZ_CHECK(next->moment > from);
    return 0;
}

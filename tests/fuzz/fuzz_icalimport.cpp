// The iCalendar import on any text: it never crashes or leaks (libical's components and buffers
// are freed on every path), a refused text gives nothing, and every item it gives is one the item
// files hold exactly: a file name the program reads, of a day in the calendar's years, a stored
// "hh:mm" time, and a message the new item dialog would store, which an item file gives back
// unchanged.
#include "clocktime.h"
#include "fuzzcheck.h"
#include "itemcalendarreader.h"
#include "itemfileformat.h"
#include "itemfilekey.h"
#include "itemfilename.h"


#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    silenceQtMessages();
    qputenv("TZ", "America/New_York"); // local times that move across days from UTC
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const ItemCalendarReader::Result result = ItemCalendarReader::read(text);
    if (!result.error.isEmpty()) {
        FUZZ_CHECK(result.entries.isEmpty() && result.skipped.isEmpty());
        return 0;
    }
    for (const ItemCalendarReader::Entry &entry : result.entries) {
        const std::optional<ItemFileKey> key = ItemFileKey::fromFileName(entry.fileName);
        FUZZ_CHECK(key.has_value());
        FUZZ_CHECK(key->kind() != Daily
                   || (key->sampleDate().year() >= FirstItemYear && key->sampleDate().year() <= LastItemYear));
        FUZZ_CHECK(ClockTime::normalise(entry.item.Time) == entry.item.Time);
        const QString &message = entry.item.Message;
        FUZZ_CHECK(!message.isEmpty());
        FUZZ_CHECK(ItemCalendarReader::messageFromSummary(message) == message);
        FUZZ_CHECK(!message.contains(QLatin1Char('"')));
        const QList<Item> readBack =
            ItemFileFormat::items(ItemFileFormat::encodeRecord(entry.item.Time, entry.item.Message));
        FUZZ_CHECK(readBack == QList<Item>{entry.item});
    }
    for (const ItemCalendarReader::Skipped &skipped : result.skipped)
        FUZZ_CHECK(!skipped.reason.isEmpty());
    return 0;
}

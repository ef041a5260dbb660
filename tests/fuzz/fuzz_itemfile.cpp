// The item-file reader and the three procedures that change a file, on bytes no program wrote.
//
// The first input byte picks the case; its upper bits pick which item the rewrites aim at.
// - Even: the rest is an item file as found on disk. Reading must keep every byte of it in its
//   lines, and the procedures (run in memory) must change exactly the items they are asked to.
// - Odd: the rest is turned into pairs without double quotes, line breaks or control
//   characters; the file the procedures write from them must read back as the same pairs.
#include "fuzzcheck.h"
#include "itemfile.h"
#include "itemfileformat.h"
#include "memoryfilelayer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

namespace {

const QString Directory = QStringLiteral("/data");
const QString Name = QStringLiteral("Mondays.pdt");
const std::string Path = "/data/Mondays.pdt";
const std::string TempPath = "/data/Temp.pdt";

QList<Item> allItems(const QByteArray &bytes)
{
    QList<Item> result;
    for (const ItemFileFormat::Line &line : ItemFileFormat::parse(bytes))
        result += line.items;
    return result;
}

// The procedures change the first equal item in file order only.
QList<Item> without(QList<Item> items, const Item &target)
{
    items.removeOne(target);
    return items;
}

QList<Item> replaced(QList<Item> items, const Item &target, const Item &by)
{
    const qsizetype at = items.indexOf(target);
    if (at >= 0)
        items[at] = by;
    return items;
}

void checkParse(const QByteArray &bytes)
{
    const QList<ItemFileFormat::Line> lines = ItemFileFormat::parse(bytes);
    QByteArray joined;
    QList<Item> items;
    for (const ItemFileFormat::Line &line : lines) {
        FUZZ_CHECK(!line.bytes.isEmpty());
        joined += line.bytes;
        items += line.items;
        for (const Item &item : line.items) {
            FUZZ_CHECK(!item.Time.contains(u'\n') && !item.Time.contains(u'\r'));
            FUZZ_CHECK(!item.Message.contains(u'\n') && !item.Message.contains(u'\r'));
        }
    }
    // A rewrite copies lines it leaves alone from these bytes: none may go missing.
    FUZZ_CHECK(joined == bytes);
    FUZZ_CHECK(ItemFileFormat::items(bytes) == items.first(std::min(items.size(), ItemFileFormat::MaxItemsPerFile)));

    // Only the start of a longer file: every complete line is there, nothing beyond the bytes.
    QByteArray start;
    QList<Item> startItems;
    for (const ItemFileFormat::Line &line : ItemFileFormat::parse(bytes, true)) {
        start += line.bytes;
        startItems += line.items;
    }
    FUZZ_CHECK(bytes.startsWith(start));
    const qsizetype lastEnd = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
    FUZZ_CHECK(start.size() >= lastEnd + 1);
    FUZZ_CHECK(items.mid(0, startItems.size()) == startItems);
}

void checkProcedures(const QByteArray &bytes, unsigned choice)
{
    const QList<Item> before = allItems(bytes);
    MemoryFileLayer layer;
    FileLayer::Scope scope(layer);

    layer.setFile(Path, bytes);
    FUZZ_CHECK(ReadItems(Directory, Name) == ItemFileFormat::items(bytes));

    const Item added{QStringLiteral("07:15"), QStringLiteral("appended, with a comma")};
    FUZZ_CHECK(AppendItem(Directory, Name, added.Time, added.Message));
    FUZZ_CHECK(allItems(layer.file(Path)) == before + QList<Item>{added});
    FUZZ_CHECK(layer.file(Path).startsWith(bytes));

    if (before.isEmpty())
        return;
    const Item target = before[choice % before.size()];

    layer.setFile(Path, bytes);
    FUZZ_CHECK(RemoveItem(Directory, Name, target.Time, target.Message));
    FUZZ_CHECK(allItems(layer.file(Path)) == without(before, target));
    FUZZ_CHECK(!layer.exists(TempPath));

    const Item by{QStringLiteral("23:59"), QStringLiteral("replaced")};
    layer.setFile(Path, bytes);
    FUZZ_CHECK(ReplaceItem(Directory, Name, target.Time, target.Message, by.Time, by.Message));
    FUZZ_CHECK(allItems(layer.file(Path)) == replaced(before, target, by));
}

// What a user can type into a one-line field and the format can hold.
QString writableText(FuzzedDataProvider &input, size_t maxBytes)
{
    QString text = QString::fromUtf8(input.ConsumeRandomLengthString(maxBytes));
    text.removeIf([](QChar c) { return c == u'"' || (c.unicode() < 0x20 && c != u'\t') || c.unicode() == 0x7F; });
    return text;
}

void checkWrittenPairs(const QByteArray &bytes)
{
    FuzzedDataProvider input(reinterpret_cast<const uint8_t *>(bytes.constData()), size_t(bytes.size()));
    QList<Item> pairs;
    while (input.remaining_bytes() > 0 && pairs.size() < 40) {
        const QString time = writableText(input, 32);
        pairs.append(Item{time, writableText(input, 200)});
    }

    MemoryFileLayer layer;
    FileLayer::Scope scope(layer);
    QByteArray records;
    for (const Item &pair : pairs) {
        FUZZ_CHECK(AppendItem(Directory, Name, pair.Time, pair.Message));
        records += ItemFileFormat::encodeRecord(pair.Time, pair.Message);
    }
    FUZZ_CHECK(layer.file(Path) == records);
    FUZZ_CHECK(ReadItems(Directory, Name) == pairs);
    if (pairs.isEmpty())
        return;

    const Item target = pairs[size_t(records.size()) % pairs.size()];
    const Item by = pairs.last();
    FUZZ_CHECK(ReplaceItem(Directory, Name, target.Time, target.Message, by.Time, by.Message));
    const QList<Item> afterReplace = replaced(pairs, target, by);
    FUZZ_CHECK(ReadItems(Directory, Name) == afterReplace);
    FUZZ_CHECK(RemoveItem(Directory, Name, by.Time, by.Message));
    FUZZ_CHECK(ReadItems(Directory, Name) == without(afterReplace, by));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        checkWrittenPairs(rest);
    } else {
        checkParse(rest);
        checkProcedures(rest, data[0] >> 1);
    }
    return 0;
}

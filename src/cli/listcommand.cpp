/*
 * Prints the items of one or more days, as text or as one JSON document. Two sources meet for each
 * day: rows read from the item files and occurrences the agenda works out from the repeating
 * store, merged into one list by time. The arguments are checked in full before data is read or
 * printed. Trouble with the store does not stop the list: it is told on the error stream
 * afterwards, and the exit status becomes DataError.
 */
#include "datetext.h"
#include "dayrow.h"
#include "itemarguments.h"
#include "repeatingstore.h"
#include "seriesagenda.h"
#include "subcommands.h"

#include <QCommandLineParser>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>

int runList(const SubcommandContext &context, const QStringList &arguments)
{
    const QString command = QStringLiteral("list");
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Lists the items of each day, as the day list shows them, in time order; no date: today."));
    const QCommandLineOption days(QStringLiteral("days"), QStringLiteral("That many days from the date on (1 unless given)."),
                                  QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption json(QStringLiteral("json"),
                                  QStringLiteral("One JSON document for scripts: {\"items\": [{\"date\", \"time\", \"message\", \"kind\"}]}; "
                                                 "a repeating item's occurrence also has \"uid\" and \"reminders\" (its moments, "
                                                 "local time)."));
    parser.addOptions({days, json});
    parser.addPositionalArgument(QStringLiteral("date"), QStringLiteral("The first day (2026-12-24, or as your locale writes dates)."),
                                 QStringLiteral("[date]"));
    if (const auto status = ItemArguments::parse(context, command, parser, arguments))
        return *status;

    const QStringList words = parser.positionalArguments();
    // One date at most; the second word is the one named in the message.
    if (words.size() > 1)
        return ItemArguments::usageError(context, command, QStringLiteral("Unexpected argument '%1'.").arg(words[1]));
    QDate first = context.today;
    if (!words.isEmpty()) {
        const auto read = ItemArguments::readDate(words.constFirst());
        if (!read)
            return ItemArguments::usageError(context, command,
                                             QStringLiteral("'%1' is no date; give it as 2026-12-24.").arg(words.constFirst()));
        first = *read;
    }
    bool ok = false;
    // The option's default of "1" is read the same way, so a missing --days needs no case of its
    // own.
    const int count = parser.value(days).toInt(&ok);
    if (!ok || count < 1 || parser.values(days).size() > 1)
        return ItemArguments::usageError(context, command,
                                         QStringLiteral("--days needs a number of days from 1 on, once."));

    // Loaded once for the whole range, while the item files are read again for each day in the
    // loop.
    const RepeatingStore::Contents store = RepeatingStore::load(context.dataDirectory);
    const SeriesAgenda agenda(store.items);

    QJsonArray items;
    for (int offset = 0; offset < count; ++offset) {
        const QDate date = first.addDays(offset);
        std::vector<DayRow> rows = readDayRows(context.dataDirectory, DayFiles(date));
        sortRowsByTime(rows);
        // The day's rows and its occurrences in one time order; at the same minute the item
        // files' first.
        struct Line
        {
            QString time;
            QString kind;
            QString message;
            const Occurrence *occurrence = nullptr;
        };
        // The lines point into this list, so it must outlive them and stay unchanged until the day
        // is written.
        const QList<Occurrence> occurrences = agenda.occurrencesOn(date);
        std::vector<Line> lines;
        // The order of these two loops matters: rows go in first, and the stable sort below keeps
        // them first at equal times.
        for (const DayRow &row : rows)
            lines.push_back({row.time, ItemArguments::kindName(row.kind), row.message});
        for (const Occurrence &occurrence : occurrences)
            lines.push_back({occurrence.start.toString(QStringLiteral("HH:mm")), ItemArguments::RepeatingKindName,
                             occurrence.message, &occurrence});
        // Comparing text gives the order of time because the hours have two digits: "09:30" sorts
        // before "10:00".
        std::stable_sort(lines.begin(), lines.end(), [](const Line &a, const Line &b) { return a.time < b.time; });
        if (parser.isSet(json)) {
            for (const Line &line : lines) {
                QJsonObject object{{QStringLiteral("date"), date.toString(Qt::ISODate)},
                                   {QStringLiteral("time"), line.time},
                                   {QStringLiteral("message"), line.message},
                                   {QStringLiteral("kind"), line.kind}};
                if (line.occurrence) {
                    QJsonArray reminders;
                    // A local time in ISO form carries no offset. Converting it to a fixed offset
                    // keeps the clock time and adds one, as in 2026-12-24T08:45:00+01:00, so a
                    // script can tell the exact moment.
                    for (const QDateTime &moment : line.occurrence->reminders)
                        reminders.append(moment.toOffsetFromUtc(moment.offsetFromUtc()).toString(Qt::ISODate));
                    object.insert(QStringLiteral("reminders"), reminders);
                    object.insert(QStringLiteral("uid"), line.occurrence->uid);
                }
                items.append(object);
            }
            // JSON is collected over all the days and written after the loop, so nothing may be
            // printed for a single day.
            continue;
        }
        if (offset > 0)
            context.out << '\n';
        context.out << DateText::longDate(date) << '\n';
        if (lines.empty())
            context.out << "  (no items)\n";
        // Five places fit HH:mm and seven fit "monthly" and "repeats". The width holds until it is
        // changed, so it is set back to 0 before the gaps and the message.
        for (const Line &line : lines)
            context.out << "  " << qSetFieldWidth(5) << Qt::left << line.time << qSetFieldWidth(0) << "  "
                        << qSetFieldWidth(7) << line.kind << qSetFieldWidth(0) << "  " << line.message << '\n';
    }
    if (parser.isSet(json))
        context.out << QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Indented);
    // What could not be read is named after the list, and the status says that something is missing.
    if (!store.listingError.isEmpty())
        return ItemArguments::dataError(context, command, store.listingError);
    // Goes to the error stream, so the JSON on the output stays whole for a script.
    for (const RepeatingStore::Skipped &skipped : store.skipped)
        context.err << QStringLiteral("qx-vantle list: skipped %1/%2: %3\n").arg(RepeatingStore::FolderName, skipped.fileName, skipped.reason);
    return store.skipped.isEmpty() ? SubcommandStatus::Ok : SubcommandStatus::DataError;
}

/*
 * Reads an iCalendar text from a file or standard input and adds what it holds to the data folder.
 * The input is bounded and parsed whole before anything is written. Plain items are then grouped
 * by file and appended, their events are recorded as origins, and repeating items are compared
 * with the store and saved one by one. A failure in one of these steps is reported and remembered
 * while the others go on. The summary goes to standard output, and problems go to the error
 * stream.
 */
#include "subcommand.h"

#include "itemarguments.h"
#include "itemcalendarreader.h"
#include "itemfile.h"
#include "itemorigins.h"
#include "repeatingstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTextStream>

#include <optional>

namespace {

// The context name must match the one in the translation files; a free function has no class to
// supply it.
QString tr(const char *text)
{
    return QCoreApplication::translate("ImportCommand", text);
}

// At most one byte beyond the reader's limit, so that a longer text is refused unread.
QByteArray readBounded(QIODevice &device)
{
    QByteArray bytes;
    while (bytes.size() <= ItemCalendarReader::MaxBytes) {
        // The request shrinks as bytes arrive. With a limit of 10 and 8 bytes read, at most 3 more
        // are asked for; 11 bytes end the loop and are enough for the reader to see that the text
        // is too long.
        const QByteArray chunk = device.read(ItemCalendarReader::MaxBytes + 1 - bytes.size());
        if (chunk.isEmpty())
            break;
        bytes += chunk;
    }
    return bytes;
}

// The text to import, or nothing when it cannot be read; the reason is on err then.
std::optional<QByteArray> readInput(const SubcommandContext &context, const QString &source)
{
    if (source == QLatin1String("-"))
        return readBounded(context.in);
    QFile file(source);
    const QFileInfo info(source);
    QString reason;
    // Tested before open, because opening a named pipe can wait for a writer without end.
    if (info.exists() && !info.isFile())
        reason = tr("not a regular file");
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (!reason.isEmpty()) {
        context.err << tr("import: %1 could not be read: %2").arg(source, reason) << Qt::endl;
        return std::nullopt;
    }
    // Refuses a large file by its size alone, before any of it is read. The bounded read below
    // still holds if the file grows in the meantime.
    if (file.size() > ItemCalendarReader::MaxBytes) {
        context.err << tr("import: %1: The file is larger than %2 MB. Nothing was imported.")
                           .arg(source)
                           .arg(ItemCalendarReader::MaxBytes / (1024 * 1024))
                    << Qt::endl;
        return std::nullopt;
    }
    return readBounded(file);
}

} // namespace

int runImport(const SubcommandContext &context, const QStringList &arguments)
{
    const QString command = QStringLiteral("import");
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Adds the events and to-dos of an iCalendar file as items."));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 tr("The iCalendar file; - for standard input. Put -- before a name that starts with -."));
    if (const auto status = ItemArguments::parse(context, command, parser, arguments))
        return *status;
    const QStringList files = parser.positionalArguments();
    if (files.size() != 1) {
        return ItemArguments::usageError(context, command,
                                         files.isEmpty() ? tr("a file to import is needed ('-' for standard input)")
                                                         : tr("unexpected argument '%1'").arg(files[1]));
    }
    const QString source = files[0];
    const std::optional<QByteArray> text = readInput(context, source);
    // The reason has been printed by readInput already.
    if (!text)
        return SubcommandStatus::DataError;
    const ItemCalendarReader::Result calendar = ItemCalendarReader::read(*text, context.today);
    if (!calendar.error.isEmpty()) {
        context.err << tr("import: %1: %2 Nothing was imported.").arg(source, calendar.error) << Qt::endl;
        return SubcommandStatus::DataError;
    }
    // An entry that cannot be imported does not stop the others, but it makes the final status a
    // data error.
    for (const ItemCalendarReader::Skipped &skipped : calendar.skipped) {
        const QString name = ItemCalendarReader::messageFromSummary(skipped.summary);
        context.err << tr("import: not imported: \"%1\": %2").arg(name, skipped.reason) << '\n';
    }

    // One addition per file, in the order the calendar names them.
    QList<ItemFileAddition> additions;
    // Maps a file name to its place in additions. Entries for files A, B, A give A place 0 and B
    // place 1; the third finds 0, so A ends up with two items and B with one.
    QHash<QString, qsizetype> indexOf;
    for (const ItemCalendarReader::Entry &entry : calendar.entries) {
        auto found = indexOf.constFind(entry.fileName);
        if (found == indexOf.cend()) {
            found = indexOf.insert(entry.fileName, additions.size());
            additions.append({entry.fileName, {}});
        }
        additions[*found].items.append(entry.item);
    }
    // Nothing to add takes no lock either: the folder stays exactly as it was.
    const QList<ItemFileAdded> results =
        additions.isEmpty() ? QList<ItemFileAdded>() : AppendNewItems(context.dataDirectory, additions);
    qsizetype added = 0;
    qsizetype present = 0;
    bool failed = false;
    // The result at place i is taken as the outcome of the addition at place i, so additions must
    // keep its order from here on.
    for (qsizetype i = 0; i < results.size(); ++i) {
        added += results[i].added;
        present += results[i].present;
        if (!results[i].result) {
            failed = true;
            const QString notice = itemFileFailureNotice(
                tr("import: %1 item(s) could not be added.").arg(additions[i].items.size()),
                context.dataDirectory, additions[i].fileName, results[i].result);
            // The notice is laid out in paragraphs for a dialog; here each blank line becomes a
            // space, to keep the message together.
            context.err << QString(notice).replace(QStringLiteral("\n\n"), QStringLiteral(" ")) << '\n';
        }
    }
    // Each item remembers its event, so that sync pairs them with that event on the server.
    QList<ItemOrigins::Origin> origins;
    for (const ItemCalendarReader::Entry &entry : calendar.entries) {
        // Looks up how the entry's file fared. An item whose file failed gets no origin, as the
        // record would point to an item that may not be there. Items that were present already do
        // get one.
        const qsizetype at = indexOf.value(entry.fileName, -1);
        if (at >= 0 && at < results.size() && results[at].result)
            origins.append({entry.uid, entry.fileName, entry.item});
    }
    if (QString error; !ItemOrigins::add(context.dataDirectory, origins, &error)) {
        failed = true;
        context.err << tr("import: %1 could not be written: %2").arg(ItemOrigins::FileName, error) << '\n';
    }

    // A series whose UID the store holds replaces it there (the file is the newer word on it);
    // one the store holds as it is stays untouched.
    qsizetype seriesAdded = 0;
    qsizetype seriesReplaced = 0;
    qsizetype seriesPresent = 0;
    if (!calendar.repeating.isEmpty()) {
        const RepeatingStore::Contents store = RepeatingStore::load(context.dataDirectory);
        // Holds each series of the store by UID, as the bytes toICalendar gives. The incoming
        // series is written out by the same function, so equal bytes mean that there is nothing to
        // save.
        QHash<QString, QByteArray> held;
        for (const RepeatingItem &item : store.items)
            held.insert(item.uid(), item.toICalendar());
        for (const RepeatingItem &item : calendar.repeating) {
            const auto there = held.constFind(item.uid());
            // Kept as a value because the insert further down may invalidate the iterator.
            const bool replacing = there != held.cend();
            if (replacing && *there == item.toICalendar()) {
                ++seriesPresent;
                continue;
            }
            const ItemFileResult result = RepeatingStore::save(context.dataDirectory, item);
            if (!result) {
                failed = true;
                const QString notice = itemFileFailureNotice(
                    tr("import: the repeating item \"%1\" could not be added.").arg(item.message()),
                    RepeatingStore::folder(context.dataDirectory), RepeatingStore::fileName(item.uid()), result);
                context.err << QString(notice).replace(QStringLiteral("\n\n"), QStringLiteral(" ")) << '\n';
                // One series that cannot be saved does not keep the next from being tried; it
                // counts neither as added nor as replaced.
                continue;
            }
            // Keeps the table in step with the store for a UID that comes twice in one calendar.
            // Two equal copies of a new series count as one added and one there already; if the
            // second differs, it replaces the first.
            held.insert(item.uid(), item.toICalendar());
            ++(replacing ? seriesReplaced : seriesAdded);
        }
    }
    // Brings the messages out before the summary, which goes to another stream.
    context.err.flush();
    QString summary = tr("Imported %1 item(s); %2 were there already.").arg(added).arg(present);
    if (!calendar.repeating.isEmpty()) {
        summary += u' '
                   + tr("Repeating items: %1 added, %2 replaced (the same UID), %3 there already.")
                         .arg(seriesAdded)
                         .arg(seriesReplaced)
                         .arg(seriesPresent);
    }
    // Left out as they remind of nothing; not a failure.
    if (const qsizetype leftOut = calendar.cancelled.size() + calendar.completed.size()) {
        summary += u' '
                   + tr("Left out %1 that remind of nothing: %2 cancelled, %3 to-do(s) done.")
                         .arg(leftOut)
                         .arg(calendar.cancelled.size())
                         .arg(calendar.completed.size());
    }
    context.out << summary << Qt::endl;
    // Items that were there already, cancelled or done leave the status Ok; a failed write or an
    // entry that could not be imported does not, even if all the rest was added.
    return failed || !calendar.skipped.isEmpty() ? SubcommandStatus::DataError : SubcommandStatus::Ok;
}

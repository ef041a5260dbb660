/*
 * Gathers the plain and repeating items of the data folder, turns them into one calendar text and
 * writes it to standard output or a file. The folder is locked only while it is read; the text is
 * then built and measured in memory, before a target is opened. Items that cannot be exported are
 * named on the error stream and do not stop the rest, but they do change the final status.
 */
#include "subcommand.h"

#include "datafolderlock.h"
#include "itemarguments.h"
#include "itemcalendarreader.h"
#include "itemcalendarwriter.h"
#include "repeatingstore.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Free functions have no tr of their own. The context name is the key to the translations, so
// changing it loses them.
QString tr(const char *text)
{
    return QCoreApplication::translate("ExportCommand", text);
}

} // namespace

int runExport(const SubcommandContext &context, const QStringList &arguments)
{
    const QString command = QStringLiteral("export");
    QCommandLineParser parser;
    parser.setApplicationDescription(tr("Writes every item as an iCalendar event, and every repeating item whole."));
    parser.addPositionalArgument(QStringLiteral("file"),
                                 tr("The file to write; none or - for standard output. Put -- before a name that "
                                    "starts with -."),
                                 QStringLiteral("[file]"));
    if (const auto status = ItemArguments::parse(context, command, parser, arguments))
        return *status;
    const QStringList files = parser.positionalArguments();
    // One file at most; the second name is the one reported.
    if (files.size() > 1)
        return ItemArguments::usageError(context, command, tr("unexpected argument '%1'").arg(files[1]));
    // Without an argument the target is "-", so both ways of asking for standard output take the
    // same branch below.
    const QString target = files.value(0, QStringLiteral("-"));

    // Declared outside the block so that they outlive the lock. It is released before the text is
    // built and written, and a slow reader of the output does not hold up other writers.
    QList<ItemCalendarWriter::Entry> entries;
    RepeatingStore::Contents store;
    {
        // Held while the files are read, so that they are read as one writer left them all.
        const DataFolderLock lock(context.dataDirectory);
        if (!lock) {
            context.err << tr("export: the data folder %1 is busy: %2")
                               .arg(context.dataDirectory, lock.result().reason())
                        << Qt::endl;
            return SubcommandStatus::DataError;
        }
        entries = ItemCalendarWriter::folderEntries(context.dataDirectory);
        store = RepeatingStore::load(context.dataDirectory);
    }
    QList<ItemCalendarWriter::Skipped> skipped;
    const QByteArray text =
        ItemCalendarWriter::write(entries, context.today, QDateTime::currentDateTimeUtc(), &skipped, store.items);
    // Checked before the target is opened, so an existing file keeps its content when the export
    // is refused.
    if (text.size() > ItemCalendarReader::MaxBytes) {
        // Written, it could not be imported again.
        context.err << tr("export: the calendar would be %1 MB, more than import takes (%2 MB); nothing was written.")
                           .arg(text.size() / (1024 * 1024))
                           .arg(ItemCalendarReader::MaxBytes / (1024 * 1024))
                    << Qt::endl;
        return SubcommandStatus::DataError;
    }
    for (const ItemCalendarWriter::Skipped &left : skipped) {
        context.err << tr("export: left out %1 \"%2\" of %3: %4")
                           .arg(left.entry.item.Time, left.entry.item.Message, left.entry.fileName, left.reason)
                    << '\n';
    }
    for (const RepeatingStore::Skipped &left : store.skipped)
        context.err << tr("export: left out %1/%2: %3").arg(RepeatingStore::FolderName, left.fileName, left.reason) << '\n';
    if (!store.listingError.isEmpty())
        context.err << tr("export: left out the repeating items: %1").arg(store.listingError) << '\n';
    // Taken together with the writer's own skipped list at the end: one unreadable file in the
    // store is enough to make the export incomplete.
    const bool storeWhole = store.skipped.isEmpty() && store.listingError.isEmpty();
    context.err.flush();

    if (target == QLatin1String("-")) {
        context.out << QString::fromUtf8(text);
        // The stream buffers, so a full disk or a closed pipe may show only once the text is
        // flushed; the status is tested after that.
        context.out.flush();
        if (context.out.status() != QTextStream::Ok) {
            context.err << tr("export: the calendar could not be written to standard output") << Qt::endl;
            return SubcommandStatus::DataError;
        }
    } else if (const QFileInfo info(target); info.exists() && !info.isFile()) {
        // A pipe, a terminal or a device (/dev/stdout, a FIFO): written into, never replaced by
        // a file of the same name.
        QFile file(target);
        // Unbuffered, so that write itself meets the device's error and not a later flush at
        // closing. A short write counts as a failure too.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text) != text.size()) {
            context.err << tr("export: %1 could not be written: %2").arg(target, file.errorString()) << Qt::endl;
            return SubcommandStatus::DataError;
        }
    } else {
        // A regular file is replaced whole or not at all: one that cannot be written keeps what
        // it held.
        QSaveFile file(target);
        // QSaveFile writes to a temporary file and puts it in place at commit. The order of the
        // tests matters: after a failed or short write commit is not reached, and the temporary
        // file is discarded.
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit()) {
            context.err << tr("export: %1 could not be written: %2").arg(target, file.errorString()) << Qt::endl;
            return SubcommandStatus::DataError;
        }
    }
    // The calendar has been written by now even when something was left out; the status tells a
    // script that it is not complete.
    return skipped.isEmpty() && storeWhole ? SubcommandStatus::Ok : SubcommandStatus::DataError;
}

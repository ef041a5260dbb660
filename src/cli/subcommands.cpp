/*
 * Keeps the table of subcommands and runs one of them as a whole process. Lookup by name, the help
 * text and the dispatch all read the same table, so a new command needs one new entry there. main
 * builds the context that a command works with, and what the command returns becomes the exit
 * status.
 */
#include "subcommands.h"

#include "appinfo.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <array>
#include <cstdio>

namespace Subcommands {

namespace {

// The order here is the order of the lines in the help text.
constexpr std::array Entries{
    Entry{"add", runAdd, "Adds an item: add TIME MESSAGE [--date DATE | --daily | --weekdays | --weekly DAY[,DAY] | --monthly N | --monthly-on last-fri | --yearly MM-DD] [--every N] [--from DATE] [--until DATE | --count N] [--before 15m]... [--zone Area/City]"},
    Entry{"list", runList, "Lists the items of a day or of several: list [DATE] [--days N] [--json]"},
    Entry{"remove", runRemove, "Removes one item: remove TIME MESSAGE [the option it was added with]"},
    Entry{"export", runExport, "Writes the items as iCalendar: export [FILE]"},
    Entry{"import", runImport, "Adds the events of an iCalendar file: import FILE"},
    Entry{"sync", runSync, "Syncs the items with a CalDAV calendar: sync [--server URL --user NAME [--calendar NAME]]"},
};

} // namespace

std::span<const Entry> table()
{
    return Entries;
}

// The comparison is exact and case-sensitive. The pointer leads into the constant table, so it
// stays valid and must not be freed.
const Entry *find(const QString &name)
{
    for (const Entry &entry : Entries) {
        if (name == QLatin1String(entry.name))
            return &entry;
    }
    return nullptr;
}

QString helpSection()
{
    QString text = QStringLiteral("Commands (none: the program starts in the notification area):\n");
    for (const Entry &entry : Entries) {
        // A width of -7 pads on the right: "add" gets four blanks, so the summaries line up. A
        // longer name would push its summary out of the column.
        if (entry.run)
            text += QStringLiteral("  %1  %2\n").arg(QLatin1String(entry.name), -7).arg(QLatin1String(entry.summary));
    }
    text += QStringLiteral("'%1 COMMAND --help' describes one of them.\n").arg(AppInfo::ProgramName);
    return text;
}

int main(int argc, char **argv, const Entry &entry, const QString &dataDirectory, const QStringList &arguments)
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(AppInfo::ProgramName);
    app.setApplicationVersion(AppInfo::version());

    // The files are declared before the streams and so outlive them: a stream writes what it still
    // buffers when it is destroyed. The early returns below depend on that for their messages.
    QFile outFile;
    QFile errFile;
    QFile inFile;
    outFile.open(stdout, QIODevice::WriteOnly);
    errFile.open(stderr, QIODevice::WriteOnly);
    inFile.open(stdin, QIODevice::ReadOnly);
    QTextStream out(&outFile);
    QTextStream err(&errFile);
    const QString name = QLatin1String(entry.name);
    // Checked before the data folder is prepared, so that a command that cannot run leaves the
    // disk alone.
    if (!entry.run) {
        err << AppInfo::ProgramName << ": '" << name << "' is not available in this build.\n";
        return SubcommandStatus::UsageError;
    }

    const QString requested = dataDirectory.isEmpty()
                                  ? AppInfo::defaultDataDirectory(QCoreApplication::applicationDirPath())
                                  : dataDirectory;
    QString error;
    const QString prepared = AppInfo::prepareDataDirectory(requested, &error);
    if (prepared.isEmpty()) {
        err << AppInfo::ProgramName << ' ' << name << ": " << error << '\n';
        return SubcommandStatus::DataError;
    }
    const SubcommandContext context{prepared, out, err, inFile, QDate::currentDate()};
    const int status = entry.run(context, arguments);
    out.flush();
    err.flush();
    return status;
}

} // namespace Subcommands

/*
 * Syncs the items once with a CalDAV calendar, after setting that calendar up when a server and
 * user are given. The service answers through callbacks, while a command has to run from top to
 * bottom, so waitFor turns each request into a blocking call. Setting up asks for the password,
 * finds the calendars, settles on one and stores the password and the account. The sync then loads
 * the account from the settings file, whether it was stored just now or by an earlier run.
 */
#include "subcommand.h"

#include "appinfo.h"
#include "itemarguments.h"
#include "syncaccount.h"
#include "syncaddress.h"
#include "syncmodule.h"
#include "syncservice.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QTextStream>

#include <optional>
#include <termios.h>
#include <unistd.h>

namespace {

const QString Command = QStringLiteral("sync");

QString tr(const char *text)
{
    return QCoreApplication::translate("SyncCommand", text);
}

// Runs the event loop until done() has been called.
template<typename Start>
void waitFor(Start start)
{
    // start is handed a callable that must be called for the wait to end. The callable refers to
    // locals of this function, so it must not be called after the wait is over.
    QEventLoop loop;
    bool done = false;
    start([&] {
        done = true;
        loop.quit();
    });
    // The answer may come while start is still running. Quitting a loop that does not run yet has
    // no effect, and exec() would then wait for a second answer, so the flag is checked first.
    if (!done)
        loop.exec();
}

// One line of standard input; where that is a terminal, asked for and not echoed.
QString readPassword(const SubcommandContext &context)
{
    // Only a QFile on the process's own standard input can count as a terminal. A pipe, a
    // redirected file or another device is read without a prompt.
    const auto *file = qobject_cast<const QFile *>(&context.in);
    const bool terminal = file && file->handle() == STDIN_FILENO && isatty(STDIN_FILENO);
    termios saved{};
    if (terminal && tcgetattr(STDIN_FILENO, &saved) == 0) {
        // The prompt goes to err, which keeps it out of redirected output. It is flushed because
        // the read below blocks.
        context.err << tr("Password: ") << Qt::flush;
        termios silent = saved;
        // Only the echo is turned off. The other modes stay as they were, so the terminal still
        // handles a line at a time and Backspace works.
        silent.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also drops what was typed before the prompt, so that stray keys do not become
        // part of the password.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    }
    QByteArray line = context.in.readLine();
    if (terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &saved);
        // The user's Enter was not echoed either, so the cursor is still on the prompt's line.
        context.err << '\n' << Qt::flush;
    }
    // Only line ends are cut, since a blank may belong to the password: "ab \r\n" becomes "ab ".
    // No input at all gives an empty string, which setUp refuses.
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    return QString::fromUtf8(line);
}

// Empty parts are skipped so that a closing slash makes no difference: /dav/ana/work/ and
// /dav/ana/work both give "work". A path of slashes alone gives an empty string.
QString lastSegment(const QUrl &url)
{
    const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
    return segments.isEmpty() ? QString() : segments.constLast();
}

// Shows both names of a calendar, because --calendar takes either of them.
QString calendarList(const QList<CalDavCalendar> &calendars)
{
    QString text;
    for (const CalDavCalendar &calendar : calendars)
        text += QStringLiteral("  %1 (%2)\n").arg(calendar.displayName, lastSegment(calendar.url));
    return text;
}

// Finds the user's calendars with the password from standard input, chooses one, and keeps the
// account and the password. Returns a status on failure, nothing when sync can go on.
std::optional<int> setUp(const SubcommandContext &context, SyncService &service, const QString &serverText,
                         const QString &user, const QString &calendarName)
{
    // A bare host name means the secure address.
    const QUrl server(serverText.contains(QLatin1String("://")) ? serverText : QStringLiteral("https://") + serverText);
    // The address is judged before the password is asked for, so a refused server costs the user
    // no typing.
    if (const QString refusal = SyncAddress::refusalOf(server); !refusal.isEmpty())
        return ItemArguments::dataError(context, Command, refusal);
    const QString password = readPassword(context);
    if (password.isEmpty())
        return ItemArguments::usageError(context, Command, tr("the password is read from standard input, and none came"));

    QObject owner;
    QString error;
    QList<CalDavCalendar> calendars;
    waitFor([&](auto done) {
        // done is captured by copy because it is a parameter of the enclosing lambda, which may
        // have returned when the answer comes. The results can be captured by reference, as
        // waitFor keeps this function's locals alive until then.
        service.findCalendars(server, user, password, &owner, [&, done](const QString &found, const QList<CalDavCalendar> &list) {
            error = found;
            calendars = list;
            done();
        });
    });
    if (!error.isEmpty())
        return ItemArguments::dataError(context, Command, error);
    if (calendars.isEmpty())
        return ItemArguments::dataError(context, Command, tr("%1 has no calendar of events for %2").arg(server.toDisplayString(), user));

    QList<CalDavCalendar> chosen;
    for (const CalDavCalendar &calendar : calendars) {
        // Without a name every calendar matches, so a sole calendar is taken unasked. A given name
        // must equal the display name or the last part of the address, case included.
        if (calendarName.isEmpty() || calendar.displayName == calendarName || lastSegment(calendar.url) == calendarName)
            chosen.append(calendar);
    }
    // Anything but one match is left to the user. With Work and Home on the server, "Wrk" matches
    // none and both are listed; if two are called Work, only those two are listed, and the ends of
    // their addresses tell them apart.
    if (chosen.size() != 1) {
        const QString why = chosen.isEmpty() && !calendarName.isEmpty()
                                ? tr("no calendar is called '%1'; the calendars are:").arg(calendarName)
                                : tr("choose a calendar with --calendar NAME:");
        context.err << AppInfo::ProgramName << ' ' << Command << ": " << why << '\n' << calendarList(chosen.isEmpty() ? calendars : chosen);
        return SubcommandStatus::UsageError;
    }

    const SyncAccount account{server, user, chosen.first().url,
                              chosen.first().displayName.isEmpty() ? lastSegment(chosen.first().url)
                                                                    : chosen.first().displayName};
    // The password first: without a keyring to keep it, sync stays off.
    QString keyringError;
    waitFor([&](auto done) {
        service.writePassword(account, password, &owner, [&, done](const QString &answer) {
            keyringError = answer;
            done();
        });
    });
    if (!keyringError.isEmpty())
        return ItemArguments::dataError(context, Command, tr("the password could not be kept: %1").arg(keyringError));
    QString saveError;
    // runSync loads the account back from this same file, so setting up counts as done only when
    // the save succeeds.
    if (!account.save(AppInfo::settingsFile(), &saveError))
        return ItemArguments::dataError(context, Command, saveError);
    context.out << tr("Syncing with the calendar \"%1\" of %2 at %3.")
                       .arg(account.calendarName, user, server.host())
                << '\n';
    return std::nullopt;
}

} // namespace

int runSync(const SubcommandContext &context, const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        tr("Syncs the items once with the calendar set up for them. With --server and --user, sets that "
           "calendar up first; the password is read from standard input and kept in the keyring."));
    const QCommandLineOption server(QStringLiteral("server"), tr("The CalDAV server's address (https://...)."),
                                    QStringLiteral("URL"));
    const QCommandLineOption user(QStringLiteral("user"), tr("The user name on that server."), QStringLiteral("NAME"));
    const QCommandLineOption calendar(QStringLiteral("calendar"),
                                      tr("The calendar to sync with, by its name; needed when there are several."),
                                      QStringLiteral("NAME"));
    const QCommandLineOption acceptDeletions(
        QStringLiteral("accept-deletions"),
        tr("Delete here the items whose events the calendar no longer lists, where that is most of them "
           "(a sync stops before it deletes so many, until confirmed with this option)."));
    parser.addOptions({server, user, calendar, acceptDeletions});
    if (const auto status = ItemArguments::parse(context, Command, parser, arguments))
        return *status;
    if (!parser.positionalArguments().isEmpty())
        return ItemArguments::usageError(context, Command, tr("unexpected argument '%1'").arg(parser.positionalArguments().constFirst()));
    // Three cases are refused: --server without --user, --user without --server, and --calendar
    // without --server. None of the three is fine and means a sync with the calendar already
    // stored.
    if (parser.isSet(server) != parser.isSet(user) || (parser.isSet(calendar) && !parser.isSet(server)))
        return ItemArguments::usageError(context, Command, tr("--server and --user go together (and --calendar with them)"));

    // Whatever comes next needs the module: a failure to load it is told first.
    QString loadError;
    SyncService *service = SyncModule::service(&loadError);
    if (!service)
        return ItemArguments::dataError(context, Command, loadError);

    if (parser.isSet(server)) {
        if (const auto status = setUp(context, *service, parser.value(server), parser.value(user), parser.value(calendar)))
            return *status;
    }

    // Read from the file even right after setUp, so a first sync starts from the same stored
    // account as later ones.
    const SyncAccount account = SyncAccount::load(AppInfo::settingsFile());
    if (!account.isSet())
        return ItemArguments::dataError(
            context, Command, tr("no calendar is set up; set one up with: %1 sync --server URL --user NAME").arg(AppInfo::ProgramName));

    QObject owner;
    SyncResult result;
    waitFor([&](auto done) {
        service->startSession(context.dataDirectory, account, parser.isSet(acceptDeletions), &owner,
                              [&result, done](const SyncResult &finished) {
            result = finished;
            done();
        });
    });
    // Told before the result is looked at, so these lines appear for a failed sync too.
    for (const QString &unheld : std::as_const(result.unheld))
        context.out << tr("Left on the server: %1").arg(unheld) << '\n';
    // This case must come before the general failure below, which would also match and leave out
    // the hint about --accept-deletions.
    if (!result.ok && result.deletionsHeld > 0)
        return ItemArguments::dataError(context, Command,
                                        result.error + QLatin1Char(' ')
                                            + tr("If they were deleted on the server on purpose, delete them here with: "
                                                 "%1 sync --accept-deletions")
                                                  .arg(AppInfo::ProgramName));
    if (!result.ok)
        return ItemArguments::dataError(context, Command, result.error);
    context.out << tr("Synced: %1 up, %2 down, %3 deleted here, %4 deleted on the server")
                       .arg(result.uploaded)
                       .arg(result.downloaded)
                       .arg(result.deletedHere)
                       .arg(result.deletedOnServer)
                << '\n';
    return SubcommandStatus::Ok;
}

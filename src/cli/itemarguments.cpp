/*
 * Turns the words after a subcommand's name into an Item, or into an exit status when help was
 * printed or the input was refused. readItem and readNewItem both run readAny, which sets up the
 * parser, splits the words into time and message, and counts the options that name a day. A plain
 * item leaves it with a kind and a file name; one that needs more goes through readRepeating and
 * leaves with item->repeating filled. The readers here return nothing to go on and a status to
 * stop, so callers pass a status straight up. Options must be added to the parser before parse
 * runs, since that call also prints the help and refuses unknown options.
 */
#include "itemarguments.h"

#include "appinfo.h"
#include "itemfieldrules.h"
#include "itemfilename.h"
#include "repeatingstore.h"
#include "serieszone.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

namespace ItemArguments {

namespace {

// The program and subcommand as one text. It starts the messages and also fills the place of the
// program's name in the list the parser reads.
QString programAnd(const QString &command)
{
    return AppInfo::ProgramName + u' ' + command;
}

// Any date with that weekday, month or day picks the file; 2024 is a leap year, and its
// January starts on a Monday.
constexpr int AnyLeapYear = 2024;

} // namespace

std::optional<QDate> readDate(const QString &text)
{
    // Text in this shape is decided here and not tried in the locale's form: 2026-02-30 matches
    // the pattern, is no real date, and gives nothing.
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (iso.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // The test for "yyyy" has to come first, because a format with "yyyy" contains "yy" as well.
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy"))) {
        // A short form with two digits of the year (12/24/26 in the US) reads them in the 1900s:
        // the whole year is taken too, and two digits are this century's.
        const QDate twoDigits = locale.toDate(text, format);
        // With M/d/yy, 12/24/26 is read as 1926 and becomes 2026 by adding 100 years. 12/24/2026
        // does not fit that format, so it falls through to the next attempt.
        if (twoDigits.isValid())
            return twoDigits.addYears(100);
        // Widens the format itself, M/d/yy to M/d/yyyy, so that the locale's order of day and
        // month and its separators stay as they are.
        const QDate whole = locale.toDate(text, QString(format).replace(QLatin1String("yy"), QLatin1String("yyyy")));
        if (whole.isValid())
            return whole;
        return std::nullopt;
    }
    const QDate date = locale.toDate(text, format);
    if (date.isValid())
        return date;
    return std::nullopt;
}

// Tries the digit, then weekday names, then the stems of the weekly files, and takes the first
// match. Callers that work with Qt's numbering have to convert the result with isoWeekday.
std::optional<int> readWeekday(const QString &text)
{
    const QString word = text.trimmed();
    // A single character from 0 to 6 counts. "7" or "01" passes on to the names and is refused
    // there, so Sunday as a digit is 0.
    if (word.size() == 1 && word[0] >= u'0' && word[0] <= u'6')
        return word[0].unicode() - u'0';
    // English comes first, so a word that names different days in English and in the user's
    // language means the English one.
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale()}) {
        // Qt counts Monday as 1 and Sunday as 7; the remainder by 7 turns Sunday into 0 and leaves
        // 1 to 6 alone.
        for (int day = 1; day <= 7; ++day) {
            for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                // Some languages write a weekday differently inside a date and on its own, so both
                // forms are compared.
                if (word.compare(locale.dayName(day, format), Qt::CaseInsensitive) == 0
                    || word.compare(locale.standaloneDayName(day, format), Qt::CaseInsensitive) == 0)
                    return day % 7;
            }
        }
    }
    // The index is returned as it is, so the table must keep Sunday first to agree with the
    // numbers above.
    for (int index = 0; index < int(WeekdayFileNames.size()); ++index) {
        if (word.compare(WeekdayFileNames[index], Qt::CaseInsensitive) == 0)
            return index;
    }
    return std::nullopt;
}

// Uses the parser's parse and not its process, which would print and end the program by itself.
// Here errors go to the context's streams and the caller gets a status.
std::optional<int> parse(const SubcommandContext &context, const QString &command, QCommandLineParser &parser,
                         const QStringList &arguments)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    // Qt takes the first entry of the list as the program's name and skips it; without that entry
    // the first real argument would be lost. Errors are looked at before --help, so an unknown
    // option next to --help is still a usage error.
    if (!parser.parse(QStringList(programAnd(command)) + arguments))
        return usageError(context, command, parser.errorText());
    if (parser.isSet(help)) {
        // The parser names the program as it was started, or not at all before an application.
        const QString text = parser.helpText();
        // The part from " [options]" on is kept and the name in front of it is replaced by the
        // program and subcommand.
        const qsizetype options = text.indexOf(QLatin1String(" [options]"));
        context.out << QStringLiteral("Usage: ") << programAnd(command) << (options < 0 ? QString() : text.mid(options));
        return SubcommandStatus::Ok;
    }
    return std::nullopt;
}

namespace {

// A word that says which half of the day: AM, pm, p.m. A lone A or P stays a word of the message
// ("7:00 a walk").
const QRegularExpression &halfOfDayWord()
{
    static const QRegularExpression word(QStringLiteral("^([ap])\\.?m\\.?$"), QRegularExpression::CaseInsensitiveOption);
    return word;
}

// The time as the words give it: "7:00 PM", "7:00PM", "7 pm" and "7 p.m." are one time, and an
// hour alone counts when AM or PM follows. What comes back is as the time field would take it
// typed; *used says how many words it took.
QString timeFromWords(const QStringList &words, qsizetype *used)
{
    QString time = words.constFirst().trimmed();
    *used = 1;
    // The second word is taken when it is a half of the day in full. Otherwise it belongs to the
    // message.
    if (words.size() > 1 && halfOfDayWord().match(words[1].trimmed()).hasMatch()) {
        time += u' ' + words[1].trimmed();
        *used = 2;
    }
    // The time field reads a full stop as a colon, which would spoil "p.m.".
    static const QRegularExpression marked(QStringLiteral("^(.*?)\\s*([ap])\\.?(m\\.?)?$"),
                                           QRegularExpression::CaseInsensitiveOption);
    // The first group takes as little as it can, so the spaces before the mark stay out of it: "7
    // p.m." gives "7" and "p". The m is optional here, so "7a" in one word is 7:00 AM, unlike "7
    // a" in two.
    const QRegularExpressionMatch match = marked.match(time);
    if (!match.hasMatch())
        return time;
    QString clock = match.captured(1);
    static const QRegularExpression hourAlone(QStringLiteral("^\\d{1,2}$"));
    // The minutes are added after a mark was found; a bare "7" has returned above and stays an
    // hour without minutes.
    if (hourAlone.match(clock).hasMatch())
        clock += QLatin1String(":00");
    return clock + u' ' + match.captured(2).toUpper() + u'M';
}

// Declared ahead because readAny calls it and stands before its definition.
std::optional<int> readRepeating(const SubcommandContext &context, const QString &command, const QCommandLineParser &parser,
                                 const QString &time, const QString &message, Item *item);

// The dialog's notice, and the time as it was typed.
QString invalidTime(const ItemFieldRules::CheckedFields &fields, const QStringList &words, qsizetype timeWords)
{
    // Quotes the words the time was made from, not the normalised text: for "25 pm" the user sees
    // '25 pm' and not '25:00 PM'.
    return fields.notice()
           + QStringLiteral(" '%1' is no time of day such as 09:30, 9:30 PM or 7 pm.").arg(words.mid(0, timeWords).join(u' '));
}

// Works for both public readers; richer adds the options of repeating items and the way to
// readRepeating. On a usage error *item may already have a new kind, so a caller must not use it
// once a status comes back.
std::optional<int> readAny(const SubcommandContext &context, const QString &command, const QString &description,
                           const QStringList &arguments, bool richer, Item *item)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("On that date only (2026-12-24, or as your locale writes dates)."),
                                  QStringLiteral("date"));
    const QCommandLineOption weekly(QStringLiteral("weekly"),
                                    richer ? QStringLiteral("Every week on those days (Monday or Mon,Thu; 0-6 from Sunday).")
                                           : QStringLiteral("Every week on that day (Monday, or 0-6 from Sunday)."),
                                    QStringLiteral("weekday"));
    const QCommandLineOption monthly(QStringLiteral("monthly"), QStringLiteral("Every month on that day (1-31)."),
                                     QStringLiteral("day"));
    const QCommandLineOption yearly(QStringLiteral("yearly"), QStringLiteral("Every year on that day (12-24)."),
                                    QStringLiteral("MM-DD"));
    parser.addOptions({date, weekly, monthly, yearly});
    // Without richer these options stay unknown to the parser, which then refuses them by itself.
    // The checks on them further down are therefore made under richer too.
    if (richer) {
        parser.addOptions({
            {QStringLiteral("daily"), QStringLiteral("Every day.")},
            {QStringLiteral("weekdays"), QStringLiteral("Every Monday to Friday.")},
            {QStringLiteral("monthly-on"), QStringLiteral("Every month on the n-th or last weekday: 2nd-tue, last-fri."),
             QStringLiteral("nth-day")},
            {QStringLiteral("every"), QStringLiteral("Every N days, weeks, months or years, with --daily, --weekly, --monthly, "
                                                     "--monthly-on or --yearly."),
             QStringLiteral("N")},
            {QStringLiteral("from"), QStringLiteral("The first date of a repeating item (today unless given)."),
             QStringLiteral("date")},
            {QStringLiteral("until"), QStringLiteral("The last date of a repeating item."), QStringLiteral("date")},
            {QStringLiteral("count"), QStringLiteral("Ends after N occurrences."), QStringLiteral("N")},
            {QStringLiteral("before"), QStringLiteral("Reminds that long before the time too: 15m, 2h, 1d, 1d12h; "
                                                      "may be given several times."),
             QStringLiteral("span")},
            {QStringLiteral("zone"), QStringLiteral("The time is in that time zone (Europe/Berlin, America/New_York, UTC), "
                                                    "so it keeps its moment wherever the computer is; without it the "
                                                    "computer's clock time."),
             QStringLiteral("Area/City")},
        });
    }
    parser.addPositionalArgument(QStringLiteral("time"),
                                 QStringLiteral("The time of day: 09:30, 9.30, 21:30, 9:30 PM, 9 pm; AM or PM after the time "
                                                "belongs to it."));
    parser.addPositionalArgument(QStringLiteral("message"),
                                 QStringLiteral("The message; several words make one. Put -- before a message that starts with -, "
                                                "and quotes around one whose first word is AM or PM (\"PM review\")."));
    // A status here also stands for help that was printed, so Ok ends the command just as an error
    // does.
    if (const auto status = parse(context, command, parser, arguments))
        return status;

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usageError(context, command, QStringLiteral("The time and the message are missing."));
    qsizetype timeWords = 0;
    const QString time = timeFromWords(words, &timeWords);
    // The words are joined with one space each, so wider gaps survive only inside a quoted
    // argument.
    const QString message = words.mid(timeWords).join(u' ');
    // Compared with the number of words the time took: "7 pm" alone is two words, both used, and
    // leaves no message.
    if (words.size() <= timeWords)
        return usageError(context, command, QStringLiteral("The message is missing."));

    // Counts values, not options, so --weekly Mon --weekly Thu makes 2 and is refused, instead of
    // the last one silently winning.
    int given = 0;
    for (const QCommandLineOption *option : {&date, &weekly, &monthly, &yearly}) {
        if (parser.isSet(*option))
            given += int(parser.values(*option).size());
    }
    if (richer) {
        // A flag such as --daily has no values and would count 0, so a set option counts at least
        // 1. --monthly-on has values and counts each of them.
        for (const char *name : {"daily", "weekdays", "monthly-on"})
            given += parser.isSet(QLatin1String(name)) ? int(qMax(parser.values(QLatin1String(name)).size(), qsizetype(1))) : 0;
        if (given > 1)
            return usageError(context, command,
                              QStringLiteral("Give one of --date, --daily, --weekdays, --weekly, --monthly, --monthly-on and "
                                             "--yearly, once."));
        // An interval of 1 adds nothing to what an item file says: --weekly Mon --every 1 stays a
        // plain weekly item, while --every 2 goes to the store. Text that is no number counts as
        // true as well, so that readRepeating reaches it and tells the error.
        bool everyOther = false;
        if (parser.isSet(QStringLiteral("every"))) {
            bool ok = false;
            everyOther = parser.value(QStringLiteral("every")).toInt(&ok) != 1 || !ok;
        }
        // Decides where the item will live. An option that is missing from this list would be
        // accepted and then dropped on the plain path, so a new option for repeating items has to
        // be added here too. A comma in --weekly is enough, because a plain weekly item has one
        // weekday.
        const bool repeating = everyOther || parser.isSet(QStringLiteral("daily")) || parser.isSet(QStringLiteral("weekdays"))
                               || parser.isSet(QStringLiteral("monthly-on")) || parser.isSet(QStringLiteral("from"))
                               || parser.isSet(QStringLiteral("until")) || parser.isSet(QStringLiteral("count"))
                               || parser.isSet(QStringLiteral("before")) || parser.isSet(QStringLiteral("zone"))
                               || parser.values(weekly).value(0).contains(u',')
                               || (parser.isSet(QStringLiteral("every")) && parser.values(QStringLiteral("every")).size() > 1);
        if (repeating) {
            // The fields are checked before the options are read, because readRepeating needs the
            // checked time and message, not the typed ones.
            const ItemFieldRules::CheckedFields fields = ItemFieldRules::checkFields(time, message);
            if (fields.refusal == ItemFieldRules::CheckedFields::Refusal::InvalidTime)
                return usageError(context, command, invalidTime(fields, words, timeWords));
            if (fields.refusal != ItemFieldRules::CheckedFields::Refusal::None)
                return usageError(context, command, fields.notice());
            return readRepeating(context, command, parser, fields.time, fields.message, item);
        }
    }
    if (given > 1)
        return usageError(context, command, QStringLiteral("Give one of --date, --weekly, --monthly and --yearly, once."));

    // Without an option the item is a dated one for the context's today; the branches below change
    // the kind, the day or both.
    item->kind = Daily;
    QDate day = context.today;
    if (parser.isSet(date)) {
        const auto read = readDate(parser.value(date));
        // Both texts go into one call of arg, so a %2 inside what the user typed is not taken for
        // a place to fill.
        if (!read)
            return usageError(context, command,
                              QStringLiteral("'%1' is no date; give it as 2026-12-24 or as %2.")
                                  .arg(parser.value(date), QLocale().toString(QDate(2026, 12, 24), QLocale::ShortFormat)));
        day = *read;
    } else if (parser.isSet(weekly)) {
        const auto read = readWeekday(parser.value(weekly));
        if (!read)
            return usageError(context, command,
                              QStringLiteral("'%1' is no weekday; give its name (Monday) or 0-6 from Sunday.")
                                  .arg(parser.value(weekly)));
        item->kind = Weekly;
        // "Thu" reads as 4 and gives 11 January 2024, a Thursday.
        day = QDate(AnyLeapYear, 1, 7).addDays(*read); // 7 January 2024 is a Sunday
    } else if (parser.isSet(monthly)) {
        bool ok = false;
        const int number = parser.value(monthly).toInt(&ok);
        if (!ok || number < 1 || number > 31)
            return usageError(context, command,
                              QStringLiteral("'%1' is no day of the month; give 1-31.").arg(parser.value(monthly)));
        item->kind = Monthly;
        // January has 31 days, so each number let through above makes a valid date.
        day = QDate(AnyLeapYear, 1, number);
    } else if (parser.isSet(yearly)) {
        static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch match = monthDay.match(parser.value(yearly));
        // The pattern checks the digits and QDate the calendar: 02-30 fails, while 02-29 passes
        // because the year is a leap year.
        const QDate read = match.hasMatch() ? QDate(AnyLeapYear, match.captured(1).toInt(), match.captured(2).toInt())
                                            : QDate();
        if (!read.isValid())
            return usageError(context, command,
                              QStringLiteral("'%1' is no day of the year; give it as MM-DD, 12-24 for 24 December.")
                                  .arg(parser.value(yearly)));
        item->kind = Yearly;
        day = read;
    }

    const ItemFieldRules::CheckedFields fields = ItemFieldRules::checkFields(time, message);
    switch (fields.refusal) {
    case ItemFieldRules::CheckedFields::Refusal::None:
        break;
    case ItemFieldRules::CheckedFields::Refusal::InvalidTime:
        return usageError(context, command, invalidTime(fields, words, timeWords));
    case ItemFieldRules::CheckedFields::Refusal::TimeBlank:
    case ItemFieldRules::CheckedFields::Refusal::MessageBlank:
        return usageError(context, command, fields.notice());
    }
    item->fileName = ItemFileName(item->kind, day);
    item->time = fields.time;
    item->message = fields.message;
    return std::nullopt;
}

// Reads a whole number from 1 to highest. A number too large for int fails the conversion and gets
// the same message. *number is written even when the check fails, so it holds good only when
// nothing is returned.
std::optional<int> readCount(const SubcommandContext &context, const QString &command, const QCommandLineParser &parser,
                             const QString &name, int highest, int *number)
{
    bool ok = false;
    *number = parser.value(name).toInt(&ok);
    if (!ok || *number < 1 || *number > highest || parser.values(name).size() > 1)
        return usageError(context, command, QStringLiteral("--%1 needs a number from 1 to %2, once.").arg(name).arg(highest));
    return std::nullopt;
}

// Writes *date on success alone, so a default put there beforehand survives a refusal. The
// parser's value gives the last of several, hence the separate check for more than one.
std::optional<int> readDateOption(const SubcommandContext &context, const QString &command, const QCommandLineParser &parser,
                                  const QString &name, QDate *date)
{
    const auto read = readDate(parser.value(name));
    if (!read || parser.values(name).size() > 1)
        return usageError(context, command,
                          QStringLiteral("--%1 needs one date; give it as 2026-12-24 or as %2.")
                              .arg(name, QLocale().toString(QDate(2026, 12, 24), QLocale::ShortFormat)));
    *date = *read;
    return std::nullopt;
}

// Qt's weekday (1 Monday to 7) from readWeekday's (0 Sunday to 6).
int isoWeekday(int fromSunday)
{
    return fromSunday == 0 ? 7 : fromSunday;
}

// Builds the fields in a local copy and hands them to *item at the end, so a refusal leaves *item
// as it was. The caller has already made sure that at most one option names the day, and that time
// and message passed checkFields.
std::optional<int> readRepeating(const SubcommandContext &context, const QString &command, const QCommandLineParser &parser,
                                 const QString &time, const QString &message, Item *item)
{
    using Frequency = RepeatRule::Frequency;
    RepeatingItem::Fields fields;
    fields.uid = RepeatingStore::newUid();
    fields.message = message;
    // The time must come in as HH:mm, as checkFields gives it; the typed form, such as "7:00 PM",
    // would not be read by this format.
    fields.time = QTime::fromString(time, QStringLiteral("HH:mm"));
    // Today is the default that --date or --from replaces below.
    fields.firstDate = context.today;
    RepeatRule &rule = fields.rule;

    auto isSet = [&](const char *name) { return parser.isSet(QLatin1String(name)); };
    auto value = [&](const char *name) { return parser.value(QLatin1String(name)); };
    // With --date the rule stays without a frequency: one day, here because of a reminder or a
    // zone. The same holds when no branch is taken, as with --before alone, and the day is then
    // today.
    if (isSet("date")) {
        if (isSet("every") || isSet("from") || isSet("until") || isSet("count"))
            return usageError(context, command,
                              QStringLiteral("--date is one day; --every, --from, --until and --count are for items that repeat."));
        if (const auto status = readDateOption(context, command, parser, QStringLiteral("date"), &fields.firstDate))
            return status;
    } else if (isSet("daily")) {
        rule.frequency = Frequency::Daily;
    } else if (isSet("weekdays")) {
        rule.frequency = Frequency::Weekly;
        rule.weekdays = {1, 2, 3, 4, 5};
    } else if (isSet("weekly")) {
        rule.frequency = Frequency::Weekly;
        // readWeekday trims each part, so a quoted "Mon, Thu" works like Mon,Thu.
        for (const QString &word : value("weekly").split(u',')) {
            const auto day = readWeekday(word);
            if (!day)
                return usageError(context, command,
                                  QStringLiteral("'%1' is no weekday; give its name (Monday) or 0-6 from Sunday.").arg(word));
            // Compared after conversion, so "Mon,1" names Monday twice and keeps it once.
            if (!rule.weekdays.contains(isoWeekday(*day)))
                rule.weekdays.append(isoWeekday(*day));
        }
        // Makes the stored list independent of the typed order: "Sun,Thu,Mon" becomes 1, 4, 7.
        std::sort(rule.weekdays.begin(), rule.weekdays.end());
    } else if (isSet("monthly")) {
        bool ok = false;
        rule.frequency = Frequency::Monthly;
        rule.monthDay = value("monthly").toInt(&ok);
        if (!ok || rule.monthDay < 1 || rule.monthDay > 31)
            return usageError(context, command, QStringLiteral("'%1' is no day of the month; give 1-31.").arg(value("monthly")));
    } else if (isSet("monthly-on")) {
        static const QRegularExpression form(QStringLiteral("^(1st|2nd|3rd|4th|5th|first|second|third|fourth|fifth|last)-(.+)$"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch match = form.match(value("monthly-on"));
        // Nothing stands for both a wrong form and an unknown weekday, so one message covers them.
        // The part after the hyphen takes what readWeekday takes: last-5 is the last Friday.
        const auto day = match.hasMatch() ? readWeekday(match.captured(2)) : std::nullopt;
        if (!day)
            return usageError(context, command,
                              QStringLiteral("'%1' is no weekday of the month; give 1st-mon to 5th-mon or last-fri.")
                                  .arg(value("monthly-on")));
        static const QStringList ordinals{QStringLiteral("1st"), QStringLiteral("2nd"), QStringLiteral("3rd"),
                                          QStringLiteral("4th"), QStringLiteral("5th")};
        static const QStringList words{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"),
                                       QStringLiteral("fourth"), QStringLiteral("fifth")};
        const QString which = match.captured(1).toLower();
        rule.frequency = Frequency::Monthly;
        rule.weekdays = {isoWeekday(*day)};
        // The list without the word gives -1, so the larger index is the one that was found:
        // "third" gives -1 and 2, and with 1 added the ordinal 3. The last weekday is -1, and
        // "last-fri" thus becomes weekday 5 with ordinal -1.
        rule.weekdayOrdinal = which == QLatin1String("last") ? -1 : int(qMax(ordinals.indexOf(which), words.indexOf(which))) + 1;
    } else if (isSet("yearly")) {
        static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch match = monthDay.match(value("yearly"));
        // The year serves to check the date, with 29 February allowed; month and day are what the
        // rule keeps.
        const QDate read = match.hasMatch() ? QDate(AnyLeapYear, match.captured(1).toInt(), match.captured(2).toInt()) : QDate();
        if (!read.isValid())
            return usageError(context, command,
                              QStringLiteral("'%1' is no day of the year; give it as MM-DD, 12-24 for 24 December.")
                                  .arg(value("yearly")));
        rule.frequency = Frequency::Yearly;
        rule.month = read.month();
        rule.monthDay = read.day();
    }

    if (isSet("every")) {
        // Asks the rule and not the options, so it has to come after the branches that set the
        // frequency. --weekdays needs its own test, because it sets a weekly rule that would
        // otherwise pass.
        if (!rule.repeats() || isSet("weekdays"))
            return usageError(context, command,
                              QStringLiteral("--every goes with --daily, --weekly, --monthly, --monthly-on or --yearly."));
        if (const auto status = readCount(context, command, parser, QStringLiteral("every"), 1000, &rule.interval))
            return status;
    }
    if ((isSet("until") || isSet("count") || isSet("from")) && !rule.repeats())
        return usageError(context, command, QStringLiteral("--from, --until and --count are for items that repeat."));
    if (isSet("until") && isSet("count"))
        return usageError(context, command, QStringLiteral("Give --until or --count, not both."));
    // Has to come before --until, which is compared with the first date.
    if (isSet("from")) {
        if (const auto status = readDateOption(context, command, parser, QStringLiteral("from"), &fields.firstDate))
            return status;
    }
    if (isSet("until")) {
        if (const auto status = readDateOption(context, command, parser, QStringLiteral("until"), &rule.until))
            return status;
        // The same day is allowed and leaves a range of one day. Without --from the first date is
        // today, so an earlier --until is refused.
        if (rule.until < fields.firstDate)
            return usageError(context, command, QStringLiteral("--until comes before the first date."));
    }
    if (isSet("count")) {
        if (const auto status = readCount(context, command, parser, QStringLiteral("count"), 100000, &rule.count))
            return status;
    }
    // Starts with the default offset, the reminder at the time itself; --before adds to it and
    // does not replace it.
    fields.reminders = {ReminderOffset{}};
    // Without --before the list of values is empty and the loop does nothing. An offset given
    // twice is kept once.
    for (const QString &text : parser.values(QStringLiteral("before"))) {
        const auto offset = ReminderOffset::read(text);
        if (!offset)
            return usageError(context, command,
                              QStringLiteral("'%1' is no span before the time; give 15m, 2h, 1d or 1d12h, a year at most.").arg(text));
        if (!fields.reminders.contains(*offset))
            fields.reminders.append(*offset);
    }
    // The name is looked up now, so an unknown zone is refused while the user can still correct
    // it, before the fields reach the item.
    if (isSet("zone")) {
        fields.zone = value("zone");
        if (parser.values(QStringLiteral("zone")).size() > 1 || !SeriesZone::find(fields.zone))
            return usageError(context, command,
                              QStringLiteral("'%1' is no time zone this system knows; give Area/City (Europe/Berlin) or UTC.")
                                  .arg(fields.zone));
    }
    // item->kind is left alone and says nothing about such an item; that item->repeating is set
    // tells it from a plain one.
    item->time = time;
    item->message = message;
    item->fileName.clear();
    item->repeating = fields;
    return std::nullopt;
}

} // namespace

// For items as the item files hold them.
std::optional<int> readItem(const SubcommandContext &context, const QString &command, const QString &description,
                            const QStringList &arguments, Item *item)
{
    return readAny(context, command, description, arguments, false, item);
}

// For new items, which may also repeat in richer ways; the caller has to look at item->repeating
// before it uses item->fileName.
std::optional<int> readNewItem(const SubcommandContext &context, const QString &command, const QString &description,
                               const QStringList &arguments, Item *item)
{
    return readAny(context, command, description, arguments, true, item);
}

// Returns the status so that a caller can tell the error and leave in one statement.
int usageError(const SubcommandContext &context, const QString &command, const QString &text)
{
    context.err << programAnd(command) << ": " << text << '\n'
                << QStringLiteral("Try '%1 --help'.").arg(programAnd(command)) << '\n';
    return SubcommandStatus::UsageError;
}

// Leaves out the hint to --help, since the arguments were in order and the help would not mend the
// data.
int dataError(const SubcommandContext &context, const QString &command, const QString &text)
{
    context.err << programAnd(command) << ": " << text << '\n';
    return SubcommandStatus::DataError;
}

// Daily comes out as "dated", because such an item stands for one date and not for each day.
// Yearly leaves the switch for the last return, which would also name a kind added later, so a new
// kind needs its own case.
QString kindName(ItemKind kind)
{
    switch (kind) {
    case Daily:
        return QStringLiteral("dated");
    case Weekly:
        return QStringLiteral("weekly");
    case Monthly:
        return QStringLiteral("monthly");
    case Yearly:
        break;
    }
    return QStringLiteral("yearly");
}

} // namespace ItemArguments

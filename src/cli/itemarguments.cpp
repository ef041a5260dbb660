#include "itemarguments.h"

#include "appinfo.h"
#include "itemfieldrules.h"
#include "itemfilename.h"

#include <QCommandLineParser>
#include <QLocale>
#include <QRegularExpression>
#include <QTextStream>

namespace ItemArguments {

namespace {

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
    static const QRegularExpression iso(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    if (iso.match(text).hasMatch()) {
        const QDate date = QDate::fromString(text, Qt::ISODate);
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    const QLocale locale;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy")) && format.contains(QLatin1String("yy"))) {
        // A short form with two digits of the year (12/24/26 in the US) reads them in the 1900s:
        // the whole year is taken too, and two digits are this century's.
        const QDate twoDigits = locale.toDate(text, format);
        if (twoDigits.isValid())
            return twoDigits.addYears(100);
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

std::optional<int> readWeekday(const QString &text)
{
    const QString word = text.trimmed();
    if (word.size() == 1 && word[0] >= u'0' && word[0] <= u'6')
        return word[0].unicode() - u'0';
    for (const QLocale &locale : {QLocale(QLocale::English), QLocale()}) {
        for (int day = 1; day <= 7; ++day) {
            for (const QLocale::FormatType format : {QLocale::LongFormat, QLocale::ShortFormat}) {
                if (word.compare(locale.dayName(day, format), Qt::CaseInsensitive) == 0
                    || word.compare(locale.standaloneDayName(day, format), Qt::CaseInsensitive) == 0)
                    return day % 7;
            }
        }
    }
    for (int index = 0; index < int(WeekdayFileNames.size()); ++index) {
        if (word.compare(WeekdayFileNames[index], Qt::CaseInsensitive) == 0)
            return index;
    }
    return std::nullopt;
}

std::optional<int> parse(const SubcommandContext &context, const QString &command, QCommandLineParser &parser,
                         const QStringList &arguments)
{
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")},
                                  QStringLiteral("Displays this help."));
    parser.addOption(help);
    if (!parser.parse(QStringList(programAnd(command)) + arguments))
        return usageError(context, command, parser.errorText());
    if (parser.isSet(help)) {
        // The parser names the program as it was started, or not at all before an application.
        const QString text = parser.helpText();
        const qsizetype options = text.indexOf(QLatin1String(" [options]"));
        context.out << QStringLiteral("Usage: ") << programAnd(command) << (options < 0 ? QString() : text.mid(options));
        return SubcommandStatus::Ok;
    }
    return std::nullopt;
}

std::optional<int> readItem(const SubcommandContext &context, const QString &command, const QString &description,
                            const QStringList &arguments, Item *item)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(description);
    const QCommandLineOption date(QStringLiteral("date"), QStringLiteral("On that date only (2026-12-24, or as your locale writes dates)."),
                                  QStringLiteral("date"));
    const QCommandLineOption weekly(QStringLiteral("weekly"), QStringLiteral("Every week on that day (Monday, or 0-6 from Sunday)."),
                                    QStringLiteral("weekday"));
    const QCommandLineOption monthly(QStringLiteral("monthly"), QStringLiteral("Every month on that day (1-31)."),
                                     QStringLiteral("day"));
    const QCommandLineOption yearly(QStringLiteral("yearly"), QStringLiteral("Every year on that day (12-24)."),
                                    QStringLiteral("MM-DD"));
    parser.addOptions({date, weekly, monthly, yearly});
    parser.addPositionalArgument(QStringLiteral("time"), QStringLiteral("The time of day: 09:30, 9.30, 9:30 PM."));
    parser.addPositionalArgument(QStringLiteral("message"),
                                 QStringLiteral("The message; several words make one. Put -- before a message that starts with -."));
    if (const auto status = parse(context, command, parser, arguments))
        return status;

    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usageError(context, command, QStringLiteral("The time and the message are missing."));
    if (words.size() < 2)
        return usageError(context, command, QStringLiteral("The message is missing."));

    int given = 0;
    for (const QCommandLineOption *option : {&date, &weekly, &monthly, &yearly}) {
        if (parser.isSet(*option))
            given += int(parser.values(*option).size());
    }
    if (given > 1)
        return usageError(context, command, QStringLiteral("Give one of --date, --weekly, --monthly and --yearly, once."));

    item->kind = Daily;
    QDate day = context.today;
    if (parser.isSet(date)) {
        const auto read = readDate(parser.value(date));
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
        day = QDate(AnyLeapYear, 1, 7).addDays(*read); // 7 January 2024 is a Sunday
    } else if (parser.isSet(monthly)) {
        bool ok = false;
        const int number = parser.value(monthly).toInt(&ok);
        if (!ok || number < 1 || number > 31)
            return usageError(context, command,
                              QStringLiteral("'%1' is no day of the month; give 1-31.").arg(parser.value(monthly)));
        item->kind = Monthly;
        day = QDate(AnyLeapYear, 1, number);
    } else if (parser.isSet(yearly)) {
        static const QRegularExpression monthDay(QStringLiteral("^(\\d{1,2})-(\\d{1,2})$"));
        const QRegularExpressionMatch match = monthDay.match(parser.value(yearly));
        const QDate read = match.hasMatch() ? QDate(AnyLeapYear, match.captured(1).toInt(), match.captured(2).toInt())
                                            : QDate();
        if (!read.isValid())
            return usageError(context, command,
                              QStringLiteral("'%1' is no day of the year; give it as MM-DD, 12-24 for 24 December.")
                                  .arg(parser.value(yearly)));
        item->kind = Yearly;
        day = read;
    }

    const ItemFieldRules::CheckedFields fields = ItemFieldRules::checkFields(words.constFirst(), words.mid(1).join(u' '));
    switch (fields.refusal) {
    case ItemFieldRules::CheckedFields::Refusal::None:
        break;
    case ItemFieldRules::CheckedFields::Refusal::InvalidTime:
        return usageError(context, command,
                          fields.notice() + QStringLiteral(" '%1' is no time of day such as 09:30 or 9:30 PM.").arg(words.constFirst()));
    case ItemFieldRules::CheckedFields::Refusal::TimeBlank:
    case ItemFieldRules::CheckedFields::Refusal::MessageBlank:
        return usageError(context, command, fields.notice());
    }
    item->fileName = ItemFileName(item->kind, day);
    item->time = fields.time;
    item->message = fields.message;
    return std::nullopt;
}

int usageError(const SubcommandContext &context, const QString &command, const QString &text)
{
    context.err << programAnd(command) << ": " << text << '\n'
                << QStringLiteral("Try '%1 --help'.").arg(programAnd(command)) << '\n';
    return SubcommandStatus::UsageError;
}

int dataError(const SubcommandContext &context, const QString &command, const QString &text)
{
    context.err << programAnd(command) << ": " << text << '\n';
    return SubcommandStatus::DataError;
}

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

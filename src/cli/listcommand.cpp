#include "datetext.h"
#include "dayrow.h"
#include "itemarguments.h"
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
                                  QStringLiteral("One JSON document for scripts: {\"items\": [{\"date\", \"time\", \"message\", \"kind\"}]}."));
    parser.addOptions({days, json});
    parser.addPositionalArgument(QStringLiteral("date"), QStringLiteral("The first day (2026-12-24, or as your locale writes dates)."),
                                 QStringLiteral("[date]"));
    if (const auto status = ItemArguments::parse(context, command, parser, arguments))
        return *status;

    const QStringList words = parser.positionalArguments();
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
    const int count = parser.value(days).toInt(&ok);
    if (!ok || count < 1 || parser.values(days).size() > 1)
        return ItemArguments::usageError(context, command,
                                         QStringLiteral("--days needs a number of days from 1 on, once."));

    QJsonArray items;
    for (int offset = 0; offset < count; ++offset) {
        const QDate date = first.addDays(offset);
        std::vector<DayRow> rows = readDayRows(context.dataDirectory, DayFiles(date));
        sortRowsByTime(rows);
        if (parser.isSet(json)) {
            for (const DayRow &row : rows) {
                items.append(QJsonObject{{QStringLiteral("date"), date.toString(Qt::ISODate)},
                                         {QStringLiteral("time"), row.time},
                                         {QStringLiteral("message"), row.message},
                                         {QStringLiteral("kind"), ItemArguments::kindName(row.kind)}});
            }
            continue;
        }
        if (offset > 0)
            context.out << '\n';
        context.out << DateText::longDate(date) << '\n';
        if (rows.empty())
            context.out << "  (no items)\n";
        for (const DayRow &row : rows)
            context.out << "  " << qSetFieldWidth(5) << Qt::left << row.time << qSetFieldWidth(0) << "  "
                        << qSetFieldWidth(7) << ItemArguments::kindName(row.kind) << qSetFieldWidth(0) << "  "
                        << row.message << '\n';
    }
    if (parser.isSet(json))
        context.out << QJsonDocument(QJsonObject{{QStringLiteral("items"), items}}).toJson(QJsonDocument::Indented);
    return SubcommandStatus::Ok;
}

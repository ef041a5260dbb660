#pragma once

#include "item.h"
#include "repeatingitem.h"
#include "subcommand.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// What the subcommands share in reading their arguments: dates, weekdays, the kind options of
// add and remove, and the way a usage error is told.
namespace ItemArguments {

// ISO 8601 (2026-12-24), or the short form of the user's locale (24/12/2026 in the UK).
std::optional<QDate> readDate(const QString &text);

// 0 (Sunday) to 6, from a weekday's name in English or the user's locale, whole or short, in
// any case; the weekly file's stem ("Mondays"); or the digit itself.
std::optional<int> readWeekday(const QString &text);

// A time and a message, where they go, as add and remove take them.
struct Item
{
    ItemKind kind = Daily;
    QString fileName; // the bare name of the item file
    QString time;     // "hh:mm"
    QString message;
    // Set when the item repeats or reminds in a way the item files cannot hold; then it goes to
    // the store of repeating items, and fileName is empty.
    std::optional<RepeatingItem::Fields> repeating;
};

// Reads "TIME MESSAGE... [--date DATE | --weekly WEEKDAY | --monthly DAY | --yearly MM-DD]"
// with the new item dialog's rules for the fields; no option: the context's today. A word AM or
// PM after TIME belongs to it (7 PM, 7:00 p.m.); the words after that make one message. On --help, prints the help and returns Ok; on a usage error, tells it
// and returns UsageError; otherwise returns nothing and fills *item.
std::optional<int> readItem(const SubcommandContext &context, const QString &command, const QString &description,
                            const QStringList &arguments, Item *item);

// As readItem, and also the options of repeating items: --daily, --weekdays, --weekly DAY[,DAY],
// --monthly-on last-fri, --every N, --from, --until, --count, --before (repeatable), --zone.
// What one of the item files holds (one of the four kinds, every 1, no end, no first date, no
// earlier reminder, no zone) goes there as readItem gives it; the rest fills item->repeating.
std::optional<int> readNewItem(const SubcommandContext &context, const QString &command, const QString &description,
                               const QStringList &arguments, Item *item);

// Parses arguments (those after the subcommand's name) with the parser, which knows the
// subcommand's options; adds --help. Returns Ok after printing the help, UsageError after an
// error, nothing when the command goes on.
std::optional<int> parse(const SubcommandContext &context, const QString &command, QCommandLineParser &parser,
                         const QStringList &arguments);

// Tells a usage error with the hint to --help; returns UsageError.
int usageError(const SubcommandContext &context, const QString &command, const QString &text);
// Tells why the data could not be read or written; returns DataError.
int dataError(const SubcommandContext &context, const QString &command, const QString &text);

// "dated", "weekly", "monthly" or "yearly": the kind as list and its JSON call it.
QString kindName(ItemKind kind);
// The kind list and its JSON give an occurrence of a repeating item.
inline const QString RepeatingKindName = QStringLiteral("repeats");

} // namespace ItemArguments

/*
 * Deletes one record from an item file. The arguments are first turned into an item and the file
 * it belongs to, then the file is searched for that item, and the record found is removed. Each of
 * these steps can end the command early with its own status.
 */
#include "clocktime.h"
#include "itemarguments.h"
#include "itemfile.h"
#include "subcommands.h"

#include <QCoreApplication>

#include <cerrno>

int runRemove(const SubcommandContext &context, const QStringList &arguments)
{
    const QString command = QStringLiteral("remove");
    ItemArguments::Item item;
    if (const auto status = ItemArguments::readItem(
            context, command,
            QStringLiteral("Removes one item, as Delete does; give the option it was added with (none: today's)."),
            arguments, &item))
        return *status;

    // The record as the file holds it: a file written by hand may say 9:30 for 09:30.
    std::optional<Item> stored;
    // The time is normalised only to compare. The candidate keeps the file's spelling, so a search
    // for 09:30 that meets 9:30 passes 9:30 on to RemoveItem.
    for (const Item &candidate : ReadItems(context.dataDirectory, item.fileName)) {
        if (candidate.Message == item.message && ClockTime::normalise(candidate.Time) == item.time) {
            stored = candidate;
            break;
        }
    }
    const QString what = QCoreApplication::translate("ItemCommands", "The item could not be deleted.");
    if (!stored)
        return ItemArguments::dataError(context, command,
                                        QStringLiteral("%1 holds no item \"%2 %3\".").arg(item.fileName, item.time, item.message));
    const ItemFileResult result = RemoveItem(context.dataDirectory, item.fileName, stored->Time, stored->Message);
    if (!result)
        return ItemArguments::dataError(
            context, command, itemFileFailureNotice(what, context.dataDirectory, item.fileName, result));
    return SubcommandStatus::Ok;
}

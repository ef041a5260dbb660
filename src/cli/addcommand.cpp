/*
 * Turns the command's arguments into one new item and stores it in one of two places. A repeating
 * item is built and saved through RepeatingStore; any other is appended to its item file.
 * Arguments that make no item end in a usage error, and a failed write in a data error.
 */
#include "itemarguments.h"
#include "itemfile.h"
#include "repeatingstore.h"
#include "subcommands.h"

#include <QCoreApplication>

int runAdd(const SubcommandContext &context, const QStringList &arguments)
{
    const QString command = QStringLiteral("add");
    ItemArguments::Item item;
    // A status here ends the command. Its presence is tested and not its value, so a status of
    // zero returns as well.
    if (const auto status = ItemArguments::readNewItem(
            context, command,
            QStringLiteral("Adds an item, as the New Item dialog does; no option: for today. An item that repeats in a "
                           "way the item files cannot hold, ends, has a time zone or reminds earlier goes to the folder "
                           "Repeating of the data folder."),
            arguments, &item))
        return *status;
    if (item.repeating) {
        QString error;
        // Options can be readable one by one and still make no valid item together; that counts as
        // a usage error, and nothing has been written yet.
        const auto repeating = RepeatingItem::create(*item.repeating, &error);
        if (!repeating)
            return ItemArguments::usageError(context, command, QStringLiteral("The item cannot be made: %1.").arg(error));
        const ItemFileResult result = RepeatingStore::save(context.dataDirectory, *repeating);
        if (!result)
            return ItemArguments::dataError(
                context, command,
                itemFileFailureNotice(QCoreApplication::translate("frmNewItem", "The item could not be added."),
                                      RepeatingStore::folder(context.dataDirectory),
                                      RepeatingStore::fileName(repeating->uid()), result));
        // The repeating item is complete in the store, so it must not go on to AppendItem as well.
        return SubcommandStatus::Ok;
    }
    // Under the data folder's lock, from the file as it stands: a running copy's change or
    // another add at the same moment is kept.
    const ItemFileResult result = AppendItem(context.dataDirectory, item.fileName, item.time, item.message);
    if (!result)
        return ItemArguments::dataError(
            context, command,
            itemFileFailureNotice(QCoreApplication::translate("frmNewItem", "The item could not be added."),
                                  context.dataDirectory, item.fileName, result));
    return SubcommandStatus::Ok;
}

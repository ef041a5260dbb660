#include "itemarguments.h"
#include "itemfile.h"
#include "subcommands.h"

#include <QCoreApplication>

int runAdd(const SubcommandContext &context, const QStringList &arguments)
{
    const QString command = QStringLiteral("add");
    ItemArguments::Item item;
    if (const auto status = ItemArguments::readItem(
            context, command, QStringLiteral("Adds an item, as the New Item dialog does; no option: for today."),
            arguments, &item))
        return *status;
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

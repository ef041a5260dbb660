#include "itemcommands.h"

#include "daylistview.h"
#include "frmitem.h"
#include "frmnewitem.h"
#include "itemfile.h"
#include "noticebox.h"

#include <QCoreApplication>

#include <cerrno>

namespace ItemCommands {

void addItem(const ItemDay &day, QWidget *owner)
{
    frmNewItem dialog(day, owner);
    dialog.exec();
}

void editItem(const ItemDay &day, QWidget *owner)
{
    if (!day.list || day.list->selectedRow() == 0)
        return;
    frmItem dialog(day, owner);
    dialog.exec();
}

void deleteItem(const ItemDay &day)
{
    if (!day.list)
        return;
    const int row = day.list->selectedRow();
    if (row == 0)
        return;
    const QString &file = day.files[day.list->rowKind(row)];
    const ItemFileResult result = RemoveItem(day.dataDirectory, file, day.list->rowTime(row), day.list->rowMessage(row));
    // A file gone in the meantime holds the item no more: the row goes.
    if (!result && result.error() != ENOENT) {
        // The row stays, as the item does in its file.
        const QString what = QCoreApplication::translate("ItemCommands", "The item could not be deleted.");
        NoticeBox &notices = day.notices ? *day.notices : NoticeBox::standard();
        notices.showNotice(day.list->window(), itemFileFailureNotice(what, day.dataDirectory, file, result));
        return;
    }
    day.list->removeRow(row);
}

void doubleClick(const ItemDay &day, QWidget *owner)
{
    if (day.list && day.list->selectedRow() != 0)
        editItem(day, owner);
    else
        addItem(day, owner);
}

} // namespace ItemCommands

/*
 * Carries out the add, edit, delete and double-click commands for the selected day. Adding and
 * editing run a modal dialog that does its own storing, and report whether it was accepted.
 * Deleting works directly on the file and then on the list.
 */
#include "itemcommands.h"

#include "daylistview.h"
#include "frmitem.h"
#include "frmnewitem.h"
#include "itemfile.h"
#include "noticebox.h"

#include <QCoreApplication>

#include <cerrno>

namespace ItemCommands {

bool addItem(const ItemDay &day, QWidget *owner)
{
    frmNewItem dialog(day, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool editItem(const ItemDay &day, QWidget *owner)
{
    // Row 0 means that nothing is selected. This is checked before the dialog is built, as it
    // works on the selected row.
    if (!day.list || day.list->selectedRow() == 0)
        return false;
    frmItem dialog(day, owner);
    return dialog.exec() == QDialog::Accepted;
}

bool deleteItem(const ItemDay &day)
{
    if (!day.list)
        return false;
    const int row = day.list->selectedRow();
    if (row == 0)
        return false;
    const QString &file = day.files[day.list->rowKind(row)];
    // The row's kind picks the file, and its time and message together identify the record.
    const ItemFileResult result = RemoveItem(day.dataDirectory, file, day.list->rowTime(row), day.list->rowMessage(row));
    // A file gone in the meantime holds the item no more: the row goes.
    if (!result && result.error() != ENOENT) {
        // The row stays, as the item does in its file.
        const QString what = QCoreApplication::translate("ItemCommands", "The item could not be deleted.");
        NoticeBox &notices = day.notices ? *day.notices : NoticeBox::standard();
        notices.showNotice(day.list->window(), itemFileFailureNotice(what, day.dataDirectory, file, result));
        return false;
    }
    // Last, so that the row is still there to be read and remains if the file could not be
    // changed.
    day.list->removeRow(row);
    return true;
}

bool doubleClick(const ItemDay &day, QWidget *owner)
{
    if (day.list && day.list->selectedRow() != 0)
        return editItem(day, owner);
    return addItem(day, owner);
}

} // namespace ItemCommands

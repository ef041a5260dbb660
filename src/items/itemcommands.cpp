#include "itemcommands.h"

#include "daylistview.h"
#include "frmitem.h"
#include "frmnewitem.h"
#include "itemfile.h"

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
    RemoveItem(day.dataDirectory, day.files[day.list->rowKind(row)], day.list->rowTime(row),
               day.list->rowMessage(row));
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

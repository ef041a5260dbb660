#pragma once

#include "itemday.h"

class QWidget;

// The main window's item commands on the selected day. The dialogs are modal over the owner
// only, so that a reminder shown meanwhile can be answered. Each command returns whether it
// changed an item.
namespace ItemCommands {

// Add: the new item dialog.
bool addItem(const ItemDay &day, QWidget *owner);

// Edit: the edit dialog for the selected row; nothing without one.
bool editItem(const ItemDay &day, QWidget *owner);

// Delete, without a question: the selected row's item leaves the file of its kind (one record,
// when the file holds identical ones), and the row leaves the list, which is not sorted again. Nothing without a selected row. When the file
// cannot be changed, a notice says why and the row stays.
bool deleteItem(const ItemDay &day);

// A double click on the list: the edit dialog for the selected row, else the new item dialog.
bool doubleClick(const ItemDay &day, QWidget *owner);

} // namespace ItemCommands

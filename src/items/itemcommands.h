#pragma once

#include "itemday.h"

class QWidget;

// The main window's item commands on the selected day. The dialogs are modal over the owner.
namespace ItemCommands {

// Add: the new item dialog.
void addItem(const ItemDay &day, QWidget *owner);

// Edit: the edit dialog for the selected row; nothing without one.
void editItem(const ItemDay &day, QWidget *owner);

// Delete, without a question: the selected row's item leaves the file of its kind (one record,
// when the file holds identical ones), and the row leaves the list, which is not sorted again. Nothing without a selected row. When the file
// cannot be changed, a notice says why and the row stays.
void deleteItem(const ItemDay &day);

// A double click on the list: the edit dialog for the selected row, else the new item dialog.
void doubleClick(const ItemDay &day, QWidget *owner);

} // namespace ItemCommands

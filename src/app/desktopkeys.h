#pragma once

class QAbstractButton;
class QWidget;

// The keys people expect in the main window: Delete on the day list and Ctrl+N do what the
// Delete and Add buttons do, questions included. Each presses its button, so a disabled button
// does nothing by key either.
namespace DesktopKeys {

void attach(QWidget *window, QWidget *dayList, QAbstractButton *add, QAbstractButton *remove);

} // namespace DesktopKeys

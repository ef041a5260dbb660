#pragma once

class QAbstractButton;
class QWidget;

// The keys people expect in the main window: Delete on the day list and Ctrl+N do what the
// Delete and Add buttons do, questions included, and Esc presses Minimise, as a cancel button.
// Each presses its button, so a disabled button does nothing by key either.
namespace DesktopKeys {

struct Buttons
{
    QAbstractButton *add;
    QAbstractButton *remove;
    QAbstractButton *minimise;
};

void attach(QWidget *window, QWidget *dayList, const Buttons &buttons);

} // namespace DesktopKeys

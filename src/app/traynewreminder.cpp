#include "traynewreminder.h"

#include "frmnewitem.h"
#include "itemday.h"

namespace TrayNewReminder {

QDate add(const QDate &day, const QString &dataDirectory)
{
    // No list: the dialog writes the files only; the window reads them when it shows that day.
    frmNewItem dialog(ItemDay{nullptr, day, DayFiles(day), dataDirectory});
    // Nothing is open under it that could show it a way back.
    dialog.setAttribute(Qt::WA_QuitOnClose, false);
    return dialog.exec() == QDialog::Accepted ? day : QDate();
}

} // namespace TrayNewReminder

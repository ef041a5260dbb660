/*
 * Deletes or edits the series behind the selected row of the day list, when that row is an
 * occurrence. Deletion asks first, then either removes the series' file or reads it afresh, marks
 * the one occurrence as skipped and saves it; editing hands over to the dialog. After a change the
 * folder is reloaded and then the day list. A refusal or a failure returns false, and a failed
 * deletion also shows a notice.
 */
#include "repeatingrowactions.h"

#include "appinfo.h"
#include "daylistview.h"
#include "itemfileresult.h"
#include "noticebox.h"
#include "repeatingfolder.h"
#include "repeatingitemcommands.h"
#include "repeatingstore.h"

#include <QCoreApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("RepeatingRowActions", text);
}

DayRow selected(const ItemDay &day)
{
    return day.list ? day.list->row(day.list->selectedRow()) : DayRow{};
}

NoticeBox &notices(const ItemDay &day)
{
    return day.notices ? *day.notices : NoticeBox::standard();
}

// The item as its file holds it now, not as it was read: another program may have changed it.
std::optional<RepeatingItem> readItem(const QString &dataDirectory, const QString &uid, QString *error)
{
    QFile file(RepeatingStore::folder(dataDirectory) + u'/' + RepeatingStore::fileName(uid));
    if (!file.open(QIODevice::ReadOnly)) {
        *error = file.errorString();
        return std::nullopt;
    }
    // A file longer than MaxFileBytes is parsed only up to that length. An item that cannot be
    // parsed comes back empty and passes over the UID check below, so the caller handles it like a
    // file that could not be opened.
    auto item = RepeatingItem::fromICalendar(file.read(RepeatingStore::MaxFileBytes), error);
    // Without this test, a file that now holds another series would have the occurrence skipped in
    // that one.
    if (item && item->uid() != uid) {
        *error = tr("The file holds another item.");
        return std::nullopt;
    }
    return item;
}

} // namespace

RepeatingRowActions::RepeatingRowActions(RepeatingFolder &folder)
    : m_folder(folder)
{
}

bool RepeatingRowActions::onOccurrence(const ItemDay &day)
{
    return selected(day).isOccurrence();
}

RepeatingRowActions::Choice RepeatingRowActions::askStandard(QWidget *owner, const DayRow &row)
{
    QMessageBox ask(QMessageBox::Question, AppInfo::AppTitle,
                    tr("\"%1\" repeats. Delete only this occurrence, or the whole series?").arg(row.message),
                    QMessageBox::Cancel, owner);
    QPushButton *only = ask.addButton(tr("This &Occurrence"), QMessageBox::AcceptRole);
    QPushButton *series = ask.addButton(tr("Whole &Series"), QMessageBox::DestructiveRole);
    ask.setDefaultButton(only);
    ask.exec();
    // Cancel, Escape and closing the box match neither pointer and end in Choice::Cancel, so
    // nothing is deleted without one of the two buttons.
    if (ask.clickedButton() == only)
        return Choice::ThisOccurrence;
    if (ask.clickedButton() == series)
        return Choice::WholeSeries;
    return Choice::Cancel;
}

bool RepeatingRowActions::deleteRow(const ItemDay &day, QWidget *owner)
{
    // Held as a copy: the standard question below runs its own event loop, during which the list
    // may load other rows.
    const DayRow row = selected(day);
    if (!row.isOccurrence())
        return false;
    const Choice choice = m_ask(owner, row);
    if (choice == Choice::Cancel)
        return false;
    const QString fileName = RepeatingStore::FolderName + u'/' + RepeatingStore::fileName(row.seriesUid);
    ItemFileResult result;
    if (choice == Choice::WholeSeries) {
        result = RepeatingStore::remove(day.dataDirectory, row.seriesUid);
    } else {
        QString error;
        std::optional<RepeatingItem> item = readItem(day.dataDirectory, row.seriesUid, &error);
        if (!item) {
            notices(day).showNotice(owner, tr("The occurrence could not be deleted: %1 cannot be read (%2).")
                                               .arg(fileName, error));
            // The file may have gone or changed since the row was loaded, so the folder is read
            // again even though nothing was deleted.
            m_folder.reload();
            return false;
        }
        item->skip(row.recurrenceId);
        result = RepeatingStore::save(day.dataDirectory, *item);
    }
    if (!result) {
        notices(day).showNotice(owner, itemFileFailureNotice(choice == Choice::WholeSeries
                                                                 ? tr("The series could not be deleted.")
                                                                 : tr("The occurrence could not be deleted."),
                                                             day.dataDirectory, fileName, result));
        return false;
    }
    m_folder.reload();
    // The series' other rows of the day go with it, or a skipped one alone.
    day.list->LoadDayItems(day.dataDirectory, day.files);
    return true;
}

bool RepeatingRowActions::editRow(const ItemDay &day, QWidget *owner)
{
    const DayRow row = selected(day);
    if (!row.isOccurrence())
        return false;
    if (!editRepeating(owner, day.dataDirectory, row.seriesUid, row.recurrenceId))
        return false;
    m_folder.reload();
    day.list->LoadDayItems(day.dataDirectory, day.files);
    return true;
}

/*
 * Edits the item selected in the day list. Loading remembers the row with its kind and old texts;
 * storing hands old and new texts to ReplaceItem() and updates the list once the file has changed.
 */
#include "frmitem.h"

#include "daylistview.h"
#include "itemfile.h"

#include <QLineEdit>

frmItem::frmItem(const ItemDay &day, QWidget *parent)
    : ItemDialog(QStringLiteral("frmItem"), tr("Edit Item"), 1080, day.notices, parent)
    , m_day(day)
{
    Form_Load();
}

void frmItem::Form_Load()
{
    if (!m_day.list)
        return;
    // With no row selected this is 0, for which the list gives Daily and empty texts.
    m_row = m_day.list->selectedRow();
    EditKind = qint16(m_day.list->rowKind(m_row));
    OldTime = m_day.list->rowTime(m_row);
    OldMessage = m_day.list->rowMessage(m_row);
    txtTime->setText(OldTime);
    txtMessage->setText(OldMessage);
}

QString frmItem::storeItem(const QString &time, const QString &message)
{
    // Every kind beyond Monthly goes to the day-and-month file.
    const ItemKind kind = EditKind >= Daily && EditKind <= Monthly ? ItemKind(EditKind) : Yearly;
    const ItemFileResult result = ReplaceItem(m_day.dataDirectory, m_day.files[kind], OldTime, OldMessage,
                                              time, message);
    // The notice is returned before the list is touched, so the list still shows the old texts; an
    // empty string means success.
    if (!result)
        return itemFileFailureNotice(tr("The item could not be changed."), m_day.dataDirectory,
                                     m_day.files[kind], result);
    if (m_day.list) {
        // The texts must be set before sorting, which can move the item away from m_row.
        m_day.list->setRow(m_row, time, message);
        m_day.list->SortItemsByTime();
    }
    return {};
}

/*
 * Stores what the user entered for a new item, in one of two places. storeItem asks the repeat
 * controls whether the choice fits an item file. If it does, the item is appended there and then
 * shown in the day list; otherwise storeRepeatingItem builds a RepeatingItem and saves it to the
 * store. Both return an empty text on success and a notice on failure, and that result decides
 * whether the dialog closes.
 */
#include "frmnewitem.h"

#include "clocktime.h"
#include "daylistview.h"
#include "itemfile.h"
#include "repeatchoice.h"
#include "repeatingstore.h"

frmNewItem::frmNewItem(const ItemDay &day, QWidget *parent)
    : ItemDialog(QStringLiteral("frmNewItem"), tr("New Item"), RepeatChoice::ButtonsTop, day.notices, parent)
    , m_day(day)
{
    m_repeat = new RepeatChoice(this, day.date);
    setMiddleControls(m_repeat->controls());
}

ItemKind frmNewItem::chosenKind() const
{
    // A choice outside the four kinds also comes back as Daily, so this result alone does not tell
    // the two apart.
    return m_repeat->chosenKind().value_or(Daily);
}

QString frmNewItem::storeItem(const QString &time, const QString &message)
{
    const std::optional<ItemKind> fileKind = m_repeat->itemFileKind();
    if (!fileKind)
        return storeRepeatingItem(time, message);
    const ItemKind kind = *fileKind;
    // The row only once the file holds the item: a row the file lacks would vanish at the next
    // reload, and a reminder would be announced that is not kept.
    const ItemFileResult result = AppendItem(m_day.dataDirectory, m_day.files[kind], time, message);
    if (!result)
        return itemFileFailureNotice(tr("The item could not be added."), m_day.dataDirectory,
                                     m_day.files[kind], result);
    // Without a list the item is only in the file. The row is appended at the end, so the sort has
    // to follow.
    if (m_day.list) {
        m_day.list->appendRow(kind, time, message);
        m_day.list->SortItemsByTime();
    }
    return {};
}

QString frmNewItem::storeRepeatingItem(const QString &time, const QString &message)
{
    RepeatingItem::Fields fields;
    fields.uid = RepeatingStore::newUid();
    fields.message = message;
    fields.firstDate = m_day.date;
    fields.time = ClockTime::read(time).value_or(QTime());
    fields.rule = m_repeat->rule();
    fields.reminders = m_repeat->reminders();
    QString why;
    // create() may refuse the fields; nothing has been written by then, and its reason goes into
    // the notice.
    const std::optional<RepeatingItem> item = RepeatingItem::create(fields, &why);
    if (!item)
        return tr("The item could not be added: %1.").arg(why);
    const ItemFileResult result = RepeatingStore::save(m_day.dataDirectory, *item);
    if (!result)
        return itemFileFailureNotice(tr("The item could not be added."), m_day.dataDirectory,
                                     RepeatingStore::FolderName + u'/' + RepeatingStore::fileName(fields.uid), result);
    return {};
}

/*
 * Looks an item up by UID in freshly loaded contents, settles the scope of the edit and runs the
 * edit dialog on it. A recurrence id leads to the scope question only if the item has a rule and
 * the occurrence is still found; otherwise the scope stays the whole series. An item or occurrence
 * that is gone ends in a notice and false, as does a cancelled question without the notice.
 */
#include "repeatingitemcommands.h"

#include "noticebox.h"
#include "repeatingstore.h"
#include "seriesexpansion.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include <libical/ical.h>

namespace {

// Whether the series has that occurrence, moved or not. Its start lies within a day of the
// recurrence id whatever the zones of the item and this machine.
bool hasOccurrence(const RepeatingItem &item, const QString &recurrenceId)
{
    // Text that libical cannot parse comes back as the null time, which ends the search with no.
    const icaltimetype when = icaltime_from_string(recurrenceId.toUtf8().constData());
    if (icaltime_is_null_time(when))
        return false;
    const QDate day(when.year, when.month, when.day);
    if (!day.isValid())
        return false;
    // A moved one keeps its recurrence id and is found through it, wherever it went.
    for (icalcomponent *event = icalcomponent_get_first_component(item.calendar(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(item.calendar(), ICAL_VEVENT_COMPONENT)) {
        // An event without a recurrence id, such as the series' own, gives null here and is passed
        // over.
        icalproperty *id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (id && icaltime_compare(icalproperty_get_recurrenceid(id), when) == 0)
            return true;
    }
    const SeriesExpansion expansion(item);
    // For an id on 10 March the window runs from the start of 8 March to the start of 13 March,
    // local time, which leaves room for zone differences on both sides.
    const QList<Occurrence> near = expansion.occurrences(day.addDays(-2).startOfDay(), day.addDays(3).startOfDay());
    // This match is by text, so the id must be spelled as the expansion spells it; the loop above
    // compares times instead.
    return std::any_of(near.begin(), near.end(),
                       [&recurrenceId](const Occurrence &occurrence) { return occurrence.recurrenceId == recurrenceId; });
}

} // namespace

// The box is not owned and must outlive this object; null makes edit() use the standard one.
RepeatingItemCommands::RepeatingItemCommands(NoticeBox *notices)
    : m_notices(notices)
{
}

bool RepeatingItemCommands::edit(QWidget *parent, const QString &dataDirectory, const QString &uid,
                                 const QString &recurrenceId)
{
    NoticeBox &notices = m_notices ? *m_notices : NoticeBox::standard();
    const RepeatingStore::Contents contents = RepeatingStore::load(dataDirectory);
    const auto found = std::find_if(contents.items.begin(), contents.items.end(),
                                    [&uid](const RepeatingItem &item) { return item.uid() == uid; });
    if (found == contents.items.end()) {
        notices.showNotice(parent, QCoreApplication::translate("RepeatingItemCommands",
                                                               "The item is no longer there; it may have been deleted."));
        return false;
    }
    // A reference into contents, which must therefore stay alive and unchanged until the last use
    // of item.
    const RepeatingItem &item = *found;

    auto scope = frmRepeatingItem::Scope::Series;
    if (!recurrenceId.isEmpty() && !item.ruleText().isEmpty()) {
        // Checked before the question, so that nobody is asked about an occurrence that has gone.
        if (!hasOccurrence(item, recurrenceId)) {
            notices.showNotice(parent, QCoreApplication::translate("RepeatingItemCommands",
                                                                   "That occurrence is no longer in the series."));
            return false;
        }
        switch (askScope(parent)) {
        case Answer::Cancel:
            return false;
        case Answer::Occurrence:
            scope = frmRepeatingItem::Scope::Occurrence;
            break;
        case Answer::Series:
            break;
        }
    }
    // The dialog gets m_notices itself, which may be null, and the recurrence id even when the
    // scope is the series.
    frmRepeatingItem dialog(dataDirectory, item, scope, recurrenceId, m_notices, parent);
    return dialog.exec() == QDialog::Accepted;
}

RepeatingItemCommands::Answer RepeatingItemCommands::askScope(QWidget *parent)
{
    QMessageBox box(QMessageBox::Question, QCoreApplication::translate("RepeatingItemCommands", "Edit Item"),
                    QCoreApplication::translate("RepeatingItemCommands",
                                                "Change only this occurrence, or the whole series?"),
                    QMessageBox::NoButton, parent);
    box.setObjectName(QStringLiteral("msgEditScope"));
    QPushButton *occurrence = box.addButton(QCoreApplication::translate("RepeatingItemCommands", "This &Occurrence"),
                                            QMessageBox::AcceptRole);
    QPushButton *series = box.addButton(QCoreApplication::translate("RepeatingItemCommands", "The Whole &Series"),
                                        QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(occurrence);
    box.exec();
    // Both edit buttons have the accept role, so the button clicked tells them apart, not the
    // result of exec(). Escape or closing the box matches neither and counts as Cancel.
    if (box.clickedButton() == occurrence)
        return Answer::Occurrence;
    if (box.clickedButton() == series)
        return Answer::Series;
    return Answer::Cancel;
}

bool editRepeating(QWidget *parent, const QString &dataDirectory, const QString &uid, const QString &recurrenceId)
{
    RepeatingItemCommands commands;
    return commands.edit(parent, dataDirectory, uid, recurrenceId);
}

/*
 * Edits a repeating item either as a whole series or as one occurrence, with the scope given at
 * construction choosing both the controls shown and the way the change is built. The constructor
 * fills the fields from the item, or from the event that overrides the occurrence. On OK,
 * storeItem has changedSeries or changedOccurrence build a separate changed item, saves it, and
 * only then replaces m_item. The libical walks keep their position inside the component walked, so
 * two walks over the same component and kind of child must not be nested.
 */
#include "frmrepeatingitem.h"

#include "clocktime.h"
#include "repeatchoice.h"
#include "repeatingstore.h"
#include "twips.h"

#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

#include <libical/ical.h>

namespace {

// In twips: the date field starts at 960 and is 315 high, so it ends at 1275, above the buttons.
constexpr int OccurrenceButtonsTop = 1440;

icaltimetype recurrenceTime(const QString &recurrenceId)
{
    // The UTF-8 bytes are a temporary that lives until the end of this statement, long enough for
    // the parse.
    return icaltime_from_string(recurrenceId.toUtf8().constData());
}

// The event that overrides the occurrence, if it has been moved or changed before.
icalcomponent *overrideOf(const RepeatingItem &item, const QString &recurrenceId)
{
    // The id is parsed once and compared as a time, not as text. The search restarts the
    // calendar's own event walk, so it must not be called from inside another walk over the same
    // calendar.
    const icaltimetype when = recurrenceTime(recurrenceId);
    for (icalcomponent *event = icalcomponent_get_first_component(item.calendar(), ICAL_VEVENT_COMPONENT); event;
         event = icalcomponent_get_next_component(item.calendar(), ICAL_VEVENT_COMPONENT)) {
        // The series' own event has no RECURRENCE-ID and is passed over by the null check.
        icalproperty *id = icalcomponent_get_first_property(event, ICAL_RECURRENCEID_PROPERTY);
        if (id && icaltime_compare(icalproperty_get_recurrenceid(id), when) == 0)
            return event;
    }
    return nullptr;
}

// Leaves the event with the given message whether or not it had a summary; libical copies the
// text, so the temporary bytes may go.
void setSummary(icalcomponent *event, const QString &message)
{
    if (icalproperty *summary = icalcomponent_get_first_property(event, ICAL_SUMMARY_PROPERTY))
        icalproperty_set_summary(summary, message.toUtf8().constData());
    else
        icalcomponent_add_property(event, icalproperty_new_summary(message.toUtf8().constData()));
}

} // namespace

frmRepeatingItem::frmRepeatingItem(const QString &dataDirectory, const RepeatingItem &item, Scope scope,
                                   const QString &recurrenceId, NoticeBox *notices, QWidget *parent)
    : ItemDialog(QStringLiteral("frmRepeatingItem"),
                 scope == Scope::Series ? tr("Edit Item") : tr("Edit Occurrence"),
                 scope == Scope::Series ? RepeatChoice::ButtonsTop : OccurrenceButtonsTop, notices, parent)
    , m_dataDirectory(dataDirectory)
    , m_item(item)
    , m_scope(scope)
    , m_recurrenceId(recurrenceId)
{
    // Only one set of controls exists afterwards: for a series dteDate stays null, for an
    // occurrence m_repeat does. storeItem branches on the same scope, so neither null pointer is
    // used.
    if (scope == Scope::Series) {
        txtTime->setText(ClockTime::format(item.time()));
        txtMessage->setText(item.message());
        m_repeat = new RepeatChoice(this, item.firstDate());
        m_repeat->showItem(item);
        setMiddleControls(m_repeat->controls());
        return;
    }

    // The occurrence where it is now, in the item's zone, as move() takes it.
    const icaltimetype when = recurrenceTime(recurrenceId);
    // An occurrence that was never moved starts at the time its id names, so the id supplies the
    // defaults. For 20240131T090000 the fields show 31 January 2024 and 09:00. An override found
    // below replaces them.
    QDate date(when.year, when.month, when.day);
    QTime time(when.hour, when.minute);
    // The series' message stands in unless the override has a summary of its own.
    QString message = item.message();
    if (icalcomponent *moved = overrideOf(item, recurrenceId)) {
        const icaltimetype start = icalcomponent_get_dtstart(moved);
        date = QDate(start.year, start.month, start.day);
        time = QTime(start.hour, start.minute);
        if (icalproperty *summary = icalcomponent_get_first_property(moved, ICAL_SUMMARY_PROPERTY))
            message = QString::fromUtf8(icalproperty_get_summary(summary));
    }
    txtTime->setText(ClockTime::format(time));
    txtMessage->setText(message);
    dteDate = new QDateEdit(date, this);
    dteDate->setObjectName(QStringLiteral("dteDate"));
    dteDate->setCalendarPopup(true);
    dteDate->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    dteDate->setGeometry(twipsRect(960, 960, 1950, 315));
    lblDate = new QLabel(tr("&Date"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    lblDate->move(twips(120), twips(990));
    lblDate->adjustSize();
    // The buddy gives the label's mnemonic its target: Alt+D moves the focus to the date field.
    lblDate->setBuddy(dteDate);
    dteDate->setAccessibleName(tr("Date"));
    // Puts the date between the message and OK in the keyboard order and lets Enter move on from
    // it.
    setMiddleControls({dteDate});
}

QString frmRepeatingItem::storeItem(const QString &time, const QString &message)
{
    QString why;
    // Both builders leave m_item alone, so a refused change or a failed save leaves the dialog
    // able to try again from the stored item.
    const std::optional<RepeatingItem> changed = m_scope == Scope::Series ? changedSeries(time, message, &why)
                                                                          : changedOccurrence(time, message, &why);
    if (!changed)
        return tr("The item could not be changed: %1.").arg(why);
    const ItemFileResult result = RepeatingStore::save(m_dataDirectory, *changed);
    if (!result)
        return itemFileFailureNotice(tr("The item could not be changed."), m_dataDirectory,
                                     RepeatingStore::FolderName + u'/' + RepeatingStore::fileName(changed->uid()), result);
    // Only after a successful save, since item() promises the caller what was stored.
    m_item = *changed;
    return {};
}

namespace {

// What another program or a phone wrote into the series' event and the dialog does not show
// (a description, a place, categories, attendees, the event's length) stays as it was, so that
// a sync does not take it from the server's copy.
void keepWhatTheDialogDoesNotShow(icalcomponent *from, icalcomponent *to)
{
    // These are left out of the plain copy because they are set elsewhere: by the new item itself,
    // by the rule and exception copying in changedSeries, or below. DTEND comes back as a duration
    // and SEQUENCE one higher (2 becomes 3); copying them here as well would leave the event with
    // two conflicting values.
    static const QList<icalproperty_kind> decidedHere{
        ICAL_UID_PROPERTY,   ICAL_DTSTAMP_PROPERTY, ICAL_DTSTART_PROPERTY, ICAL_DTEND_PROPERTY,
        ICAL_RRULE_PROPERTY, ICAL_EXRULE_PROPERTY,  ICAL_RDATE_PROPERTY,   ICAL_EXDATE_PROPERTY,
        ICAL_SUMMARY_PROPERTY, ICAL_SEQUENCE_PROPERTY};
    for (icalproperty *property = icalcomponent_get_first_property(from, ICAL_ANY_PROPERTY); property;
         property = icalcomponent_get_next_property(from, ICAL_ANY_PROPERTY)) {
        // A property belongs to one component, so the new event gets a clone and the old item
        // stays whole.
        if (!decidedHere.contains(icalproperty_isa(property)))
            icalcomponent_add_property(to, icalproperty_new_clone(property));
    }
    // The length goes along as a duration: the start may move, the end moves with it.
    icalproperty *end = icalcomponent_get_first_property(from, ICAL_DTEND_PROPERTY);
    icalproperty *start = icalcomponent_get_first_property(from, ICAL_DTSTART_PROPERTY);
    // An event that already has a DURATION had it copied by the loop above; a second one must not
    // be added.
    if (end && start && !icalcomponent_get_first_property(from, ICAL_DURATION_PROPERTY)) {
        // An event from 09:00 to 10:30 yields 1 h 30 min; with the series moved to 14:00 it then
        // ends at 15:30.
        const icaldurationtype length = icaltime_subtract(icalproperty_get_dtend(end), icalproperty_get_dtstart(start));
        // An end before the start gives a negative length, which is dropped.
        if (!length.is_neg)
            icalcomponent_add_property(to, icalproperty_new_duration(length));
    }
    // A change that other calendars are to take up counts up the event's sequence.
    if (icalproperty *sequence = icalcomponent_get_first_property(from, ICAL_SEQUENCE_PROPERTY))
        icalcomponent_add_property(to, icalproperty_new_sequence(icalproperty_get_sequence(sequence) + 1));
}

} // namespace

// Builds a fresh item from the fields under the old uid, then carries over from the old one what
// the fields cannot express: hidden properties, a kept rule, exceptions and changed occurrences.
// Returns nothing, with the reason in why, when create() refuses the fields.
std::optional<RepeatingItem> frmRepeatingItem::changedSeries(const QString &time, const QString &message,
                                                             QString *why) const
{
    RepeatingItem::Fields fields;
    fields.uid = m_item.uid();
    fields.message = message;
    // The first date is not editable here, so the series keeps its old one.
    fields.firstDate = m_item.firstDate();
    fields.time = ClockTime::read(time).value_or(QTime());
    fields.zone = m_item.zone();
    // When the rule is kept, fields.rule stays at its default and the old rule properties are
    // cloned further down instead.
    const bool keepRule = m_repeat->keepsRule();
    if (!keepRule)
        fields.rule = m_repeat->rule();
    fields.reminders = m_repeat->reminders();
    std::optional<RepeatingItem> changed = RepeatingItem::create(fields, why);
    if (!changed)
        return std::nullopt;

    icalcomponent *oldMaster = m_item.master();
    icalcomponent *master = changed->master();
    keepWhatTheDialogDoesNotShow(oldMaster, master);

    // The exceptions name occurrences by the starts the rule gave them: they stay while the
    // rule and the time do, and go with them otherwise.
    const bool sameStarts = fields.time == m_item.time()
                            && (keepRule || changed->ruleText() == m_item.ruleText());
    // Moving a series from 09:00 to 10:00 with its rule kept copies the rule properties but no
    // EXDATE, because an exclusion of a 09:00 start would match nothing. Changing only the message
    // copies both. With a newly chosen rule RRULE is not in the list, so the event does not end up
    // with two.
    QList<icalproperty_kind> kept;
    if (keepRule)
        kept << ICAL_RRULE_PROPERTY << ICAL_EXRULE_PROPERTY << ICAL_RDATE_PROPERTY;
    if (sameStarts)
        kept << ICAL_EXDATE_PROPERTY;
    if (keepRule || sameStarts) {
        for (icalproperty_kind kind : kept) {
            for (icalproperty *property = icalcomponent_get_first_property(oldMaster, kind); property;
                 property = icalcomponent_get_next_property(oldMaster, kind))
                icalcomponent_add_property(master, icalproperty_new_clone(property));
        }
    }
    if (sameStarts) {
        // Read before the walk: the item's readers walk the same calendar, and would restart it.
        const QString oldMessage = m_item.message();
        // Every event but the master is taken over, so occurrences changed earlier survive an edit
        // of the series.
        for (icalcomponent *event = icalcomponent_get_first_component(m_item.calendar(), ICAL_VEVENT_COMPONENT); event;
             event = icalcomponent_get_next_component(m_item.calendar(), ICAL_VEVENT_COMPONENT)) {
            if (event == oldMaster)
                continue;
            icalcomponent *moved = icalcomponent_new_clone(event);
            // An occurrence that was only moved says what the series says.
            icalproperty *summary = icalcomponent_get_first_property(moved, ICAL_SUMMARY_PROPERTY);
            // If the series goes from "Gym" to "Swim", an occurrence still called "Gym" becomes
            // "Swim", while one called "Gym outdoors" keeps its text.
            if (!summary || QString::fromUtf8(icalproperty_get_summary(summary)) == oldMessage)
                setSummary(moved, message);
            // The changed item's calendar owns the clone from here on.
            icalcomponent_add_component(changed->calendar(), moved);
        }
    }
    return changed;
}

// Applies date and time through move() and then the message to the overriding event. The
// occurrence is named by its original id, not by the date now shown, so it can be moved
// repeatedly.
std::optional<RepeatingItem> frmRepeatingItem::changedOccurrence(const QString &time, const QString &message,
                                                                 QString *why) const
{
    RepeatingItem changed = m_item;
    // Runs even if only the message was edited, because the message is written to the overriding
    // event, not to the series.
    if (!changed.move(m_recurrenceId, dteDate->date(), ClockTime::read(time).value_or(QTime()), why))
        return std::nullopt;
    // move() gave this copy a calendar of its own.
    if (icalcomponent *moved = overrideOf(changed, m_recurrenceId))
        setSummary(moved, message);
    return changed;
}

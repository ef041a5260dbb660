#pragma once

#include "repeatrule.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QTime>

#include <memory>
#include <optional>

struct icalcomponent_impl;
typedef struct icalcomponent_impl icalcomponent;

// An item richer than the item files hold: a first date and time of day, a message, a rule, an
// end, exceptions, a zone and its reminders. It is held as one iCalendar VCALENDAR (the series'
// VEVENT and one VEVENT per moved occurrence), so that what another program wrote into it stays
// when it is written back. A value: copies share the calendar until one of them changes.
class RepeatingItem
{
public:
    struct Fields
    {
        QString uid;
        QString message;
        QDate firstDate;   // the first occurrence is the rule's first day from this one on
        QTime time;        // of day, in the zone
        QString zone;      // empty: the machine's clock time; "UTC"; or Area/City
        RepeatRule rule;   // Once: this date only
        QList<ReminderOffset> reminders; // before the start; none: at the start
    };

    RepeatingItem() = default; // null

    // Nothing, and *error says why, when the fields make no item (an unknown zone, a rule that
    // never falls on or after the first date).
    static std::optional<RepeatingItem> create(const Fields &fields, QString *error);
    // From a file's text: one VCALENDAR whose events share one UID, one of them without a
    // RECURRENCE-ID, starting at a date and time in a known zone or floating.
    static std::optional<RepeatingItem> fromICalendar(const QByteArray &text, QString *error);
    QByteArray toICalendar() const;

    bool isNull() const { return !m_calendar; }
    QString uid() const;
    QString message() const;
    QString zone() const;      // as Fields::zone
    QDate firstDate() const;   // in the zone
    QTime time() const;
    QString ruleText() const;  // the first RRULE, empty when none
    QList<ReminderOffset> reminders() const;
    // The reminders of one of its events (the series' or a moved occurrence's): the alarms'
    // triggers before (or after) the start; one at a fixed moment is left out.
    static QList<ReminderOffset> remindersOf(icalcomponent *event);

    // Exceptions. An occurrence is named by its recurrence id (Occurrence::recurrenceId): the
    // start the rule gave it. Skipping adds an EXDATE; moving writes an override that starts at
    // the new date and time in the item's zone and keeps the series' message and reminders.
    void skip(const QString &recurrenceId);
    bool move(const QString &recurrenceId, const QDate &date, const QTime &time, QString *error);

    // The VCALENDAR, for the expansion; owned by the item.
    icalcomponent *calendar() const { return m_calendar.get(); }
    // The series' VEVENT in it.
    icalcomponent *master() const;

private:
    explicit RepeatingItem(icalcomponent *calendar);
    void detach();

    std::shared_ptr<icalcomponent> m_calendar;
};

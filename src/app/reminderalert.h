#pragma once

#include <QDateTime>
#include <QString>

// Whatever shows a due reminder to the user.
class ReminderAlert
{
public:
    virtual ~ReminderAlert() = default;

    // Shows the message on top of other windows; returns without waiting for the user.
    virtual void ShowReminder(const QString &message) = 0;

    // A dated item's reminder with the time its row says. One that shows no times may leave it
    // to ShowReminder.
    virtual void ShowDueReminder(const QTime &due, const QString &message) { ShowReminder(message); }

    // Shows an item that fell due while nobody watched: with its date and time, marked as
    // missed. Several in a row go into one alert, in the order given.
    virtual void ShowMissedReminder(const QDateTime &due, const QString &message) = 0;
};

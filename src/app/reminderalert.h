#pragma once

#include <QString>

// Whatever shows a due reminder to the user.
class ReminderAlert
{
public:
    virtual ~ReminderAlert() = default;

    // Shows the message on top of other windows; returns without waiting for the user.
    virtual void ShowReminder(const QString &message) = 0;
};

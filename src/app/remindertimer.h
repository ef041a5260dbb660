#pragma once

// The one-second reminder timer (Timer1) as the scheduler switches it.
class ReminderTimer
{
public:
    virtual ~ReminderTimer() = default;

    virtual void setTimerEnabled(bool enabled) = 0;
};

#pragma once

#include <Qt>

// When the main window's reminder timer runs. A forgotten window or dialog must never silence a
// reminder, so reminders are watched for while the window is hidden or minimised and also while
// the user works in another program, whatever of ours is left open; they stop when the user
// comes back to the window or to one of its dialogs.
//
// Decided only from what every desktop reports, Wayland included: whether the window is shown
// and active, whether a window it owns (a dialog, the help window) is active, and the
// application's state. Never from a minimised state, which Wayland cannot report.
class TimerRule
{
public:
    struct Situation
    {
        bool windowVisible = false;
        bool windowActive = false;
        Qt::ApplicationState applicationState = Qt::ApplicationInactive;
        bool dialogActive = false;
    };

    enum class Step {
        Keep,   // nothing to do
        Watch,  // do what Minimise does, without hiding the window: the timer starts
        Attend, // the user is back at the window: the timer stops
    };

    // Minimised, by the user or by the program (at start, or when the notification area goes):
    // reminders are watched for. The window may still be active, or only now become so: a
    // desktop may activate a window it newly shows, and Wayland goes on reporting a minimised
    // window as active. Only an activation after the window was seen left is the user's return.
    void minimised();
    // Opened from the icon: the user has the window.
    void opened();

    // What a change in the situation asks for; the rule follows its own answer.
    Step next(const Situation &now);

    bool watching() const { return m_watching; }

private:
    static bool attended(const Situation &s);

    bool m_watching = true;
    bool m_wasAttended = false;
};

/*
 * Decides, from one situation to the next, when watching begins because the user has gone away and
 * when it ends because the user is back.
 */
#include "timerrule.h"

bool TimerRule::attended(const Situation &s)
{
    return s.windowVisible && (s.windowActive || s.dialogActive) && s.applicationState == Qt::ApplicationActive;
}

void TimerRule::minimised()
{
    m_watching = true;
    // A window still attended right after minimising is thus no return; an unattended step must
    // come first.
    m_wasAttended = true;
}

void TimerRule::opened()
{
    m_watching = false;
}

TimerRule::Step TimerRule::next(const Situation &now)
{
    const bool isAttended = attended(now);
    const bool returned = isAttended && !m_wasAttended;
    m_wasAttended = isAttended;

    if (m_watching) {
        if (!returned)
            return Step::Keep;
        m_watching = false;
        return Step::Attend;
    }
    const bool away = !now.windowVisible || now.applicationState != Qt::ApplicationActive;
    if (!away)
        return Step::Keep;
    m_watching = true;
    return Step::Watch;
}

/*
 * Tells repeats by time stamps: eventFilter notes the key's releases and passes its presses and
 * shortcut overrides to pressed, which compares the times.
 */
#include "heldkeywatch.h"

#include <QKeyEvent>

HeldKeyWatch::HeldKeyWatch(int key, QObject *parent)
    : QObject(parent)
    , m_key(key)
{
}

bool HeldKeyWatch::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) {
        const auto *key = static_cast<const QKeyEvent *>(event);
        if (key->key() == m_key) {
            if (type == QEvent::KeyRelease)
                m_lastRelease = key->timestamp();
            else
                pressed(*key);
        }
    }
    return QObject::eventFilter(watched, event);
}

void HeldKeyWatch::pressed(const QKeyEvent &press)
{
    // A shortcut's override and the press it then lets through are one press.
    if (m_lastPress == press.timestamp())
        return;
    m_lastPress = press.timestamp();
    // A release and a press both stamped 5000 make a repeat; a press at 5040 is new unless Qt
    // marks it.
    m_lastPressRepeated = press.isAutoRepeat() || m_lastRelease == press.timestamp();
}

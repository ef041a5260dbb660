#pragma once

#include <QObject>

#include <optional>

class QKeyEvent;

// Tells a key's press from the presses a key held down repeats. X11 repeats a held key as a
// release and a press of the same moment; Qt marks such a press only when it finds the press
// already queued behind the release, so a repeat that comes to a window just opened can look
// like a new press. Watches the whole application, every window of it.
class HeldKeyWatch : public QObject
{
    Q_OBJECT

public:
    HeldKeyWatch(int key, QObject *parent = nullptr);

    // Whether the last press of the key, shortcut presses included, was a repeat of a press
    // held down.
    bool lastPressRepeated() const { return m_lastPressRepeated; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void pressed(const QKeyEvent &press);

    int m_key;
    std::optional<quint64> m_lastRelease;
    std::optional<quint64> m_lastPress;
    bool m_lastPressRepeated = false;
};

#pragma once

#include <QObject>

class QThread;
class SoundPlayer;

// Plays the desktop's event sound for an alarm ("alarm-clock-elapsed" of the user's sound theme,
// else "bell") through libcanberra, unless the desktop's switch for event sounds is off (both
// read from GSettings' org.gnome.desktop.sound where it is installed).
// The library is loaded at the first play, and every call into it runs on a thread of its own:
// opening a connection to the sound server may wait. Failing is silent: no library, no server,
// no theme, a muted desktop all leave the program as it was.
class AlertSound : public QObject
{
    Q_OBJECT

public:
    explicit AlertSound(QObject *parent = nullptr);
    // Waits briefly for a sound being started; a thread stuck on the sound server is left to end
    // with the process.
    ~AlertSound() override;

    // Returns at once. A play asked for while another is still being started is dropped: a
    // burst of reminders makes one sound.
    void play();

signals:
    // After each attempt, from the sound's thread: 0, or the library's error code (negative),
    // or NoLibrary.
    void attempted(int result);

public:
    static constexpr int NoLibrary = -1000;

private:
    QThread *m_thread = nullptr;
    SoundPlayer *m_player = nullptr;
};

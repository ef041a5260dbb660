#pragma once

#include <QObject>

// Keeps fixed-size windows out of the maximised state. Qt's own title bar on Wayland offers
// maximise on every window, whatever its flags; for a window that cannot grow the button would
// only leave it claiming a state it is not in. Watches every top-level widget of the application.
class FixedSizeWindows : public QObject
{
    Q_OBJECT

public:
    explicit FixedSizeWindows(QObject *parent = nullptr);

    // Watches the application's windows where the toolkit draws the title bar (Wayland); the
    // window manager's frames elsewhere honour the windows' flags and need no help.
    static void installWhereNeeded();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

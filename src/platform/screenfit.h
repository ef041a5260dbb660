#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;

// Keeps every window of the application wholly on the screen when it opens: on a small screen
// or a large scale a dialog centred over its owner, or a window centred before its size was
// known, could open with its title bar or its buttons out of reach.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    explicit ScreenFit(QObject *parent = nullptr);

    // Watches the application's windows where the program chooses their places (not on
    // Wayland, whose compositor places windows itself).
    static void installWhereNeeded();

    // The frame moved as little as it takes to lie inside area. A frame larger than the area
    // keeps its top-left corner inside, where the title bar and the menu are.
    static QRect keptInside(const QRect &frame, const QRect &area);

    // Moves the window so that its frame lies inside the available area of its screen.
    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // A window just shown, until the window manager's frame around it is known.
    QList<QPointer<QWidget>> m_framing;
};

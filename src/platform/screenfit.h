#pragma once

#include <QList>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>

class QWidget;
class QWindow;

// Keeps every window of the application wholly on the screen when it opens: on a small screen
// or at a large scale a dialog centred over its owner, or a window larger than the screen,
// could open with its title bar or its buttons out of reach.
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

    // Makes the window no larger than the available area of its screen, as far as its
    // minimum size allows, and moves it so that its frame lies inside that area.
    static void fit(QWidget *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Makes the window no larger than its screen's available area, as far as its minimum size
    // allows; returns the frame's margins, or a guess at them before the window is framed.
    static QMargins shrink(QWidget *window);

    struct Opening
    {
        QPointer<QWidget> widget;
        QPointer<QWindow> window;
    };
    // Windows shown but not yet on the screen: their frames are known once they are.
    QList<Opening> m_opening;
};

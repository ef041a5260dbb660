#pragma once

#include "screendc.h"

#include <QPainter>
#include <QPaintEvent>
#include <QWidget>

// A window that shows its ScreenDC the way the calendar does and notes what it repainted.
class ScreenWindow : public QWidget
{
public:
    ScreenWindow()
        : screen(this)
    {
        resize(60, 40);
        screen.resize(size());
    }

    ScreenDC screen;
    QRegion painted;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        painted += event->region();
        QPainter painter(this);
        for (const QRect &rect : event->region())
            screen.paint(painter, rect);
    }
};

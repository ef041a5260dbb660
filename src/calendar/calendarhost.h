#pragma once

#include <QFont>
#include <QString>

class QWidget;

// What a calendar asks of the window that holds it. The standard host allows every change and
// lends the parent's font and the button-face colour.
class CalendarHost
{
public:
    virtual ~CalendarHost();

    // May the property change now? A no stops the change before anything moves.
    virtual bool canPropertyChange(const QString &propertyName);
    // The property has changed.
    virtual void propertyChanged(const QString &propertyName);
    // The container's font, copied into a new calendar's fonts.
    virtual QFont ambientFont(const QWidget &control) const;
    // The container's background as an OLE colour (top bit set: a system colour index).
    virtual quint32 ambientBackColor(const QWidget &control) const;
    // The user's input was refused (a year out of range, say); the standard host beeps.
    virtual void inputRefused(const QWidget &control);

    // Shared instance used while no host has been set.
    static CalendarHost &standard();
};

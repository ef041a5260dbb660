/*
 * Gives a calendar default answers about its surroundings: property changes are allowed, the font
 * comes from the parent widget or else the application, the back colour is fixed, and refused
 * input beeps.
 */
#include "calendarhost.h"

#include <QApplication>
#include <QWidget>

namespace {

constexpr quint32 SystemButtonFace = 0x8000000Fu;

} // namespace

CalendarHost::~CalendarHost() = default;

bool CalendarHost::canPropertyChange(const QString &)
{
    return true;
}

void CalendarHost::propertyChanged(const QString &) {}

QFont CalendarHost::ambientFont(const QWidget &control) const
{
    if (const QWidget *container = control.parentWidget())
        return container->font();
    return QApplication::font();
}

quint32 CalendarHost::ambientBackColor(const QWidget &) const
{
    return SystemButtonFace;
}

void CalendarHost::inputRefused(const QWidget &)
{
    QApplication::beep();
}

CalendarHost &CalendarHost::standard()
{
    // Created on the first call and shared by all callers.
    static CalendarHost host;
    return host;
}

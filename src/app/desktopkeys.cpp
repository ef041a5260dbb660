#include "desktopkeys.h"

#include "heldkeywatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeySequence>
#include <QShortcut>

namespace DesktopKeys {

void attach(QWidget *window, QWidget *dayList, const Buttons &buttons)
{
    // Only where the focus is on the list: Delete must never take an item the user is not
    // looking at.
    auto *del = new QShortcut(QKeySequence::Delete, dayList);
    del->setContext(Qt::WidgetWithChildrenShortcut);
    // A held key would ask again and again, or delete row after row.
    del->setAutoRepeat(false);
    QObject::connect(del, &QShortcut::activated, buttons.remove, &QAbstractButton::click);

    auto *create = new QShortcut(QKeySequence::New, window);
    create->setContext(Qt::WindowShortcut);
    create->setAutoRepeat(false);
    QObject::connect(create, &QShortcut::activated, buttons.add, &QAbstractButton::click);

    // Once per press: a key still held down would otherwise put the window away again each
    // time it is opened.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setContext(Qt::WindowShortcut);
    escape->setAutoRepeat(false);
    auto *heldEscape = new HeldKeyWatch(Qt::Key_Escape, escape);
    qApp->installEventFilter(heldEscape);
    QAbstractButton *minimise = buttons.minimise;
    QObject::connect(escape, &QShortcut::activated, minimise, [minimise, heldEscape] {
        if (!heldEscape->lastPressRepeated())
            minimise->click();
    });
}

} // namespace DesktopKeys

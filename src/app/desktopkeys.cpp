#include "desktopkeys.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QShortcut>

namespace DesktopKeys {

void attach(QWidget *window, QWidget *dayList, QAbstractButton *add, QAbstractButton *remove)
{
    // Only where the focus is on the list: Delete must never take an item the user is not
    // looking at.
    auto *del = new QShortcut(QKeySequence::Delete, dayList);
    del->setContext(Qt::WidgetWithChildrenShortcut);
    // A held key would ask again and again, or delete row after row.
    del->setAutoRepeat(false);
    QObject::connect(del, &QShortcut::activated, remove, &QAbstractButton::click);

    auto *create = new QShortcut(QKeySequence::New, window);
    create->setContext(Qt::WindowShortcut);
    create->setAutoRepeat(false);
    QObject::connect(create, &QShortcut::activated, add, &QAbstractButton::click);
}

} // namespace DesktopKeys

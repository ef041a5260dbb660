#include "listdoubleclick.h"

#include <QAbstractItemView>
#include <QMouseEvent>

ListDoubleClick::ListDoubleClick(QAbstractItemView *view)
    : QObject(view)
{
    view->viewport()->installEventFilter(this);
}

bool ListDoubleClick::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // After the view has taken the click, so that a row double-clicked is the selected one.
        QMetaObject::invokeMethod(this, &ListDoubleClick::DblClick, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

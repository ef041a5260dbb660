/*
 * Plugs the alert window into Qt's accessibility: a factory supplies the interface that reports
 * the window as an alert, and an event filter on each watched window sends the alert event when it
 * is shown.
 */
#include "alertaccessible.h"

#include "frmmessage.h"

#include <QAccessibleEvent>

namespace {

QAccessibleInterface *alertFactory(const QString &key, QObject *object)
{
    if (key == QLatin1String("frmMessage")) {
        if (auto *alert = qobject_cast<frmMessage *>(object))
            return new AlertAccessible(alert);
    }
    return nullptr;
}

// Announces on Show rather than on showEvent: the window needs no hook of its own.
class ShowAnnouncer : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            AlertAccessible::announce(watched);
        // False lets the Show event go on to the window itself.
        return false;
    }
};

} // namespace

AlertAccessible::AlertAccessible(frmMessage *alert)
    : QAccessibleWidget(alert, QAccessible::AlertMessage)
{
}

QString AlertAccessible::text(QAccessible::Text type) const
{
    if (type == QAccessible::Description)
        return static_cast<const frmMessage *>(widget())->message();
    return QAccessibleWidget::text(type);
}

void AlertAccessible::announce(QObject *alert)
{
    QAccessibleEvent event(alert, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void AlertAccessible::watch(frmMessage *alert)
{
    // A local static runs the lambda at the first call only, however many alerts are watched.
    static const bool installed = [] {
        QAccessible::installFactory(alertFactory);
        return true;
    }();
    Q_UNUSED(installed);
    // The alert is the filter's parent and so deletes it.
    alert->installEventFilter(new ShowAnnouncer(alert));
}

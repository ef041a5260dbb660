#pragma once

#include <QAccessibleWidget>

class frmMessage;

// The alert as assistive technology sees it: an alert named by the window's title, whose
// description is the reminder's message. Showing the window raises an alert event, which a
// screen reader reads out at once.
class AlertAccessible : public QAccessibleWidget
{
public:
    explicit AlertAccessible(frmMessage *alert);

    QString text(QAccessible::Text type) const override;

    // Makes the alert report itself this way and announce each time it is shown.
    static void watch(frmMessage *alert);
    // Tells assistive technology of a new message in a window already shown.
    static void announce(QObject *alert);
};

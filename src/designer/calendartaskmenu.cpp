/*
 * Opens the property pages for a calendar on a form and turns what they change into undoable edits
 * of that form. The factory creates a menu object when Designer asks for the task menu of a
 * Calendar. The dialog's two signals frame each Apply: values are recorded before the pages write,
 * then compared and handed to the form afterwards.
 */
#include "calendartaskmenu.h"

#include "calendar.h"
#include "designerpropertytransfer.h"
#include "propertypageframe.h"

#include <QAction>
#include <QUndoStack>
#include <QtDesigner/QDesignerFormWindowCursorInterface>
#include <QtDesigner/QDesignerFormWindowInterface>

CalendarTaskMenu::CalendarTaskMenu(Calendar *calendar, QObject *parent)
    : QObject(parent)
    , m_calendar(calendar)
    , m_editProperties(new QAction(tr("Properties..."), this))
{
    m_editProperties->setObjectName(QStringLiteral("actionCalendarProperties"));
    connect(m_editProperties, &QAction::triggered, this, &CalendarTaskMenu::editProperties);
}

QAction *CalendarTaskMenu::preferredEditAction() const
{
    return m_editProperties;
}

QList<QAction *> CalendarTaskMenu::taskActions() const
{
    return {m_editProperties};
}

void CalendarTaskMenu::editProperties()
{
    // The calendar may have been deleted since the menu was made; the guarded pointer is then
    // null.
    if (!m_calendar)
        return;
    Calendar *calendar = m_calendar;
    QDesignerFormWindowInterface *form = QDesignerFormWindowInterface::findFormWindow(calendar);

    PropertyPageFrame frame(form ? static_cast<QWidget *>(form) : calendar->window());
    frame.setWindowTitle(tr("%1 Properties").arg(calendar->objectName()));
    frame.addCalendarPages();
    frame.setSelectedControls({calendar});

    DesignerPropertyTransfer transfer(*calendar);
    connect(&frame, &PropertyPageFrame::aboutToApply, &frame, [&transfer] { transfer.snapshot(); });
    connect(&frame, &PropertyPageFrame::applied, &frame, [&transfer, form] {
        // Outside a form there is no undo stack or cursor, so the pages' changes simply stay in
        // the widget.
        if (!form)
            return;
        // One undo step for everything one Apply changed.
        form->commandHistory()->beginMacro(tr("Change calendar properties"));
        transfer.transfer([form](QWidget *widget, const QString &name, const QVariant &value) {
            form->cursor()->setWidgetProperty(widget, name, value);
        });
        form->commandHistory()->endMacro();
    });
    // exec() returns only when the dialog closes, so the local transfer object lives through each
    // Apply that refers to it.
    frame.exec();
}

CalendarTaskMenuFactory::CalendarTaskMenuFactory(QExtensionManager *parent)
    : QExtensionFactory(parent)
{
}

QObject *CalendarTaskMenuFactory::createExtension(QObject *object, const QString &iid, QObject *parent) const
{
    // A null result tells Designer that this factory has no such extension for the object.
    if (iid != Q_TYPEID(QDesignerTaskMenuExtension))
        return nullptr;
    if (auto *calendar = qobject_cast<Calendar *>(object))
        return new CalendarTaskMenu(calendar, parent);
    return nullptr;
}

#pragma once

#include <QPointer>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionFactory>

class Calendar;
class QAction;
class QExtensionManager;

// "Properties..." in a calendar's context menu on a Designer form (also its double-click
// action): opens the property pages for that calendar. What the pages apply is handed to the
// form through its cursor, so the form saves it in its .ui file and can undo it.
class CalendarTaskMenu : public QObject, public QDesignerTaskMenuExtension
{
    Q_OBJECT
    Q_INTERFACES(QDesignerTaskMenuExtension)

public:
    CalendarTaskMenu(Calendar *calendar, QObject *parent);

    QAction *preferredEditAction() const override;
    QList<QAction *> taskActions() const override;

private:
    void editProperties();

    QPointer<Calendar> m_calendar;
    QAction *m_editProperties;
};

class CalendarTaskMenuFactory : public QExtensionFactory
{
    Q_OBJECT

public:
    explicit CalendarTaskMenuFactory(QExtensionManager *parent = nullptr);

protected:
    QObject *createExtension(QObject *object, const QString &iid, QObject *parent) const override;
};

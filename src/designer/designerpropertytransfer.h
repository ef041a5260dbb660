#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

class QWidget;

// Carries what the property pages wrote into a control over to the form that holds it. The
// pages write through the control's setters; a form designer must hear of each change through
// its own channel (so that the form saves it and can undo it). Before the pages apply, take a
// snapshot; afterwards, transfer: every property of the control's own class whose value changed
// is put back to its old value and handed to the form's setter with the new one, in declaration
// order. Inherited properties (geometry, font...) are not the pages' business and are ignored.
class DesignerPropertyTransfer
{
public:
    using Setter = std::function<void(QWidget *widget, const QString &name, const QVariant &value)>;

    explicit DesignerPropertyTransfer(QWidget &control);

    void snapshot();
    // Names of the properties handed to setter.
    QStringList transfer(const Setter &setter);

private:
    struct Value
    {
        QString name;
        QVariant value;
    };
    QList<Value> read() const;

    QPointer<QWidget> m_control;
    QList<Value> m_before;
};

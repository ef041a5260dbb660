/*
 * Finds which properties changed between two readings of a control, and replays those changes
 * through a setter.
 */
#include "designerpropertytransfer.h"

#include <QMetaProperty>
#include <QWidget>

DesignerPropertyTransfer::DesignerPropertyTransfer(QWidget &control)
    : m_control(&control)
{
}

QList<DesignerPropertyTransfer::Value> DesignerPropertyTransfer::read() const
{
    QList<Value> values;
    if (!m_control)
        return values;
    const QMetaObject *meta = m_control->metaObject();
    // Starting at propertyOffset() leaves out what base classes declare.
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (property.isWritable() && property.isDesignable())
            values.append({QString::fromLatin1(property.name()), property.read(m_control)});
    }
    return values;
}

void DesignerPropertyTransfer::snapshot()
{
    m_before = read();
}

QStringList DesignerPropertyTransfer::transfer(const Setter &setter)
{
    QStringList names;
    // Read before anything is put back, as the new values would be lost otherwise. Without an
    // earlier snapshot nothing matches and nothing is handed over.
    const QList<Value> after = read();
    QList<Value> changed;
    for (const Value &now : after) {
        for (const Value &was : m_before) {
            if (was.name == now.name && was.value != now.value)
                changed.append(now);
        }
    }
    // Back to the old values first, so that the form's own change starts from them.
    for (const Value &now : changed) {
        for (const Value &was : m_before) {
            if (was.name == now.name)
                m_control->setProperty(qPrintable(was.name), was.value);
        }
    }
    for (const Value &now : changed) {
        // The setter is outside code and might delete the control, so the guarded pointer is
        // checked each time.
        if (!m_control)
            break;
        setter(m_control, now.name, now.value);
        names.append(now.name);
    }
    // The new values become the base: after a change from 1 to 2, the next comparison starts from
    // 2.
    m_before = after;
    return names;
}

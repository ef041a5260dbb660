/*
 * Keeps the selected controls as guarded pointers, so one destroyed while the page is open reads
 * as null instead of dangling, and announces each real change of the changed flag.
 */
#include "propertypage.h"

#include "calendar.h"

PropertyPage::PropertyPage(QWidget *parent)
    : QWidget(parent)
{
}

PropertyPage::~PropertyPage() = default;

QSize PropertyPage::sizeHint() const
{
    return QWidget::sizeHint().expandedTo(minimumSize()).boundedTo(maximumSize());
}

QList<QObject *> PropertyPage::SelectedControls() const
{
    // A destroyed control stays in the result as nullptr, so the others keep their index.
    QList<QObject *> controls;
    controls.reserve(m_selected.size());
    for (const QPointer<QObject> &control : m_selected)
        controls.append(control.data());
    return controls;
}

void PropertyPage::setSelectedControls(const QList<QObject *> &controls)
{
    m_selected.clear();
    for (QObject *control : controls)
        m_selected.append(control);
}

void PropertyPage::setChanged(bool changed)
{
    if (changed == m_changed)
        return;
    m_changed = changed;
    emit changedChanged(changed);
}

Calendar *PropertyPage::firstSelectedCalendar() const
{
    return m_selected.isEmpty() ? nullptr : qobject_cast<Calendar *>(m_selected.first().data());
}

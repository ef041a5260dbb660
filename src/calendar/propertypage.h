#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

class Calendar;

// A page of the property-page frame. The frame hands each page the selected controls (in
// selection order, the first at index 0), calls PropertyPage_SelectionChanged when the page is
// shown and whenever the selection changes, and PropertyPage_ApplyChanges when the user applies
// (Apply or OK). A page sets its changed flag when the user edits something; the flag enables
// the frame's Apply button, and the frame clears it after applying.
class PropertyPage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool Changed READ Changed WRITE setChanged NOTIFY changedChanged)

public:
    explicit PropertyPage(QWidget *parent = nullptr);
    ~PropertyPage() override;

    // The tab's caption.
    QString Caption() const { return m_caption; }

    // A page of fixed size asks for just that size, whatever its layout would like.
    QSize sizeHint() const override;

    QList<QObject *> SelectedControls() const;
    // Does not call PropertyPage_SelectionChanged: the frame does, when it has set the selection.
    void setSelectedControls(const QList<QObject *> &controls);

    bool Changed() const { return m_changed; }
    void setChanged(bool changed);

    virtual void PropertyPage_SelectionChanged() = 0;
    // May throw CalendarError from a setter; the frame reports it.
    virtual void PropertyPage_ApplyChanges() = 0;

signals:
    void changedChanged(bool changed);

protected:
    void setCaption(const QString &caption) { m_caption = caption; }
    // The first selected control as a calendar; nullptr when nothing is selected, the first is
    // no calendar, or it is gone.
    Calendar *firstSelectedCalendar() const;

private:
    QList<QPointer<QObject>> m_selected;
    QString m_caption;
    bool m_changed = false;
};

#pragma once

#include <QDialog>
#include <QList>

class PropertyPage;
class QPushButton;
class QTabWidget;

// The property-page frame a form designer shows for the selected controls: the pages as tabs,
// and OK, Cancel and Apply. Apply is enabled while any page has changes; applying (Apply, or OK
// with changes) calls PropertyPage_ApplyChanges of each changed page in tab order and clears its
// changed flag. An error from a setter is shown and keeps the frame open with that page's
// changes still pending. Cancel writes nothing.
class PropertyPageFrame : public QDialog
{
    Q_OBJECT

public:
    explicit PropertyPageFrame(QWidget *parent = nullptr);
    ~PropertyPageFrame() override;

    // The frame takes the page.
    void addPage(PropertyPage *page);
    // The calendar's pages in their order: "ppAppearance", "StandardFont", "StandardColor".
    void addCalendarPages();
    QList<PropertyPage *> pages() const;

    // Hands every page the selection (first at index 0) and lets each load from it.
    void setSelectedControls(const QList<QObject *> &controls);

    // Applies the changed pages; false when a setter refused a value (already reported).
    bool applyChanges();

signals:
    // Around each application of the pages, for a host that records what changed.
    void aboutToApply();
    void applied();

private:
    void updateApply();
    void cmdOK_Click();

    QTabWidget *tabPages = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdApply = nullptr;
};

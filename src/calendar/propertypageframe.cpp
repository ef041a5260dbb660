/*
 * Carries a selection out to the tabbed pages and their edits back to the controls. The tab widget
 * is the only store of pages, so tab order is also the order of loading and applying. A page's
 * changed flag drives the buttons: each change of it reaches updateApply(), which sets Apply, and
 * OK reads that button to decide whether there is anything to apply. Pages must be added before
 * setSelectedControls(), which reaches just the tabs present at that time.
 */
#include "propertypageframe.h"

#include "calendarerror.h"
#include "ppappearance.h"
#include "propertypage.h"
#include "standardcolorpage.h"
#include "standardfontpage.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

PropertyPageFrame::PropertyPageFrame(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PropertyPageFrame"));
    setWindowTitle(tr("Property Pages"));

    tabPages = new QTabWidget(this);
    tabPages->setObjectName(QStringLiteral("tabPages"));

    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    cmdOK = button("cmdOK", tr("OK"));
    cmdOK->setDefault(true);
    cmdCancel = button("cmdCancel", tr("Cancel"));
    cmdApply = button("cmdApply", tr("&Apply"));
    cmdApply->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdApply);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabPages);
    layout->addLayout(buttons);
    // The dialog is held at the layout's size hint, so it follows the pages' size and the user
    // cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &PropertyPageFrame::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdApply, &QPushButton::clicked, this, [this] { applyChanges(); });
}

PropertyPageFrame::~PropertyPageFrame() = default;

void PropertyPageFrame::addPage(PropertyPage *page)
{
    // The caption is read once, here, so a page must have set it by now, as in its constructor.
    tabPages->addTab(page, page->Caption());
    connect(page, &PropertyPage::changedChanged, this, &PropertyPageFrame::updateApply);
    updateApply();
}

void PropertyPageFrame::addCalendarPages()
{
    addPage(new ppAppearance);
    addPage(new StandardFontPage);
    addPage(new StandardColorPage);
}

QList<PropertyPage *> PropertyPageFrame::pages() const
{
    QList<PropertyPage *> result;
    // The cast holds because addPage() is the one place that adds tabs.
    for (int i = 0; i < tabPages->count(); ++i)
        result.append(static_cast<PropertyPage *>(tabPages->widget(i)));
    return result;
}

void PropertyPageFrame::setSelectedControls(const QList<QObject *> &controls)
{
    for (PropertyPage *page : pages()) {
        page->setSelectedControls(controls);
        try {
            page->PropertyPage_SelectionChanged();
        } catch (const CalendarError &error) {
            QMessageBox::warning(this, windowTitle(), error.description());
        }
    }
}

bool PropertyPageFrame::applyChanges()
{
    bool ok = true;
    emit aboutToApply();
    for (PropertyPage *page : pages()) {
        if (!page->Changed())
            continue;
        try {
            page->PropertyPage_ApplyChanges();
            // Not reached when a setter throws: that page stays pending, while pages applied
            // before it remain written and cleared.
            page->setChanged(false);
        } catch (const CalendarError &error) {
            tabPages->setCurrentWidget(page);
            QMessageBox::warning(this, windowTitle(), error.description());
            ok = false;
            break;
        } catch (const std::exception &error) {
            tabPages->setCurrentWidget(page);
            QMessageBox::warning(this, windowTitle(), QString::fromLocal8Bit(error.what()));
            ok = false;
            break;
        }
    }
    // Sent after a failure too, since earlier pages may already have written their values.
    emit applied();
    return ok;
}

void PropertyPageFrame::updateApply()
{
    bool changed = false;
    for (const PropertyPage *page : pages())
        changed = changed || page->Changed();
    cmdApply->setEnabled(changed);
}

void PropertyPageFrame::cmdOK_Click()
{
    if (cmdApply->isEnabled() && !applyChanges())
        return;
    accept();
}

#include "frmnewitem.h"

#include "daylistview.h"
#include "itemfieldrules.h"
#include "itemfile.h"
#include "twips.h"

#include <QRadioButton>

namespace {

QRadioButton *makeOption(QWidget *parent, const char *name, const QString &caption, int top)
{
    auto *option = new QRadioButton(caption, parent);
    option->setObjectName(QLatin1String(name));
    option->setGeometry(twipsRect(960, top, 3255, 255));
    return option;
}

} // namespace

frmNewItem::frmNewItem(const ItemDay &day, QWidget *parent)
    : ItemDialog(QStringLiteral("frmNewItem"), tr("New Item"), 2760, day.notices, parent)
    , m_day(day)
{
    // Siblings, so that they form one group: one chosen, arrow keys move the choice.
    optDaily = makeOption(this, "optDaily", tr("On Today Only"), 1080);
    optWeekly = makeOption(this, "optWeekly", tr("On Every Monday"), 1440);
    optMonthly = makeOption(this, "optMonthly", tr("On Day 1 of Every Month"), 1800);
    optYearly = makeOption(this, "optYearly", tr("On this day Every Year"), 2160);
    optDaily->setChecked(true);
    for (QRadioButton *option : {optDaily, optWeekly, optMonthly, optYearly})
        connect(option, &QRadioButton::toggled, this, &frmNewItem::tabToChosenOption);
    tabToChosenOption();
    setMiddleControls({optDaily, optWeekly, optMonthly, optYearly});
    Form_Load();
}

// Tab reaches the group at its chosen option only; the arrow keys move within it.
void frmNewItem::tabToChosenOption()
{
    for (QRadioButton *option : {optDaily, optWeekly, optMonthly, optYearly})
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
}

void frmNewItem::Form_Load()
{
    const auto captions = ItemFieldRules::optionCaptions(m_day.date);
    optDaily->setText(captions[Daily]);
    optWeekly->setText(captions[Weekly]);
    optMonthly->setText(captions[Monthly]);
    optYearly->setText(captions[Yearly]);
}

ItemKind frmNewItem::chosenKind() const
{
    if (optDaily->isChecked())
        return Daily;
    if (optWeekly->isChecked())
        return Weekly;
    if (optMonthly->isChecked())
        return Monthly;
    return Yearly;
}

QString frmNewItem::storeItem(const QString &time, const QString &message)
{
    const ItemKind kind = chosenKind();
    // The row only once the file holds the item: a row the file lacks would vanish at the next
    // reload, and a reminder would be announced that is not kept.
    const ItemFileResult result = AppendItem(m_day.dataDirectory, m_day.files[kind], time, message);
    if (!result)
        return itemFileFailureNotice(tr("The item could not be added."), m_day.dataDirectory,
                                     m_day.files[kind], result);
    if (m_day.list) {
        m_day.list->appendRow(kind, time, message);
        m_day.list->SortItemsByTime();
    }
    return {};
}

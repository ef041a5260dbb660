#pragma once

#include "itemday.h"
#include "itemdialog.h"

class QRadioButton;

// The new item dialog: a time, a message and how the item recurs, added to the selected day's
// list and to the file of its kind.
class frmNewItem : public ItemDialog
{
    Q_OBJECT

public:
    explicit frmNewItem(const ItemDay &day, QWidget *parent = nullptr);

    // The kind the chosen option stands for.
    ItemKind chosenKind() const;

protected:
    QString storeItem(const QString &time, const QString &message) override;

private:
    void Form_Load();
    void tabToChosenOption();

    ItemDay m_day;
    QRadioButton *optDaily = nullptr;
    QRadioButton *optWeekly = nullptr;
    QRadioButton *optMonthly = nullptr;
    QRadioButton *optYearly = nullptr;
};

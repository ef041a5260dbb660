#pragma once

#include "itemday.h"
#include "itemdialog.h"

class RepeatChoice;

// The new item dialog: a time, a message and how the item repeats, ends and reminds. One of the
// four kinds of the item files goes to the selected day's list and to the file of its kind;
// anything else becomes a repeating item.
class frmNewItem : public ItemDialog
{
    Q_OBJECT

public:
    explicit frmNewItem(const ItemDay &day, QWidget *parent = nullptr);

    // The kind the chosen option stands for, when it is one of the four.
    ItemKind chosenKind() const;

protected:
    QString storeItem(const QString &time, const QString &message) override;

private:
    QString storeRepeatingItem(const QString &time, const QString &message);

    ItemDay m_day;
    RepeatChoice *m_repeat = nullptr;
};

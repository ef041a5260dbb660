#pragma once

#include "itemday.h"
#include "itemdialog.h"

// The edit item dialog: changes the time and message of the day list's selected row, in the
// row and in the file of its kind. The kind stays.
class frmItem : public ItemDialog
{
    Q_OBJECT

public:
    explicit frmItem(const ItemDay &day, QWidget *parent = nullptr);

protected:
    QString storeItem(const QString &time, const QString &message) override;

private:
    void Form_Load();

    ItemDay m_day;
    int m_row = 0;
    qint16 EditKind = Daily;
    QString OldTime;
    QString OldMessage;
};

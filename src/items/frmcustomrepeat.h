#pragma once

#include "repeatrule.h"

#include <QDate>
#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class QSpinBox;

// The custom repeat: every N days, weeks (on the weekdays ticked), months (on a day, or on the
// n-th or last weekday) or years, from the item's date.
class frmCustomRepeat : public QDialog
{
    Q_OBJECT

public:
    frmCustomRepeat(const QDate &date, const RepeatRule &rule, QWidget *parent = nullptr);

    // The rule chosen; its end is left to the item dialog.
    RepeatRule rule() const;

    // Shows the dialog over the parent; true, and *rule set, when OK was pressed.
    static bool ask(QWidget *parent, const QDate &date, RepeatRule *rule);

private:
    void updateControls();

    QDate m_date;
    QSpinBox *spnInterval = nullptr;
    QComboBox *cboUnit = nullptr;
    QGroupBox *fraWeekdays = nullptr;
    QList<QCheckBox *> chkWeekdays;
    QGroupBox *fraMonthly = nullptr;
    QRadioButton *optMonthDay = nullptr;
    QSpinBox *spnMonthDay = nullptr;
    QRadioButton *optOrdinal = nullptr;
    QComboBox *cboOrdinal = nullptr;
    QComboBox *cboWeekday = nullptr;
};

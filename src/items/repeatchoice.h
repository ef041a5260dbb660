#pragma once

#include "item.h"
#include "repeatrule.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;
class RepeatingItem;

// How an item repeats, ends and reminds, as the new and edit dialogs offer it: the four kinds
// of the item files (today only, every week, month and year on the date's days), every day,
// every weekday, and a custom rule set in its own dialog; an end; and an earlier reminder.
// The controls are the dialog's children, placed from the options' top down.
class RepeatChoice : public QObject
{
    Q_OBJECT

public:
    // The measures of the block, in twips.
    static constexpr int OptionsTop = 1080;
    static constexpr int ButtonsTop = 4860; // of the dialog that holds the block

    RepeatChoice(QWidget *dialog, const QDate &date);

    // The controls in keyboard order, for the dialog's Tab and Enter rules.
    QList<QWidget *> controls() const;

    // The kind of the item files the choice stands for: one of the four (chosen as an option or
    // as a custom rule that says the same), with no end and no earlier reminder. Nothing when the
    // item must be a repeating one.
    std::optional<ItemKind> itemFileKind() const;
    // The option among the four kinds that is chosen, if one is.
    std::optional<ItemKind> chosenKind() const;

    // The rule, from the date on, with its end.
    RepeatRule rule() const;
    // When it reminds besides its start; empty: at the start only. An item's own reminders that
    // the entries cannot show stay as they are unless another entry is chosen.
    QList<ReminderOffset> reminders() const;

    // Shows what a repeating item holds. A rule the options cannot show is kept as it is until
    // another is chosen (keepsRule()).
    void showItem(const RepeatingItem &item);
    bool keepsRule() const { return m_keepRule; }

    // "every 2 weeks on Monday, Thursday" and the like.
    static QString describe(const RepeatRule &rule);

private:
    void chooseCustom();
    void updateControls();
    void setCustomRule(const RepeatRule &rule);
    // What the option repeats by, without an end.
    RepeatRule optionRule(const QRadioButton *option) const;

    QWidget *m_dialog;
    QDate m_date;
    RepeatRule m_customRule;
    bool m_keepRule = false;
    QList<ReminderOffset> m_shownReminders;
    QList<QRadioButton *> m_options;
    QRadioButton *optDaily = nullptr;
    QRadioButton *optWeekly = nullptr;
    QRadioButton *optMonthly = nullptr;
    QRadioButton *optYearly = nullptr;
    QRadioButton *optEveryDay = nullptr;
    QRadioButton *optWeekdays = nullptr;
    QRadioButton *optCustom = nullptr;
    QPushButton *cmdCustom = nullptr;
    QLabel *lblCustom = nullptr;
    QLabel *lblEnd = nullptr;
    QComboBox *cboEnd = nullptr;
    QSpinBox *spnCount = nullptr;
    QDateEdit *dteUntil = nullptr;
    QLabel *lblRemind = nullptr;
    QComboBox *cboRemind = nullptr;
};

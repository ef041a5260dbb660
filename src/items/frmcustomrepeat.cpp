/*
 * Edits one repeat rule in a modal dialog. The constructor builds the controls, fills them from
 * the given rule, or from the item's date where the rule says nothing fitting, and only then
 * connects the signals. updateControls() shows the group that belongs to the chosen unit, and
 * rule() reads the controls back into a new rule. ask() ties these together for callers and hands
 * the result over on OK.
 */
#include "frmcustomrepeat.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order must match the entries added to cboUnit, whose index is compared with these values.
enum Unit { Days, Weeks, Months, Years };

} // namespace

frmCustomRepeat::frmCustomRepeat(const QDate &date, const RepeatRule &rule, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_date(date)
{
    setObjectName(QStringLiteral("frmCustomRepeat"));
    setWindowTitle(tr("Custom Repeat"));
    setWindowModality(Qt::WindowModal);
    if (parent)
        setFont(parent->font());
    const QLocale locale;

    spnInterval = new QSpinBox(this);
    spnInterval->setObjectName(QStringLiteral("spnInterval"));
    // The lower bound keeps rule() from ever returning an interval of zero.
    spnInterval->setRange(1, 99);
    cboUnit = new QComboBox(this);
    cboUnit->setObjectName(QStringLiteral("cboUnit"));
    cboUnit->addItems({tr("days"), tr("weeks"), tr("months"), tr("years")});
    cboUnit->setAccessibleName(tr("Unit"));
    auto *lblEvery = new QLabel(tr("&Every"), this);
    lblEvery->setBuddy(spnInterval);
    spnInterval->setAccessibleName(tr("Every"));
    auto *every = new QHBoxLayout;
    every->addWidget(lblEvery);
    every->addWidget(spnInterval);
    every->addWidget(cboUnit, 1);

    fraWeekdays = new QGroupBox(tr("On these days"), this);
    fraWeekdays->setObjectName(QStringLiteral("fraWeekdays"));
    auto *days = new QGridLayout(fraWeekdays);
    for (int day = 1; day <= 7; ++day) {
        // Days count from 1 for Monday to 7 for Sunday, in QLocale as in QDate::dayOfWeek(); the
        // box of a day is therefore chkWeekdays[day - 1].
        auto *box = new QCheckBox(locale.dayName(day, QLocale::ShortFormat), fraWeekdays);
        box->setObjectName(QStringLiteral("chkWeekday%1").arg(day));
        box->setAccessibleName(locale.dayName(day));
        days->addWidget(box, (day - 1) / 4, (day - 1) % 4);
        chkWeekdays.append(box);
    }

    fraMonthly = new QGroupBox(tr("Each month"), this);
    fraMonthly->setObjectName(QStringLiteral("fraMonthly"));
    // The two radio buttons exclude each other because they share the parent fraMonthly.
    optMonthDay = new QRadioButton(tr("On &day"), fraMonthly);
    optMonthDay->setObjectName(QStringLiteral("optMonthDay"));
    spnMonthDay = new QSpinBox(fraMonthly);
    spnMonthDay->setObjectName(QStringLiteral("spnMonthDay"));
    spnMonthDay->setRange(1, 31);
    spnMonthDay->setAccessibleName(tr("Day of the month"));
    optOrdinal = new QRadioButton(tr("On t&he"), fraMonthly);
    optOrdinal->setObjectName(QStringLiteral("optOrdinal"));
    cboOrdinal = new QComboBox(fraMonthly);
    cboOrdinal->setObjectName(QStringLiteral("cboOrdinal"));
    // The order matters: entries 0 to 3 stand for ordinals 1 to 4 and entry 4 for the last, as the
    // constructor and rule() both assume.
    cboOrdinal->addItems({tr("first"), tr("second"), tr("third"), tr("fourth"), tr("last")});
    cboOrdinal->setAccessibleName(tr("Which weekday of the month"));
    cboWeekday = new QComboBox(fraMonthly);
    cboWeekday->setObjectName(QStringLiteral("cboWeekday"));
    for (int day = 1; day <= 7; ++day)
        cboWeekday->addItem(locale.dayName(day));
    cboWeekday->setAccessibleName(tr("Weekday"));
    auto *monthly = new QGridLayout(fraMonthly);
    monthly->addWidget(optMonthDay, 0, 0);
    monthly->addWidget(spnMonthDay, 0, 1);
    monthly->addWidget(optOrdinal, 1, 0);
    monthly->addWidget(cboOrdinal, 1, 1);
    monthly->addWidget(cboWeekday, 1, 2);
    monthly->setColumnStretch(3, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("cmdOK"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cmdCancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(every);
    layout->addWidget(fraWeekdays);
    layout->addWidget(fraMonthly);
    layout->addStretch(1);
    layout->addWidget(buttons);
    // The dialog keeps to its size hint, so it shrinks or grows as the groups are hidden and
    // shown, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // What the rule says, else what the date suggests.
    spnInterval->setValue(rule.interval);
    using F = RepeatRule::Frequency;
    // Weeks is the choice when none of the three other frequencies matches.
    cboUnit->setCurrentIndex(rule.frequency == F::Daily ? Days : rule.frequency == F::Monthly ? Months
                             : rule.frequency == F::Yearly ? Years : Weeks);
    // Without a weekly rule that names days, the weekday of the item's date is ticked, so that
    // switching to weeks starts from a sensible choice.
    const QList<int> ticked = rule.frequency == F::Weekly && !rule.weekdays.isEmpty() ? rule.weekdays
                                                                                       : QList<int>{date.dayOfWeek()};
    for (int day = 1; day <= 7; ++day)
        chkWeekdays[day - 1]->setChecked(ticked.contains(day));
    // The controls can show just one weekday with an ordinal, so a rule with several weekdays is
    // shown by day of the month instead. The size check also makes front() below valid.
    const bool byOrdinal = rule.frequency == F::Monthly && rule.weekdayOrdinal != 0 && rule.weekdays.size() == 1;
    optOrdinal->setChecked(byOrdinal);
    optMonthDay->setChecked(!byOrdinal);
    spnMonthDay->setValue(rule.frequency == F::Monthly && rule.monthDay > 0 ? rule.monthDay : date.day());
    // Counts which occurrence of its weekday the date is: day 7 gives 13 / 7 = 1, day 8 gives 14 /
    // 7 = 2 and day 21 gives 27 / 7 = 3.
    const int ordinal = byOrdinal ? rule.weekdayOrdinal : (date.day() + 6) / 7;
    // Days 29 to 31 give 5, which selects "last" like a negative ordinal; 1 to 4 select entries 0
    // to 3.
    cboOrdinal->setCurrentIndex(ordinal < 0 || ordinal > 4 ? 4 : ordinal - 1);
    cboWeekday->setCurrentIndex((byOrdinal ? rule.weekdays.front() : date.dayOfWeek()) - 1);

    // Connected after the values are set, so filling the controls does not trigger updates; the
    // call below then brings them in line once.
    connect(cboUnit, &QComboBox::currentIndexChanged, this, &frmCustomRepeat::updateControls);
    // One button's signal is enough, since checking either one toggles the other.
    connect(optMonthDay, &QRadioButton::toggled, this, &frmCustomRepeat::updateControls);
    updateControls();
    spnInterval->setFocus();
}

void frmCustomRepeat::updateControls()
{
    // Days and years need no details of their own, so both groups are hidden for them.
    fraWeekdays->setVisible(cboUnit->currentIndex() == Weeks);
    fraMonthly->setVisible(cboUnit->currentIndex() == Months);
    spnMonthDay->setEnabled(optMonthDay->isChecked());
    cboOrdinal->setEnabled(optOrdinal->isChecked());
    cboWeekday->setEnabled(optOrdinal->isChecked());
}

RepeatRule frmCustomRepeat::rule() const
{
    // Starts from a fresh rule, so nothing is carried over from the rule passed in: fields that
    // the chosen unit does not use keep their defaults.
    RepeatRule rule;
    rule.interval = spnInterval->value();
    switch (cboUnit->currentIndex()) {
    case Days:
        rule.frequency = RepeatRule::Frequency::Daily;
        break;
    case Weeks:
        rule.frequency = RepeatRule::Frequency::Weekly;
        // Going through the days in order lists the weekdays from Monday to Sunday.
        for (int day = 1; day <= 7; ++day) {
            if (chkWeekdays[day - 1]->isChecked())
                rule.weekdays.append(day);
        }
        // None ticked: the item's own weekday, as a week with no day would never come.
        if (rule.weekdays.isEmpty())
            rule.weekdays = {m_date.dayOfWeek()};
        break;
    case Months:
        rule.frequency = RepeatRule::Frequency::Monthly;
        if (optOrdinal->isChecked()) {
            rule.weekdays = {cboWeekday->currentIndex() + 1};
            // "last" becomes -1 and the others count from 1, so "third" (entry 2) becomes 3. The
            // constructor turns these back into the same entries.
            rule.weekdayOrdinal = cboOrdinal->currentIndex() == 4 ? -1 : cboOrdinal->currentIndex() + 1;
        } else {
            rule.monthDay = spnMonthDay->value();
        }
        break;
    default:
        rule.frequency = RepeatRule::Frequency::Yearly;
        // A yearly rule has no controls beyond the interval; its month and day come from the
        // item's date.
        rule.month = m_date.month();
        rule.monthDay = m_date.day();
        break;
    }
    return rule;
}

bool frmCustomRepeat::ask(QWidget *parent, const QDate &date, RepeatRule *rule)
{
    // The rule is read before the dialog opens, so the pointer must not be null. Cancelling leaves
    // it as it was.
    frmCustomRepeat dialog(date, *rule, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *rule = dialog.rule();
    return true;
}

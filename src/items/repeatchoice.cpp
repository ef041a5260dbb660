/*
 * Builds the repeat, end and reminder controls of an item dialog and translates between them and a
 * RepeatRule with its ReminderOffsets. The constructor places the controls; showItem() fills them
 * from an existing item, and rule(), reminders(), chosenKind() and itemFileKind() read the choice
 * back. m_customRule holds the rule behind optCustom without an end, since the end comes from
 * cboEnd and the field beside it. m_keepRule marks an item's rule that the options cannot show:
 * while it is set the end controls are disabled and itemFileKind() gives nothing. Rules are
 * compared by their iCalendar text, not field by field.
 */
#include "repeatchoice.h"

#include "frmcustomrepeat.h"
#include "itemfieldrules.h"
#include "repeatingitem.h"
#include "twips.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <libical/ical.h>

#include <algorithm>

namespace {

// Positions in twips. Each top builds on the one before it, so a taller Row pushes down all that
// follows: CustomTop lies 2160 below OptionsTop, SummaryTop 2460, EndTop 2910 and RemindTop 3270.
constexpr int Left = 960;
constexpr int Right = 960 + 3495;
constexpr int Row = 360;
constexpr int CustomTop = RepeatChoice::OptionsTop + 6 * Row;
constexpr int SummaryTop = CustomTop + 300;
constexpr int EndTop = SummaryTop + 450;
constexpr int RemindTop = EndTop + 360;

// The indexes of cboEnd's entries, so the order must match the addItems() call in the constructor.
enum End { Never, AfterCount, OnDate };

struct EarlierReminder
{
    const char *caption;
    ReminderOffset offset;
};

// Entry i stands at index i + 1 of cboRemind, after the plain "At the time"; reminders() and
// showItem() both count on that shift. Offsets are days, then seconds: 10 minutes is {0, 600}, one
// day {1, 0}.
const EarlierReminder EarlierReminders[] = {
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 5 minutes before"), {0, 5 * 60}},
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 10 minutes before"), {0, 10 * 60}},
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 15 minutes before"), {0, 15 * 60}},
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 30 minutes before"), {0, 30 * 60}},
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 1 hour before"), {0, 3600}},
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 2 hours before"), {0, 2 * 3600}},
    {QT_TRANSLATE_NOOP("RepeatChoice", "At the time and 1 day before"), {1, 0}},
};

// An option answers a click anywhere in its place, not only on its circle and caption.
class Option : public QRadioButton
{
public:
    using QRadioButton::QRadioButton;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

// As wide as the fields: the longest captions need it when the screen is scaled.
QRadioButton *makeOption(QWidget *parent, const char *name, const QString &caption, int top, int width = Right - Left)
{
    auto *option = new Option(caption, parent);
    option->setObjectName(QLatin1String(name));
    option->setGeometry(twipsRect(Left, top, width, 255));
    return option;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, int top, QWidget *buddy)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->move(twips(120), twips(top + 30));
    label->adjustSize();
    // The & in the label's text makes a shortcut that moves the focus to the buddy.
    label->setBuddy(buddy);
    return label;
}

// The rule libical reads from the text, where the options can show it whole: read back, it
// must give the same text.
std::optional<RepeatRule> readRule(const QString &text, const QString &zone)
{
    // No text means an item that does not repeat. The default rule is also what optDaily stands
    // for, so showItem() ends up choosing that option.
    if (text.isEmpty())
        return RepeatRule{};
    const icalrecurrencetype read = icalrecurrencetype_from_string(text.toUtf8().constData());
    RepeatRule rule;
    switch (read.freq) {
    case ICAL_DAILY_RECURRENCE: rule.frequency = RepeatRule::Frequency::Daily; break;
    case ICAL_WEEKLY_RECURRENCE: rule.frequency = RepeatRule::Frequency::Weekly; break;
    case ICAL_MONTHLY_RECURRENCE: rule.frequency = RepeatRule::Frequency::Monthly; break;
    case ICAL_YEARLY_RECURRENCE: rule.frequency = RepeatRule::Frequency::Yearly; break;
    // Hourly and finer rules end here, and so does text that libical could not parse.
    default: return std::nullopt;
    }
    rule.interval = read.interval;
    rule.count = read.count;
    if (!icaltime_is_null_time(read.until))
        rule.until = QDate(read.until.year, read.until.month, read.until.day);
    // The array ends at ICAL_RECURRENCE_ARRAY_MAX unless it is full. One ordinal serves all the
    // days, the last one read, so a mix such as 1MO,2TU is left for the comparison below to turn
    // down.
    for (int i = 0; i < ICAL_BY_DAY_SIZE && read.by_day[i] != ICAL_RECURRENCE_ARRAY_MAX; ++i) {
        const icalrecurrencetype_weekday day = icalrecurrencetype_day_day_of_week(read.by_day[i]);
        // libical counts Sunday 1 to Saturday 7, Qt Monday 1 to Sunday 7: Wednesday is 4 there and
        // 3 here.
        rule.weekdays.append(day == ICAL_SUNDAY_WEEKDAY ? 7 : int(day) - 1);
        rule.weekdayOrdinal = icalrecurrencetype_day_position(read.by_day[i]);
    }
    // Just the first month day and the first month are taken. BYMONTHDAY=1,15 becomes day 1 and
    // then fails the comparison.
    if (read.by_month_day[0] != ICAL_RECURRENCE_ARRAY_MAX)
        rule.monthDay = read.by_month_day[0];
    if (read.by_month[0] != ICAL_RECURRENCE_ARRAY_MAX)
        rule.month = read.by_month[0];
    // Whatever the steps above dropped, BYSETPOS for instance, is missing from the text written
    // back, so the rule is refused instead of being shown cut short. The match is exact: the same
    // rule with its parts in another order is refused too.
    if (rule.problem() || rule.toICalendar(zone) != text)
        return std::nullopt;
    return rule;
}

} // namespace

RepeatChoice::RepeatChoice(QWidget *dialog, const QDate &date)
    : QObject(dialog)
    , m_dialog(dialog)
    , m_date(date)
{
    const auto captions = ItemFieldRules::optionCaptions(date);
    // Siblings, so that they form one group: one chosen, arrow keys move the choice.
    optDaily = makeOption(dialog, "optDaily", captions[Daily], OptionsTop);
    optWeekly = makeOption(dialog, "optWeekly", captions[Weekly], OptionsTop + Row);
    optMonthly = makeOption(dialog, "optMonthly", captions[Monthly], OptionsTop + 2 * Row);
    optYearly = makeOption(dialog, "optYearly", captions[Yearly], OptionsTop + 3 * Row);
    optEveryDay = makeOption(dialog, "optEveryDay", tr("Every &Day"), OptionsTop + 4 * Row);
    optWeekdays = makeOption(dialog, "optWeekdays", tr("Every Wee&kday (Monday to Friday)"), OptionsTop + 5 * Row);
    // Narrower than the others to leave room for cmdCustom: the option ends at 3260 and the button
    // starts at 3600.
    optCustom = makeOption(dialog, "optCustom", tr("&Custom..."), CustomTop, 2300);
    // The first four must stand at their ItemKind value, because chosenKind() and itemFileKind()
    // use the kind as the index.
    m_options = {optDaily, optWeekly, optMonthly, optYearly, optEveryDay, optWeekdays, optCustom};
    optDaily->setChecked(true);

    cmdCustom = new QPushButton(tr("Se&t..."), dialog);
    cmdCustom->setObjectName(QStringLiteral("cmdCustom"));
    cmdCustom->setGeometry(twipsRect(Right - 855, CustomTop - 45, 855, 345));
    // A push button in a QDialog is auto-default unless told otherwise, and Enter could then press
    // it in place of the dialog's default button.
    cmdCustom->setAutoDefault(false);
    cmdCustom->setAccessibleName(tr("Set the custom repeat"));

    lblCustom = new QLabel(dialog);
    lblCustom->setObjectName(QStringLiteral("lblCustom"));
    // The label can show an item's rule text as it stands, which must not be taken for markup.
    lblCustom->setTextFormat(Qt::PlainText);
    lblCustom->setWordWrap(true);
    lblCustom->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblCustom->setGeometry(twipsRect(Left + 270, SummaryTop, Right - Left - 270, 420));

    cboEnd = new QComboBox(dialog);
    cboEnd->setObjectName(QStringLiteral("cboEnd"));
    cboEnd->addItems({tr("Never"), tr("After"), tr("On")}); // read with the field beside it
    cboEnd->setGeometry(twipsRect(Left, EndTop, 1350, 315));
    lblEnd = makeLabel(dialog, "lblEnd", tr("&Ends"), EndTop, cboEnd);
    // A list box is read by its choice; its label's name goes with it.
    cboEnd->setAccessibleName(tr("Ends"));

    spnCount = new QSpinBox(dialog);
    spnCount->setObjectName(QStringLiteral("spnCount"));
    spnCount->setRange(1, 999);
    spnCount->setValue(10);
    spnCount->setSuffix(tr(" times"));
    spnCount->setAccessibleName(tr("Number of times"));
    spnCount->setGeometry(twipsRect(Left + 1440, EndTop, Right - Left - 1440, 315));

    dteUntil = new QDateEdit(date, dialog);
    dteUntil->setObjectName(QStringLiteral("dteUntil"));
    dteUntil->setCalendarPopup(true);
    dteUntil->setDisplayFormat(QStringLiteral("dd MMM yyyy"));
    dteUntil->setAccessibleName(tr("Last date"));
    // Both fields share one place; updateControls() shows at most one of them.
    dteUntil->setGeometry(spnCount->geometry());

    cboRemind = new QComboBox(dialog);
    cboRemind->setObjectName(QStringLiteral("cboRemind"));
    cboRemind->addItem(tr("At the time"));
    for (const EarlierReminder &earlier : EarlierReminders)
        cboRemind->addItem(tr(earlier.caption));
    cboRemind->setGeometry(twipsRect(Left, RemindTop, Right - Left, 315));
    lblRemind = makeLabel(dialog, "lblRemind", tr("&Remind"), RemindTop, cboRemind);
    cboRemind->setAccessibleName(tr("Remind"));

    // Custom can be chosen without pressing cmdCustom, so it needs a rule from the start: weekly
    // on the date's weekday, the same as optWeekly.
    m_customRule.frequency = RepeatRule::Frequency::Weekly;
    m_customRule.weekdays = {date.dayOfWeek()};
    lblCustom->setText(describe(m_customRule));

    for (QRadioButton *option : m_options)
        connect(option, &QRadioButton::toggled, this, &RepeatChoice::updateControls);
    // Another choice lets the kept rule go; coming back to Custom offers a rule of its own.
    connect(optCustom, &QRadioButton::toggled, this, [this](bool on) {
        if (!on && m_keepRule) {
            m_keepRule = false;
            lblCustom->setText(describe(m_customRule));
            // The updateControls() connected earlier has already run for this signal with
            // m_keepRule still set, so it runs again to enable the end controls.
            updateControls();
        }
    });
    connect(cmdCustom, &QPushButton::clicked, this, &RepeatChoice::chooseCustom);
    connect(cboEnd, &QComboBox::currentIndexChanged, this, &RepeatChoice::updateControls);
    // The first choice was made before the signals were connected, so the matching state is set by
    // hand.
    updateControls();
}

// The order follows the dialog from top to bottom; the labels are left out.
QList<QWidget *> RepeatChoice::controls() const
{
    QList<QWidget *> result(m_options.begin(), m_options.end());
    result << cmdCustom << cboEnd << spnCount << dteUntil << cboRemind;
    return result;
}

void RepeatChoice::updateControls()
{
    // Tab reaches the group at its chosen option only; the arrow keys move within it.
    for (QRadioButton *option : m_options)
        option->setFocusPolicy(option->isChecked() ? Qt::StrongFocus : Qt::ClickFocus);
    cmdCustom->setEnabled(optCustom->isChecked());
    lblCustom->setEnabled(optCustom->isChecked());
    // A kept rule keeps its own end.
    const bool repeats = !optDaily->isChecked() && !m_keepRule;
    lblEnd->setEnabled(repeats);
    cboEnd->setEnabled(repeats);
    // Visibility follows cboEnd even while it is disabled: choosing optDaily greys the count or
    // date but neither hides nor resets it.
    spnCount->setVisible(cboEnd->currentIndex() == AfterCount);
    dteUntil->setVisible(cboEnd->currentIndex() == OnDate);
    spnCount->setEnabled(repeats);
    dteUntil->setEnabled(repeats);
}

void RepeatChoice::chooseCustom()
{
    // A copy goes to the dialog, so that when ask() gives false both m_customRule and a kept rule
    // stay as they were.
    RepeatRule rule = m_customRule;
    if (frmCustomRepeat::ask(m_dialog, m_date, &rule))
        setCustomRule(rule);
}

void RepeatChoice::setCustomRule(const RepeatRule &rule)
{
    m_customRule = rule;
    // The end is cleared because rule() takes it from the controls. One left in here would survive
    // a choice of "Never", for which rule() sets nothing.
    m_customRule.count = 0;
    m_customRule.until = QDate();
    m_keepRule = false;
    lblCustom->setText(describe(m_customRule));
    optCustom->setChecked(true);
    // setChecked() sends no signal when optCustom was already chosen, so the controls are brought
    // up to date here.
    updateControls();
}

// Goes by the option alone: optCustom gives nothing even when its rule equals one of the four,
// which itemFileKind() would recognise.
std::optional<ItemKind> RepeatChoice::chosenKind() const
{
    for (int kind : {Daily, Weekly, Monthly, Yearly}) {
        if (m_options[kind]->isChecked())
            return ItemKind(kind);
    }
    return std::nullopt;
}

// Gives a kind when the whole choice, end and reminders included, amounts to one of the four plain
// options. Weekly on the date's weekday qualifies; the same ending after 10 times does not,
// because optionRule() has no end and the texts differ.
std::optional<ItemKind> RepeatChoice::itemFileKind() const
{
    if (cboRemind->currentIndex() != 0 || m_keepRule)
        return std::nullopt;
    // By what the rule says, so that a custom rule that is one of the four goes to its file too.
    const QString chosen = rule().toICalendar({});
    for (int kind : {Daily, Weekly, Monthly, Yearly}) {
        if (optionRule(m_options[kind]).toICalendar({}) == chosen)
            return ItemKind(kind);
    }
    return std::nullopt;
}

// The rule an option stands for on m_date, without an end. For Monday 5 March 2001 optWeekly gives
// weekday 1, optMonthly day 5 and optYearly month 3, day 5. optDaily matches no branch and keeps
// the default rule, which does not repeat; repeating daily is optEveryDay.
RepeatRule RepeatChoice::optionRule(const QRadioButton *option) const
{
    RepeatRule rule;
    if (option == optWeekly) {
        rule.frequency = RepeatRule::Frequency::Weekly;
        rule.weekdays = {m_date.dayOfWeek()};
    } else if (option == optMonthly) {
        rule.frequency = RepeatRule::Frequency::Monthly;
        rule.monthDay = m_date.day();
    } else if (option == optYearly) {
        rule.frequency = RepeatRule::Frequency::Yearly;
        rule.month = m_date.month();
        rule.monthDay = m_date.day();
    } else if (option == optEveryDay) {
        rule.frequency = RepeatRule::Frequency::Daily;
    } else if (option == optWeekdays) {
        rule.frequency = RepeatRule::Frequency::Weekly;
        rule.weekdays = {1, 2, 3, 4, 5};
    } else if (option == optCustom) {
        rule = m_customRule;
    }
    return rule;
}

// Joins the chosen option's rule with the end from the controls. While m_keepRule is set this is
// built from m_customRule, not from the item's own rule.
RepeatRule RepeatChoice::rule() const
{
    const auto chosen = std::find_if(m_options.begin(), m_options.end(),
                                     [](const QRadioButton *option) { return option->isChecked(); });
    RepeatRule rule = optionRule(chosen == m_options.end() ? optDaily : *chosen);
    // cboEnd may still hold an end picked before optDaily was chosen; it must not reach a rule
    // that does not repeat.
    if (rule.repeats()) {
        if (cboEnd->currentIndex() == AfterCount)
            rule.count = spnCount->value();
        else if (cboEnd->currentIndex() == OnDate)
            rule.until = dteUntil->date();
    }
    return rule;
}

QList<ReminderOffset> RepeatChoice::reminders() const
{
    const int index = cboRemind->currentIndex();
    // An empty list stands for the plain reminder at the time, and showItem() reads it back the
    // same way.
    if (index <= 0)
        return {};
    // Index 2 gives the start and 10 minutes before. An index past the table is the "As set" entry
    // that showItem() added.
    if (index <= int(std::size(EarlierReminders)))
        return {ReminderOffset{}, EarlierReminders[index - 1].offset};
    return m_shownReminders; // the item's own, shown as they are
}

// Expects freshly built controls: a rule without an end leaves cboEnd as it stands, and reminders
// outside the table add an entry to cboRemind.
void RepeatChoice::showItem(const RepeatingItem &item)
{
    m_shownReminders = item.reminders();
    QList<ReminderOffset> earlier;
    for (const ReminderOffset &offset : m_shownReminders) {
        if (!offset.isAtStart())
            earlier.append(offset);
    }
    int remind = -1;
    if (earlier.isEmpty())
        remind = 0;
    // A listed entry fits exactly two reminders, one at the start and one from the table: with 15
    // minutes before, i is 2 and the index 3. An earlier reminder without one at the start becomes
    // "As set".
    for (int i = 0; earlier.size() == 1 && i < int(std::size(EarlierReminders)); ++i) {
        if (EarlierReminders[i].offset == earlier.front() && m_shownReminders.size() == 2)
            remind = i + 1;
    }
    if (remind < 0) {
        QStringList texts;
        for (const ReminderOffset &offset : m_shownReminders)
            texts.append(offset.isAtStart() ? tr("at the time") : tr("%1 before").arg(offset.text()));
        cboRemind->addItem(tr("As set: %1").arg(texts.join(QStringLiteral(", "))));
        remind = cboRemind->count() - 1;
    }
    cboRemind->setCurrentIndex(remind);

    const std::optional<RepeatRule> shown = readRule(item.ruleText(), item.zone());
    if (!shown) {
        // Made elsewhere, with more than the options say: it stays as it is unless changed.
        optCustom->setChecked(true);
        m_keepRule = true;
        lblCustom->setText(tr("As set: %1").arg(item.ruleText()));
        // setChecked() may have run updateControls() before m_keepRule was set, so the end
        // controls are disabled now.
        updateControls();
        return;
    }
    RepeatRule rule = *shown;
    if (rule.count > 0) {
        cboEnd->setCurrentIndex(AfterCount);
        spnCount->setValue(rule.count);
    } else if (rule.until.isValid()) {
        cboEnd->setCurrentIndex(OnDate);
        dteUntil->setDate(rule.until);
    }
    // The end is in the controls by now. The options' rules have none, so it has to go before the
    // texts are compared.
    rule.count = 0;
    rule.until = QDate();
    for (QRadioButton *option : m_options) {
        // A rule for every Monday chooses optWeekly when m_date is a Monday; for another date it
        // goes on to setCustomRule().
        if (option != optCustom && optionRule(option).toICalendar({}) == rule.toICalendar({})) {
            option->setChecked(true);
            return;
        }
    }
    setCustomRule(rule);
}

QString RepeatChoice::describe(const RepeatRule &rule)
{
    const QLocale locale;
    // QLocale numbers days as RepeatRule does here, Monday 1 to Sunday 7, so they pass straight
    // through.
    auto dayNames = [&locale](const QList<int> &days) {
        QStringList names;
        for (int day : days)
            names.append(locale.dayName(day));
        return names.join(QStringLiteral(", "));
    };
    const int n = rule.interval;
    switch (rule.frequency) {
    case RepeatRule::Frequency::Once:
        return tr("Once");
    case RepeatRule::Frequency::Daily:
        return n == 1 ? tr("Every day") : tr("Every %1 days").arg(n);
    case RepeatRule::Frequency::Weekly: {
        const QString every = n == 1 ? tr("Every week") : tr("Every %1 weeks").arg(n);
        return rule.weekdays.isEmpty() ? every : tr("%1 on %2").arg(every, dayNames(rule.weekdays));
    }
    case RepeatRule::Frequency::Monthly: {
        const QString every = n == 1 ? tr("Every month") : tr("Every %1 months").arg(n);
        if (rule.weekdayOrdinal != 0 && rule.weekdays.size() == 1) {
            static const char *const ordinals[] = {QT_TR_NOOP("first"), QT_TR_NOOP("second"), QT_TR_NOOP("third"),
                                                   QT_TR_NOOP("fourth"), QT_TR_NOOP("fifth")};
            // Ordinals 1 to 5 map to indexes 0 to 4, so 2 reads "second"; a larger one would run
            // past the array. Negative ones count from the month's end.
            const QString which = rule.weekdayOrdinal < 0 ? tr("last") : tr(ordinals[rule.weekdayOrdinal - 1]);
            return tr("%1 on the %2 %3").arg(every, which, dayNames(rule.weekdays));
        }
        return rule.monthDay > 0 ? tr("%1 on day %2").arg(every).arg(rule.monthDay) : every;
    }
    case RepeatRule::Frequency::Yearly:
        return n == 1 ? tr("Every year") : tr("Every %1 years").arg(n);
    }
    // Each case above returns, so this serves a frequency outside them.
    return {};
}

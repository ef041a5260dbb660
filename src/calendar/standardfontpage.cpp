/*
 * Edits two fonts of a calendar on private copies held in m_fonts. A new selection loads the
 * copies and clears the change flags, and showFont then fills the controls from the copy that
 * current() picks. A user's action goes the other way: the check boxes call edit directly, face
 * and size go through commitFace and commitSize, and edit changes the copy, sets its flag and
 * redraws the sample. Applying hands over the flagged copies. The m_showing flag separates the two
 * directions, so that filling the controls does not count as editing.
 */
#include "standardfontpage.h"

#include "calendar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QValidator>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace {

// In the order of FontProperty: current() compares the list's index with that enum, so a name
// added or moved here needs the same change there.
const char *const PropertyNames[] = {"DayFont", "DayNameFont"};

// Written in the user's locale, as sizeOf reads it back: 8.25 gives "8.25", or "8,25" where the
// decimal sign is a comma.
QString sizeText(double size)
{
    return QLocale().toString(size, 'g', 6);
}

// The size typed in the box, when it is one.
std::optional<double> sizeOf(const QString &text)
{
    bool ok = false;
    const double size = QLocale().toDouble(text.trimmed(), &ok);
    // An empty text fails the conversion; 0.5 and 3000 convert but lie outside the limits. All
    // three give no size.
    if (!ok || size < StandardFontPage::MinSize || size > StandardFontPage::MaxSize)
        return std::nullopt;
    return size;
}

// Lets through what may become a size while it is typed; what is left unfinished when the user
// is done goes back to the size the font has.
class SizeValidator : public QValidator
{
public:
    SizeValidator(std::function<QString()> current, QObject *parent)
        : QValidator(parent)
        , m_current(std::move(current))
    {
    }

    State validate(QString &input, int &) const override
    {
        if (sizeOf(input))
            return Acceptable;
        const QString point = QRegularExpression::escape(QLocale().decimalPoint());
        // Up to four digits, then perhaps the locale's decimal sign and up to two more. An empty
        // box, "0" or "3000" is Intermediate and may stay while typing goes on; "12a" is Invalid,
        // so the line edit refuses the "a".
        const QRegularExpression partial(QStringLiteral("^\\s*\\d{0,4}(%1\\d{0,2})?\\s*$").arg(point));
        return partial.match(input).hasMatch() ? Intermediate : Invalid;
    }

    // Qt calls this when Return is pressed or the focus leaves while the text is only
    // Intermediate. The size put in is acceptable again, so editingFinished can follow.
    void fixup(QString &input) const override { input = m_current(); }

private:
    // A function and not a fixed text, because the chosen property and its size change during the
    // validator's life.
    std::function<QString()> m_current;
};

QComboBox *makeList(QWidget *parent, const char *name, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    // Without this, Return would add the typed text to the list as a new entry.
    if (editable)
        box->setInsertPolicy(QComboBox::NoInsert);
    return box;
}

QCheckBox *makeCheck(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &caption, QWidget *buddy)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    // The buddy gets the focus when the user presses the shortcut marked by & in the caption.
    label->setBuddy(buddy);
    return label;
}

} // namespace

StandardFontPage::StandardFontPage(QWidget *parent)
    : PropertyPage(parent)
{
    setObjectName(QStringLiteral("StandardFont"));
    setCaption(tr("Font"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);
    setFixedSize(425, 227);
    createControls();
    // Until a selection arrives, the page shows default StdFont objects. The controls must exist
    // by now, as showFont writes to them without a check.
    showFont();
}

StandardFontPage::~StandardFontPage() = default;

void StandardFontPage::createControls()
{
    cbxProperty = makeList(this, "cbxProperty", false);
    // Filled before any signal is connected: the first addItem moves the index from -1 to 0, and
    // showFont would then run while the other controls are still null.
    for (const char *name : PropertyNames)
        cbxProperty->addItem(QLatin1String(name));

    cbxFace = makeList(this, "cbxFace", true);
    cbxFace->addItems(QFontDatabase::families());

    cbxSize = makeList(this, "cbxSize", true);
    // Suggestions only; the box is editable, so a size such as 8.25 can be typed.
    for (int size : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
        cbxSize->addItem(QString::number(size));
    // The lambda looks up the font at each call, so it follows the chosen property. The box owns
    // the validator as its parent.
    cbxSize->setValidator(new SizeValidator([this] { return sizeText(m_fonts[current()].Size()); }, cbxSize));

    auto *effects = new QGroupBox(tr("Effects"), this);
    effects->setObjectName(QStringLiteral("fraEffects"));
    chkBold = makeCheck(effects, "chkBold", tr("Bold"));
    chkItalic = makeCheck(effects, "chkItalic", tr("Italic"));
    chkUnderline = makeCheck(effects, "chkUnderline", tr("Underline"));
    chkStrikethrough = makeCheck(effects, "chkStrikethrough", tr("Strikethrough"));
    auto *effectsLayout = new QVBoxLayout(effects);
    for (QCheckBox *box : {chkBold, chkItalic, chkUnderline, chkStrikethrough})
        effectsLayout->addWidget(box);
    effectsLayout->addStretch();

    auto *sample = new QGroupBox(tr("Sample"), this);
    sample->setObjectName(QStringLiteral("fraSample"));
    lblSample = new QLabel(QStringLiteral("AaBbYyZz"), sample);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setAlignment(Qt::AlignCenter);
    lblSample->setTextFormat(Qt::PlainText);
    auto *sampleLayout = new QVBoxLayout(sample);
    sampleLayout->addWidget(lblSample);

    auto *choices = new QVBoxLayout;
    choices->addWidget(makeLabel(this, "lblProperty", tr("&Property Name:"), cbxProperty));
    choices->addWidget(cbxProperty);
    choices->addSpacing(8);
    choices->addWidget(makeLabel(this, "lblFace", tr("&Font:"), cbxFace));
    choices->addWidget(cbxFace);
    choices->addSpacing(8);
    choices->addWidget(makeLabel(this, "lblSize", tr("&Size:"), cbxSize));
    choices->addWidget(cbxSize);
    choices->addStretch();
    auto *looks = new QVBoxLayout;
    looks->addWidget(effects);
    looks->addWidget(sample, 1);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 8, 8, 8);
    columns->addLayout(choices, 3);
    columns->addLayout(looks, 2);

    connect(cbxProperty, &QComboBox::currentIndexChanged, this, [this] { showFont(); });
    // Face and size count when the user has finished typing or picked one from the list.
    connect(cbxFace, &QComboBox::textActivated, this, [this] { commitFace(); });
    // Picking from the list can be followed by editingFinished when the focus leaves. The second
    // commit finds the font unchanged, and edit returns without effect.
    connect(cbxFace->lineEdit(), &QLineEdit::editingFinished, this, [this] { commitFace(); });
    connect(cbxSize, &QComboBox::textActivated, this, [this] { commitSize(); });
    connect(cbxSize->lineEdit(), &QLineEdit::editingFinished, this, [this] { commitSize(); });
    // The signal toggled also fires when showFont sets the boxes; edit drops those calls by
    // m_showing.
    connect(chkBold, &QCheckBox::toggled, this, [this](bool on) { edit([&](StdFont &font) { font.setBold(on); }); });
    connect(chkItalic, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](StdFont &font) { font.setItalic(on); }); });
    connect(chkUnderline, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](StdFont &font) { font.setUnderline(on); }); });
    connect(chkStrikethrough, &QCheckBox::toggled, this,
            [this](bool on) { edit([&](StdFont &font) { font.setStrikethrough(on); }); });
}

StandardFontPage::FontProperty StandardFontPage::current() const
{
    // Any index other than DayNameFont, -1 for no choice included, counts as DayFont, so the
    // result can index both arrays.
    return cbxProperty->currentIndex() == DayNameFont ? DayNameFont : DayFont;
}

template<typename Change>
void StandardFontPage::edit(Change &&change)
{
    // Without this, showing a font could alter it. With a weight of 600 shown after a font that is
    // not bold, chkBold switches on, and setBold(true) would turn 600 into 700 and flag the font
    // as changed.
    if (m_showing)
        return;
    StdFont &font = m_fonts[current()];
    const StdFont before = font;
    change(font);
    // Leaving a box without changing it also commits its text; the comparison keeps that from
    // marking the page as changed.
    if (font == before)
        return;
    // The flag records that an edit took place, not a difference from the control: going from 10
    // to 12 and back to 10 leaves it set until the next selection.
    m_fontChanged[current()] = true;
    lblSample->setFont(font.toQFont());
    setChanged(true);
}

// A face left empty, or a size that does not read, goes back to what the font has.
void StandardFontPage::commitFace()
{
    const QString name = cbxFace->currentText().trimmed();
    if (!name.isEmpty())
        edit([&](StdFont &font) { font.setName(name); });
    // The box is rewritten after a successful commit too, so a name typed with blanks around it
    // shows trimmed, as it was stored.
    const QSignalBlocker quiet(cbxFace);
    cbxFace->setEditText(m_fonts[current()].Name());
}

void StandardFontPage::commitSize()
{
    if (const std::optional<double> size = sizeOf(cbxSize->currentText()))
        edit([&](StdFont &font) { font.setSize(*size); });
    // Puts the text into the usual form as well: where the decimal sign is a point, "7.50" is
    // stored as 7.5 and shown as "7.5".
    const QSignalBlocker quiet(cbxSize);
    cbxSize->setEditText(sizeText(m_fonts[current()].Size()));
}

// Puts the chosen property's font into the controls without counting it as an edit.
void StandardFontPage::showFont()
{
    const StdFont &font = m_fonts[current()];
    // Raised before the first control is set and lowered after the last. The signals arrive inside
    // the setter calls, so a plain flag covers them.
    m_showing = true;
    cbxFace->setEditText(font.Name());
    cbxSize->setEditText(sizeText(font.Size()));
    chkBold->setChecked(font.Bold());
    chkItalic->setChecked(font.Italic());
    chkUnderline->setChecked(font.Underline());
    chkStrikethrough->setChecked(font.Strikethrough());
    lblSample->setFont(font.toQFont());
    m_showing = false;
}

void StandardFontPage::PropertyPage_SelectionChanged()
{
    Calendar *control = firstSelectedCalendar();
    if (!control)
        return;
    const std::shared_ptr<StdFont> fonts[] = {control->DayFont(), control->DayNameFont()};
    // The objects are copied by value, so edits here do not reach the font that the calendar
    // shares. Where the calendar has no font object, its widget font stands in.
    for (int i = 0; i < FontCount; ++i)
        m_fonts[i] = fonts[i] ? *fonts[i] : *StdFont::fromQFont(control->font());
    // The copies now match the control. A flag left from the earlier selection would make applying
    // write a font nobody edited.
    m_fontChanged.fill(false);
    showFont();
    setChanged(false);
}

void StandardFontPage::PropertyPage_ApplyChanges()
{
    Calendar *control = firstSelectedCalendar();
    if (!control)
        return;
    // The control gets an object of its own, so later edits on the page do not show through before
    // they are applied. A font without a flag keeps its present object, along with anyone else who
    // holds it.
    if (m_fontChanged[DayFont])
        control->setDayFont(std::make_shared<StdFont>(m_fonts[DayFont]));
    if (m_fontChanged[DayNameFont])
        control->setDayNameFont(std::make_shared<StdFont>(m_fonts[DayNameFont]));
}

/*
 * Edits two calendar colours through one set of controls. Selecting a calendar copies its colours
 * into m_colors; the system list, the red, green and blue boxes and the colour dialog all pass a
 * new value to edit(), which stores it for the chosen property and redraws through showColor().
 * The calendar itself is written only in PropertyPage_ApplyChanges(). Because showColor() sets the
 * same controls that report edits, m_showing marks that time so their signals are ignored.
 */
#include "standardcolorpage.h"

#include "calendar.h"
#include "olecolor.h"

#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Each name's position becomes its combo box index, which current() compares with DayNameColor, so
// the order here must agree with ColorProperty.
const char *const PropertyNames[] = {"DayColor", "DayNameColor"};

struct NamedSystemColor
{
    int index;
    const char *name;
};

// The texts are only marked for translation here; createControls() translates them with tr(). Rows
// are found again by the stored colour index, not by position, so their order affects just the
// display.
const NamedSystemColor SystemColors[] = {
    {SysColor::COLOR_SCROLLBAR, QT_TRANSLATE_NOOP("StandardColorPage", "Scroll Bars")},
    {SysColor::COLOR_BACKGROUND, QT_TRANSLATE_NOOP("StandardColorPage", "Desktop")},
    {SysColor::COLOR_ACTIVECAPTION, QT_TRANSLATE_NOOP("StandardColorPage", "Active Title Bar")},
    {SysColor::COLOR_INACTIVECAPTION, QT_TRANSLATE_NOOP("StandardColorPage", "Inactive Title Bar")},
    {SysColor::COLOR_MENU, QT_TRANSLATE_NOOP("StandardColorPage", "Menu Bar")},
    {SysColor::COLOR_WINDOW, QT_TRANSLATE_NOOP("StandardColorPage", "Window Background")},
    {SysColor::COLOR_WINDOWFRAME, QT_TRANSLATE_NOOP("StandardColorPage", "Window Frame")},
    {SysColor::COLOR_MENUTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Menu Text")},
    {SysColor::COLOR_WINDOWTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Window Text")},
    {SysColor::COLOR_CAPTIONTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Active Title Bar Text")},
    {SysColor::COLOR_ACTIVEBORDER, QT_TRANSLATE_NOOP("StandardColorPage", "Active Border")},
    {SysColor::COLOR_INACTIVEBORDER, QT_TRANSLATE_NOOP("StandardColorPage", "Inactive Border")},
    {SysColor::COLOR_APPWORKSPACE, QT_TRANSLATE_NOOP("StandardColorPage", "Application Workspace")},
    {SysColor::COLOR_HIGHLIGHT, QT_TRANSLATE_NOOP("StandardColorPage", "Highlight")},
    {SysColor::COLOR_HIGHLIGHTTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Highlight Text")},
    {SysColor::COLOR_BTNFACE, QT_TRANSLATE_NOOP("StandardColorPage", "Button Face")},
    {SysColor::COLOR_BTNSHADOW, QT_TRANSLATE_NOOP("StandardColorPage", "Button Shadow")},
    {SysColor::COLOR_GRAYTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Disabled Text")},
    {SysColor::COLOR_BTNTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Button Text")},
    {SysColor::COLOR_INACTIVECAPTIONTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "Inactive Title Bar Text")},
    {SysColor::COLOR_BTNHIGHLIGHT, QT_TRANSLATE_NOOP("StandardColorPage", "Button Highlight")},
    {SysColor::COLOR_3DDKSHADOW, QT_TRANSLATE_NOOP("StandardColorPage", "Button Dark Shadow")},
    {SysColor::COLOR_3DLIGHT, QT_TRANSLATE_NOOP("StandardColorPage", "Button Light Shadow")},
    {SysColor::COLOR_INFOTEXT, QT_TRANSLATE_NOOP("StandardColorPage", "ToolTip Text")},
    {SysColor::COLOR_INFOBK, QT_TRANSLATE_NOOP("StandardColorPage", "ToolTip")},
};

// drawRect() with a one-pixel pen covers one pixel more than the width and height it is given. For
// a 16 by 12 swatch it gets 15 by 11, which puts the outline on the last column and row instead of
// outside the picture.
QPixmap swatch(quint32 rgb, QSize size)
{
    QPixmap picture(size);
    picture.fill(colorFromRgb(rgb));
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return picture;
}

QSpinBox *makeComponent(QWidget *parent, const char *name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(QLatin1String(name));
    // One byte per component: customColorChanged() shifts these values together, and a larger one
    // would spill into its neighbour.
    box->setRange(0, 255);
    return box;
}

} // namespace

StandardColorPage::StandardColorPage(QWidget *parent)
    : PropertyPage(parent)
{
    setObjectName(QStringLiteral("StandardColor"));
    setCaption(tr("Color"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);
    // The inherited sizeHint() is bounded by the minimum and maximum size, so this is also the
    // size the frame's layout is told.
    setFixedSize(425, 227);
    // The controls must exist before showColor() writes to them.
    createControls();
    showColor();
}

StandardColorPage::~StandardColorPage() = default;

void StandardColorPage::createControls()
{
    cbxProperty = new QComboBox(this);
    cbxProperty->setObjectName(QStringLiteral("cbxProperty"));
    for (const char *name : PropertyNames)
        cbxProperty->addItem(QLatin1String(name));
    auto *lblProperty = new QLabel(tr("&Property Name:"), this);
    lblProperty->setObjectName(QStringLiteral("lblProperty"));
    lblProperty->setBuddy(cbxProperty);

    lstSystemColors = new QListWidget(this);
    lstSystemColors->setObjectName(QStringLiteral("lstSystemColors"));
    for (const NamedSystemColor &colour : SystemColors) {
        auto *row = new QListWidgetItem(swatch(GetSysColor(colour.index), QSize(16, 12)), tr(colour.name));
        // The index is kept with the row so that a choice can be turned back into a system colour
        // value.
        row->setData(Qt::UserRole, colour.index);
        lstSystemColors->addItem(row);
    }
    auto *lblSystemColors = new QLabel(tr("S&ystem Color:"), this);
    lblSystemColors->setObjectName(QStringLiteral("lblSystemColors"));
    lblSystemColors->setBuddy(lstSystemColors);

    auto *fraCustom = new QGroupBox(tr("Custom Color"), this);
    fraCustom->setObjectName(QStringLiteral("fraCustom"));
    spnRed = makeComponent(fraCustom, "spnRed");
    spnGreen = makeComponent(fraCustom, "spnGreen");
    spnBlue = makeComponent(fraCustom, "spnBlue");
    cmdChoose = new QPushButton(tr("&Choose..."), fraCustom);
    cmdChoose->setObjectName(QStringLiteral("cmdChoose"));
    // In a dialog a push button normally acts as the default while it has the focus. With that
    // off, Enter goes on to the dialog's own default button.
    cmdChoose->setAutoDefault(false);
    auto *customLayout = new QGridLayout(fraCustom);
    int row = 0;
    // Only the first entry names std::pair; the braced ones after it take its type.
    for (auto [caption, box] : {std::pair{tr("&Red:"), spnRed}, {tr("&Green:"), spnGreen}, {tr("&Blue:"), spnBlue}}) {
        auto *label = new QLabel(caption, fraCustom);
        label->setBuddy(box);
        customLayout->addWidget(label, row, 0);
        customLayout->addWidget(box, row, 1);
        ++row;
    }
    // The loop has left row at 3, below the three boxes.
    customLayout->addWidget(cmdChoose, row, 0, 1, 2);

    lblSample = new QLabel(this);
    lblSample->setObjectName(QStringLiteral("lblSample"));
    lblSample->setFrameStyle(QFrame::Box | QFrame::Plain);
    // Needed for the label to paint the Window colour that showColor() puts into its palette.
    lblSample->setAutoFillBackground(true);
    lblSample->setMinimumHeight(24);

    auto *choices = new QVBoxLayout;
    choices->addWidget(lblProperty);
    choices->addWidget(cbxProperty);
    choices->addSpacing(8);
    choices->addWidget(lblSystemColors);
    choices->addWidget(lstSystemColors, 1);
    auto *custom = new QVBoxLayout;
    custom->addWidget(fraCustom);
    custom->addWidget(lblSample, 1);
    auto *columns = new QHBoxLayout(this);
    columns->setContentsMargins(8, 8, 8, 8);
    columns->addLayout(choices, 3);
    columns->addLayout(custom, 2);

    // Connected only now because adding the first item to the empty combo box already changes its
    // index, and showColor() would then run before the other controls exist.
    connect(cbxProperty, &QComboBox::currentIndexChanged, this, [this] { showColor(); });
    // The selection, not the current row: a list that gets the focus makes its first row current.
    connect(lstSystemColors, &QListWidget::itemSelectionChanged, this, [this] { systemColorChosen(); });
    for (QSpinBox *box : {spnRed, spnGreen, spnBlue})
        connect(box, &QSpinBox::valueChanged, this, [this] { customColorChanged(); });
    connect(cmdChoose, &QPushButton::clicked, this, [this] { cmdChoose_Click(); });
}

StandardColorPage::ColorProperty StandardColorPage::current() const
{
    // Any other index, including -1 for no choice, falls back to DayColor, so the result can
    // always index the colour arrays.
    return cbxProperty->currentIndex() == DayNameColor ? DayNameColor : DayColor;
}

void StandardColorPage::edit(quint32 color)
{
    // A value equal to the stored one is no edit, so choosing the same colour again does not
    // enable Apply.
    if (m_showing || color == m_colors[current()])
        return;
    m_colors[current()] = color;
    m_colorChanged[current()] = true;
    // Brings the other controls into line with the one used: a custom colour clears the system
    // list, a system colour fills the three boxes.
    showColor();
    setChanged(true);
}

void StandardColorPage::systemColorChosen()
{
    if (m_showing)
        return;
    const QList<QListWidgetItem *> rows = lstSystemColors->selectedItems();
    // Stores the system colour value rather than its present RGB, so the property stays tied to
    // the system colour.
    if (!rows.isEmpty())
        edit(SysColor::systemColor(rows.first()->data(Qt::UserRole).toInt()));
}

void StandardColorPage::customColorChanged()
{
    if (m_showing)
        return;
    // Red is the lowest byte: red 255, green 128 and blue 0 give 0x000080FF. Changing one box
    // therefore replaces a system colour with a plain RGB value made from all three.
    edit(quint32(spnRed->value()) | (quint32(spnGreen->value()) << 8) | (quint32(spnBlue->value()) << 16));
}

void StandardColorPage::cmdChoose_Click()
{
    // A system colour is translated first, so the dialog opens on the colour the user sees.
    const quint32 shown = OleTranslateColor(m_colors[current()]);
    const QColor chosen = QColorDialog::getColor(colorFromRgb(shown), this, tr("Custom Color"));
    // A cancelled dialog returns an invalid colour, which leaves the property as it was.
    if (chosen.isValid())
        edit(rgbFromColor(chosen));
}

// Puts the chosen property's colour into the controls without counting it as an edit: a system
// colour selects its name, and the red, green and blue show what any colour looks like now.
void StandardColorPage::showColor()
{
    const quint32 color = m_colors[current()];
    const quint32 rgb = OleTranslateColor(color);
    // The boxes are set one at a time, and each reports its change at once. Without this flag, the
    // new red with the old green and blue would be stored as an edit.
    m_showing = true;
    QListWidgetItem *named = nullptr;
    if (color & SysColor::SystemColorFlag) {
        for (int i = 0; i < lstSystemColors->count(); ++i) {
            if (SysColor::systemColor(lstSystemColors->item(i)->data(Qt::UserRole).toInt()) == color)
                named = lstSystemColors->item(i);
        }
    }
    if (named) {
        lstSystemColors->setCurrentItem(named);
        lstSystemColors->scrollToItem(named);
    } else {
        // Reached for a plain RGB colour and for a system colour that the list does not name; the
        // boxes and the sample still show it.
        lstSystemColors->clearSelection();
    }
    spnRed->setValue(int(rgb & 0xFFu));
    spnGreen->setValue(int((rgb >> 8) & 0xFFu));
    spnBlue->setValue(int((rgb >> 16) & 0xFFu));
    QPalette palette = lblSample->palette();
    palette.setColor(QPalette::Window, colorFromRgb(rgb));
    lblSample->setPalette(palette);
    m_showing = false;
}

void StandardColorPage::PropertyPage_SelectionChanged()
{
    Calendar *control = firstSelectedCalendar();
    if (!control)
        return;
    // Both colours are reloaded whichever one is showing, so unapplied edits to either are
    // dropped.
    m_colors = {control->DayColor(), control->DayNameColor()};
    m_colorChanged.fill(false);
    showColor();
    setChanged(false);
}

void StandardColorPage::PropertyPage_ApplyChanges()
{
    Calendar *control = firstSelectedCalendar();
    if (!control)
        return;
    // A colour not edited since loading is not written. If this setter throws, the day name colour
    // below is not reached.
    if (m_colorChanged[DayColor])
        control->setDayColor(m_colors[DayColor]);
    if (m_colorChanged[DayNameColor])
        control->setDayNameColor(m_colors[DayNameColor]);
}

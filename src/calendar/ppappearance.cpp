/*
 * Builds a property page for a calendar and carries its settings between the selected control, the
 * editing widgets and a preview calendar. PropertyPage_SelectionChanged loads the widgets from the
 * control; a widget's signal goes through valueChanged, which marks it and runs the Click handler
 * that updates the preview; PropertyPage_ApplyChanges writes the marked settings back. Loading
 * sets off the same signals as the user's edits, so the markers and the page's changed state must
 * be cleared after the widgets are set. The row numbers of both lists are the values handed to the
 * calendar.
 */
#include "ppappearance.h"

#include "calendar.h"
#include "storedsettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPainter>

namespace {

// Form measures are in twips; 15 twips make one device-independent pixel.
constexpr int twips(int value)
{
    // Rounds to the nearest pixel in whole numbers: 195 gives 405 / 30 = 13, and 100 gives 215 /
    // 30 = 7. This holds for zero and above, since integer division cuts towards zero.
    return (value * 2 + 15) / 30;
}

QRect twipsRect(int left, int top, int width, int height)
{
    // Each measure is rounded by itself, so a right edge can lie a pixel off the rounded sum: left
    // 100 and width 3400 give 7 + 227 = 234, while 3500 alone gives 233.
    return QRect(twips(left), twips(top), twips(width), twips(height));
}

// A frame whose caption sits on its top line: the controls' places count from the frame's own
// top, above that line, so the line must not push down into them.
class Frame : public QGroupBox
{
public:
    Frame(const QString &caption, QWidget *parent)
        : QGroupBox(caption, parent)
    {
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        const QFontMetrics metrics(font());
        const int line = metrics.height() / 2;
        // Two pixels are held back because drawRect covers one pixel more than the given width and
        // height, and the light copy is shifted by another; both then stay inside the widget.
        const QRect border(0, line, width() - 2, height() - line - 2);
        painter.setPen(palette().color(QPalette::Dark));
        painter.drawRect(border);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(border.translated(1, 1));
        const QRect caption(6, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
        // Painted after both borders, so that it breaks the line behind the caption before the
        // text is drawn.
        painter.fillRect(caption, palette().color(QPalette::Window));
        painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        painter.drawText(caption, Qt::AlignCenter | Qt::TextShowMnemonic, title());
    }
};

int checkValue(const QCheckBox *box)
{
    return box->isChecked() ? 1 : 0;
}

// A handler that Qt calls must not let an error through: the preview keeps what it had.
template<typename Handler>
void endQuietly(Handler &&handler)
{
    try {
        handler();
    } catch (...) {
    }
}

} // namespace

ppAppearance::ppAppearance(QWidget *parent)
    : PropertyPage(parent)
{
    setObjectName(QStringLiteral("ppAppearance"));
    setCaption(tr("Appearance"));
    // The font is set before createControls, where check boxes and labels are sized from the font
    // they inherit.
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);
    setFixedSize(twips(6375), twips(3405));
    createControls();
}

ppAppearance::~ppAppearance() = default;

void ppAppearance::createControls()
{
    auto frame = [this](int index, const QString &caption, QRect place) {
        auto *box = new Frame(caption, this);
        box->setObjectName(QStringLiteral("Frames%1").arg(index));
        box->setGeometry(place);
        Frames[index] = box;
        return box;
    };
    auto checkBox = [](QWidget *parent, const char *name, const QString &caption, QRect place) {
        auto *box = new QCheckBox(caption, parent);
        box->setObjectName(QLatin1String(name));
        // The box and its text need more room here than the form gives them: grow to the
        // right and equally up and down, so the rows keep their places.
        const QSize needed = box->sizeHint().expandedTo(place.size());
        // For a place 13 pixels high and a needed height of 17, the top moves up by 2 and the
        // height becomes 17. The needed size is never smaller than the place, so nothing shrinks.
        place.adjust(0, -(needed.height() - place.height()) / 2, needed.width() - place.width(), 0);
        place.setHeight(needed.height());
        box->setGeometry(place);
        return box;
    };
    auto label = [this](QWidget *parent, int index, const QString &caption, QPoint place) {
        auto *text = new QLabel(caption, parent);
        text->setObjectName(QStringLiteral("Labels%1").arg(index));
        text->move(place);
        text->adjustSize();
        Labels[index] = text;
    };
    auto list = [](QWidget *parent, const char *name, QRect place) {
        auto *box = new QComboBox(parent);
        box->setObjectName(QLatin1String(name));
        box->setGeometry(place);
        return box;
    };

    QGroupBox *navigation = frame(1, tr("Navigation"), twipsRect(120, 120, 2355, 1335));
    chkMonthRO = checkBox(navigation, "chkMonthRO", tr("Month Read-Only"), twipsRect(180, 300, 1695, 195));
    chkYearRO = checkBox(navigation, "chkYearRO", tr("Year Read-Only"), twipsRect(180, 630, 1695, 195));
    chkShowIterration =
        checkBox(navigation, "chkShowIterration", tr("Show Iterration Buttons"), twipsRect(180, 960, 1995, 195));

    QGroupBox *days = frame(0, tr("Days of Week"), twipsRect(120, 1560, 2355, 1695));
    label(days, 1, tr("Day Name Format:"), QPoint(twips(120), twips(300)));
    cbxDayFormat = list(days, "cbxDayFormat", twipsRect(120, 540, 2115, 315));
    // The row order matters: the row number, not the item data, is what gets passed to
    // setDayNameFormat.
    cbxDayFormat->addItem(tr("Short"), 0);
    cbxDayFormat->addItem(tr("Medium"), 1);
    cbxDayFormat->addItem(tr("Long"), 2);
    // Adding the first item selects it; undoing that lets the first load of a format count as a
    // change, 0 included.
    cbxDayFormat->setCurrentIndex(-1);
    label(days, 0, tr("Start Of Week:"), QPoint(twips(120), twips(1020)));
    cbxStartOfWeek = list(days, "cbxStartOfWeek", twipsRect(120, 1260, 2115, 315));

    QGroupBox *preview = frame(2, tr("Preview"), twipsRect(2640, 120, 3615, 3135));
    calPreview = new Calendar(preview);
    calPreview->setObjectName(QStringLiteral("calPreview"));
    calPreview->setGeometry(twipsRect(100, 240, 3400, 2775));
    calPreview->UserControl_ReadProperties(StoredSettings::calPreview());

    // Connected last: filling the list above already changes its current index, and the handlers
    // need calPreview to exist.
    connect(chkMonthRO, &QCheckBox::toggled, this, [this] { valueChanged(MonthRO); });
    connect(chkYearRO, &QCheckBox::toggled, this, [this] { valueChanged(YearRO); });
    connect(chkShowIterration, &QCheckBox::toggled, this, [this] { valueChanged(ShowIterration); });
    connect(cbxDayFormat, &QComboBox::currentIndexChanged, this, [this] { valueChanged(DayFormat); });
    connect(cbxStartOfWeek, &QComboBox::currentIndexChanged, this, [this] { valueChanged(StartOfWeek); });
}

void ppAppearance::valueChanged(Editor editor)
{
    // Set before the handler runs, so an exception there cannot lose the mark.
    m_dataChanged[editor] = true;
    endQuietly([&] {
        switch (editor) {
        case MonthRO: chkMonthRO_Click(); break;
        case YearRO: chkYearRO_Click(); break;
        case ShowIterration: chkShowIterration_Click(); break;
        case DayFormat: cbxDayFormat_Click(); break;
        case StartOfWeek: cbxStartOfWeek_Click(); break;
        case EditorCount: break;
        }
    });
}

// Rebuilt from empty each time, and left with no entry chosen, so that choosing the control's
// value afterwards always counts as a change.
void ppAppearance::FillStartOfWeekList()
{
    // Without this, clearing and refilling would run the handler and push row 0 into the preview.
    const QSignalBlocker quiet(cbxStartOfWeek);
    cbxStartOfWeek->clear();
    // Row 0 stands for the system setting, so Sunday lands in row 1 and Saturday in row 7.
    cbxStartOfWeek->addItem(tr("Use System"));
    const QLocale locale;
    // 4 August 1996 is a Sunday.
    for (int day = 4; day <= 10; ++day)
        cbxStartOfWeek->addItem(locale.toString(QDate(1996, 8, day), QStringLiteral("dddd")));
    cbxStartOfWeek->setCurrentIndex(-1);
}

void ppAppearance::PropertyPage_SelectionChanged()
{
    Calendar *control = firstSelectedCalendar();
    if (!control)
        return;

    FillStartOfWeekList();

    chkMonthRO->setChecked(control->MonthReadOnly());
    chkYearRO->setChecked(control->YearReadOnly());
    chkShowIterration->setChecked(control->ShowIterrationButtons());

    // A box emits toggled only when its state changes, so a control whose values match the boxes
    // would leave the preview untouched; it is therefore set directly as well.
    calPreview->setMonthReadOnly(control->MonthReadOnly());
    calPreview->setYearReadOnly(control->YearReadOnly());
    calPreview->setShowIterrationButtons(control->ShowIterrationButtons());

    cbxDayFormat->setCurrentIndex(control->DayNameFormat());
    cbxStartOfWeek->setCurrentIndex(control->StartOfWeek());

    // Setting the widgets above has marked them and called setChanged(true); clearing both here
    // leaves only later edits to count.
    m_dataChanged.fill(false);
    setChanged(false);
}

// Unmarked settings are not written, so the control keeps its own. The markers stay set until
// PropertyPage_SelectionChanged clears them.
void ppAppearance::PropertyPage_ApplyChanges()
{
    Calendar *control = firstSelectedCalendar();
    if (!control)
        return;
    if (m_dataChanged[MonthRO])
        control->setMonthReadOnly(checkValue(chkMonthRO) != 0);
    if (m_dataChanged[YearRO])
        control->setYearReadOnly(checkValue(chkYearRO) != 0);
    if (m_dataChanged[ShowIterration])
        control->setShowIterrationButtons(checkValue(chkShowIterration) != 0);
    if (m_dataChanged[DayFormat])
        control->setDayNameFormat(cbxDayFormat->currentIndex());
    if (m_dataChanged[StartOfWeek])
        control->setStartOfWeek(cbxStartOfWeek->currentIndex());
}

void ppAppearance::chkMonthRO_Click()
{
    calPreview->setMonthReadOnly(checkValue(chkMonthRO) != 0);
    setChanged(true);
}

void ppAppearance::chkYearRO_Click()
{
    calPreview->setYearReadOnly(checkValue(chkYearRO) != 0);
    setChanged(true);
}

void ppAppearance::chkShowIterration_Click()
{
    calPreview->setShowIterrationButtons(checkValue(chkShowIterration) != 0);
    setChanged(true);
}

void ppAppearance::cbxStartOfWeek_Click()
{
    const int index = cbxStartOfWeek->currentIndex();
    // No row is chosen, so there is no value to show and the preview keeps its last one.
    if (index < 0)
        return;
    calPreview->setStartOfWeek(index);
    setChanged(true);
}

void ppAppearance::cbxDayFormat_Click()
{
    const int index = cbxDayFormat->currentIndex();
    if (index < 0)
        return;
    calPreview->setDayNameFormat(index);
    setChanged(true);
}

/*
 * Lays out the about box by hand and paints its picture in code, so no image file is loaded. The
 * constructor sets font and size first, then builds the labels and the button, lets Form_Load fill
 * in the title, and last of all places the box, which needs the final size. Esc is routed through
 * the OK button, so both ways out end in accept(). The picture comes from one painter handed to
 * two drawing helpers that share a 100 x 190 coordinate space: the page takes the upper part, the
 * bell the room beneath it.
 */
#include "frmabout.h"

#include "twips.h"

#include "appinfo.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>

#include <algorithm>

namespace {

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QRect place)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(place);
    return label;
}

// Centres on the owner's window frame while that is visible. Otherwise it uses the free area of
// the owner's screen, or of the primary screen without an owner. With no screen the area stays
// invalid and the dialog is not moved.
void centreOver(QWidget *dialog, QWidget *owner)
{
    QRect area;
    if (owner && owner->window()->isVisible()) {
        area = owner->window()->frameGeometry();
    } else {
        QScreen *screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
        if (screen)
            area = screen->availableGeometry();
    }
    if (area.isValid())
        dialog->move(area.center() - QPoint(dialog->width() / 2, dialog->height() / 2));
}

// Sets its own pen and brush before drawing, so nothing left over from drawPage shows. The bell
// starts at y 131, clear of the page, whose shadow ends at 125.
void drawBell(QPainter &p)
{
    QPainterPath bell;
    bell.moveTo(50, 138);
    bell.cubicTo(36, 138, 34, 150, 33, 160);
    bell.cubicTo(32, 168, 28, 171, 22, 174);
    bell.lineTo(78, 174);
    bell.cubicTo(72, 171, 68, 168, 67, 160);
    bell.cubicTo(66, 150, 64, 138, 50, 138);
    bell.closeSubpath();

    // Runs from x 22 to 78, the width of the bell's rim, so the shading goes across; loop and
    // clapper take their shade from the same span.
    QLinearGradient gold(22, 0, 78, 0);
    gold.setColorAt(0.0, QColor(176, 124, 18));
    gold.setColorAt(0.35, QColor(250, 214, 90));
    gold.setColorAt(1.0, QColor(190, 138, 24));
    p.setPen(QPen(QColor(120, 82, 10), 1.5));
    p.setBrush(gold);
    p.drawEllipse(QPointF(50, 135), 4, 4); // the loop it hangs by
    p.drawPath(bell);
    p.drawEllipse(QPointF(50, 179), 5, 5); // the clapper

    // It rings.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(200, 40, 40), 2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 2; ++i) {
        // Both rings keep the centre (50, 162): the second starts 7 further out and is 14 larger
        // each way.
        const QRectF ring(26 - 7 * i, 140 - 7 * i, 48 + 14 * i, 44 + 14 * i);
        // Angles are sixteenths of a degree, counter-clockwise from three o'clock. This arc covers
        // 150 to 200 degrees on the left, the next one -20 to 30, its mirror image on the right.
        p.drawArc(ring, 150 * 16, 50 * 16);
        p.drawArc(ring, -20 * 16, 50 * 16);
    }
}

void drawPage(QPainter &p)
{
    const QRectF page(8, 14, 84, 108);
    QPainterPath outline;
    outline.addRoundedRect(page, 5, 5);

    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 60));
    p.drawPath(outline.translated(3, 3)); // shadow

    p.setBrush(QColor(252, 252, 248));
    p.drawPath(outline);
    p.save();
    // The band is a plain rectangle; the clip rounds its upper corners to the page's. It must be
    // lifted again, since the binding rings start at y 7, above the page's top at 14.
    p.setClipPath(outline);
    p.setBrush(QColor(196, 36, 36));
    p.drawRect(QRectF(page.left(), page.top(), page.width(), 26));
    p.restore();

    // A month grid: seven days a week, one day picked out.
    const qreal cellWidth = 10, cellHeight = 13, left = 14.25, top = 46;
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 7; ++column) {
            // Columns are 10.5 apart and 8.5 wide, so the seventh ends at 14.25 + 63 + 8.5 =
            // 85.75, leaving 6.25 on either side of the page.
            const QRectF cell(left + column * (cellWidth + 0.5), top + row * (cellHeight + 1),
                              cellWidth - 1.5, cellHeight - 2);
            const bool picked = row == 2 && column == 3;
            const bool weekend = column >= 5;
            p.setBrush(picked ? QColor(30, 70, 170) : weekend ? QColor(236, 206, 206)
                                                              : QColor(214, 218, 226));
            p.drawRect(cell);
        }
    }

    p.setPen(QPen(QColor(90, 90, 90), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(outline);

    // Two rings of the binding over the red band.
    for (const qreal x : {28.0, 72.0}) {
        p.setPen(QPen(QColor(60, 60, 60), 1));
        p.setBrush(QColor(150, 150, 156));
        p.drawRoundedRect(QRectF(x - 3, 7, 6, 16), 3, 3);
        p.setBrush(QColor(120, 20, 20));
        p.drawEllipse(QPointF(x, 26), 2.5, 2.5);
    }
}

} // namespace

frmAbout::frmAbout(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    // Blocks its own window only: a reminder shown while it is open must stay answerable.
    setWindowModality(Qt::WindowModal);
    QFont formFont(QStringLiteral("MS Sans Serif"));
    formFont.setPointSizeF(8.25);
    setFont(formFont);
    setFixedSize(twips(5175), twips(3000));

    Picture1 = new QLabel(this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setGeometry(twipsRect(120, 120, 1455, 2775));
    Picture1->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Picture1->setAlignment(Qt::AlignCenter);
    Picture1->setPixmap(picture());

    lblPrgNam = makeLabel(this, "lblPrgNam", QString(), twipsRect(1800, 240, 3090, 495));
    lblPrgNam->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Arial"));
    titleFont.setPointSizeF(15.75);
    titleFont.setBold(true);
    lblPrgNam->setFont(titleFont);

    Label4 = makeLabel(this, "Label4", tr("The QX Vantle developers"), twipsRect(1800, 840, 3090, 255));
    Label3 = makeLabel(this, "Label3", QStringLiteral("vantle@example.org"), twipsRect(1800, 1080, 3090, 255));
    Label12 = makeLabel(this, "Label12", QStringLiteral("www.example.org/vantle"),
                        twipsRect(1800, 1320, 3090, 255));
    Label13 = makeLabel(this, "Label13",
                        QStringLiteral("Please visit my Web Page to check for the latest version of this program."),
                        twipsRect(1800, 1800, 3090, 495));
    // Must be on before the height is measured below, or the text would count as a single line.
    Label13->setWordWrap(true);
    // A wider stand-in for the form font may need a third line; there is room for it above OK.
    Label13->resize(Label13->width(), std::max(Label13->height(), Label13->heightForWidth(Label13->width())));

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(2760, 2520, 1215, 375));
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    Form_Load();
    centreOver(this, owner);
}

void frmAbout::Form_Load()
{
    lblPrgNam->setText(AppInfo::AppTitle);
}

void frmAbout::cmdOK_Click()
{
    accept();
}

void frmAbout::keyPressEvent(QKeyEvent *event)
{
    // OK is the cancel button: Esc presses it.
    if (event->matches(QKeySequence::Cancel)) {
        // Left to QDialog, Esc would reject the dialog instead of accepting it.
        cmdOK->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmAbout::paintEvent(QPaintEvent *event)
{
    QDialog::paintEvent(event);
    // Without a title bar the box needs an edge of its own against what lies behind it.
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height; without the
    // -1 the right and bottom edges would fall outside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

QPixmap frmAbout::picture()
{
    QPixmap pixmap(100, 190);
    // A new pixmap's content is undefined, and the parts around page and bell are never painted.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    drawPage(painter);
    drawBell(painter);
    return pixmap;
}

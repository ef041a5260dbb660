#include "frmmessage.h"

#include "alertaccessible.h"
#include "twips.h"

#include "appinfo.h"
#include "remindersettings.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>

namespace {

QFont msSansSerif(qreal points, bool bold = false)
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

// The message box takes no text. A read-only QPlainTextEdit still tells input methods that it
// does, and a desktop with an on-screen keyboard (weston, a tablet) then puts one over the
// reminder. Still a QPlainTextEdit to the screen reader.
class MessageBox : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        if (query == Qt::ImEnabled)
            return false;
        return QPlainTextEdit::inputMethodQuery(query);
    }
};

} // namespace

frmMessage::frmMessage(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
    , lblPrgNam(new QLabel(this))
    , txtMessage(new MessageBox(this))
    , cmdSnooze(new QPushButton(this))
    , cboSnooze(new QComboBox(this))
    , cmdOK(new QPushButton(this))
{
    setObjectName(QStringLiteral("frmMessage"));
    setAttribute(Qt::WA_DeleteOnClose);
    // The program decides when it ends, not Qt's last-window rule.
    setAttribute(Qt::WA_QuitOnClose, false);
    // No title bar shows it; the window manager's lists and accessibility do.
    setWindowTitle(AppInfo::AppTitle);
    setFixedSize(twips(4155), twips(2880));
    setFont(msSansSerif(8.25));

    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);

    // Above the message: the row below it holds the snooze controls and OK.
    lblPrgNam->setObjectName(QStringLiteral("lblPrgNam"));
    lblPrgNam->setGeometry(twipsRect(240, 60, 3615, 255));
    lblPrgNam->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lblPrgNam->setTextFormat(Qt::PlainText);
    lblPrgNam->setFont(msSansSerif(8.25, true));
    QPalette grey = lblPrgNam->palette();
    grey.setColor(QPalette::WindowText, QColor(224, 224, 224));
    lblPrgNam->setPalette(grey);
    lblPrgNam->setAutoFillBackground(false);

    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setGeometry(twipsRect(240, 360, 3615, 1935));
    txtMessage->setReadOnly(true);
    txtMessage->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtMessage->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    txtMessage->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QTextOption option = txtMessage->document()->defaultTextOption();
    option.setAlignment(Qt::AlignHCenter);
    txtMessage->document()->setDefaultTextOption(option);
    // A word wider than the box breaks rather than running out of sight.
    txtMessage->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    txtMessage->setFont(msSansSerif(18));
    QPalette green = txtMessage->palette();
    green.setColor(QPalette::Text, QColor(0, 255, 0));
    green.setColor(QPalette::Base, QColor(128, 128, 128));
    txtMessage->setPalette(green);
    txtMessage->setPlainText(QStringLiteral("No Message to Display"));

    cmdSnooze->setObjectName(QStringLiteral("cmdSnooze"));
    cmdSnooze->setGeometry(twipsRect(240, 2400, 855, 375));
    cmdSnooze->setText(tr("Snooze"));
    cmdSnooze->setAutoDefault(false);
    cmdSnooze->setDefault(false);
    connect(cmdSnooze, &QPushButton::clicked, this, &frmMessage::cmdSnooze_Click);

    cboSnooze->setObjectName(QStringLiteral("cboSnooze"));
    cboSnooze->setGeometry(twipsRect(1140, 2400, 975, 375));
    for (const int minutes : ReminderSettings::SnoozeChoices)
        cboSnooze->addItem(tr("%1 min").arg(minutes), minutes);
    // Read as "Snooze time, 10 min" rather than as a bare time: on Linux a combo box is named
    // by the label it is the buddy of. The button beside it says as much to the eye.
    auto *lblSnooze = new QLabel(tr("Snooze time"), this);
    lblSnooze->setObjectName(QStringLiteral("lblSnooze"));
    lblSnooze->setBuddy(cboSnooze);
    lblSnooze->hide();
    setSnoozeMinutes(ReminderSettings::DefaultSnoozeMinutes);

    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(twipsRect(3240, 2400, 615, 375));
    cmdOK->setText(QStringLiteral("OK"));
    // Neither Enter nor Esc may dismiss a reminder by accident.
    cmdOK->setAutoDefault(false);
    cmdOK->setDefault(false);
    connect(cmdOK, &QPushButton::clicked, this, &frmMessage::cmdOK_Click);

    setTabOrder(txtMessage, cmdSnooze);
    setTabOrder(cmdSnooze, cboSnooze);
    setTabOrder(cboSnooze, cmdOK);
    AlertAccessible::watch(this);

    Form_Load();
}

QString frmMessage::message() const
{
    return txtMessage->toPlainText();
}

void frmMessage::setMessage(const QString &message)
{
    txtMessage->setPlainText(message);
    if (isVisible())
        AlertAccessible::announce(this);
}

void frmMessage::addMessage(const QString &message)
{
    // The view stays where it is, at the top for an alert just opened: a reminder the user
    // has not read yet is never pushed out of sight by the next. Appending would follow the end.
    QScrollBar *scroll = txtMessage->verticalScrollBar();
    const int place = scroll->value();
    // A blank line keeps one reminder apart from the next.
    txtMessage->appendPlainText(QString());
    txtMessage->appendPlainText(message);
    scroll->setValue(place);
    if (isVisible())
        AlertAccessible::announce(this);
}

int frmMessage::snoozeMinutes() const
{
    return cboSnooze->currentData().toInt();
}

void frmMessage::setSnoozeMinutes(int minutes)
{
    const int index = cboSnooze->findData(minutes);
    if (index >= 0)
        cboSnooze->setCurrentIndex(index);
}

bool frmMessage::isTopmost() const
{
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void frmMessage::setTopmost(bool on)
{
    if (on == isTopmost())
        return;
    const QPoint place = pos();
    const bool shown = isVisible();
    // A new window flag hides the window; bring it back where it was.
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (shown) {
        move(place);
        show();
    }
}

void frmMessage::closeEvent(QCloseEvent *event)
{
    event->accept();
    emit closed();
}

void frmMessage::Form_Load()
{
    lblPrgNam->setText(AppInfo::AppTitle);
}

void frmMessage::dismiss()
{
    setTopmost(false);
    close();
}

void frmMessage::cmdOK_Click()
{
    dismiss();
}

void frmMessage::cmdSnooze_Click()
{
    emit snoozeRequested(snoozeMinutes());
}

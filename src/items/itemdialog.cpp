#include "itemdialog.h"

#include "clocktime.h"
#include "itemfieldrules.h"
#include "noticebox.h"
#include "twips.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QValidator>

#include <algorithm>

namespace {

// Right and bottom of the forms keep the labels' left margin.
constexpr int Margin = 120;
constexpr int FieldsRight = 960 + 3495;

// Pasted or dropped text goes through the same filter as typed text.
template<QString (*Filter)(const QString &)>
class FilterValidator : public QValidator
{
public:
    using QValidator::QValidator;

    State validate(QString &input, int &pos) const override
    {
        const QString filtered = Filter(input);
        if (filtered != input) {
            pos = int(Filter(input.left(pos)).size());
            input = filtered;
        }
        return Acceptable;
    }
};

QLineEdit *makeField(QWidget *parent, const char *name, QRect place, QValidator *validator)
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QLatin1String(name));
    field->setGeometry(place);
    field->setValidator(validator);
    return field;
}

QLabel *makeLabel(QWidget *parent, const char *name, const QString &text, QPoint place)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText);
    label->move(place);
    label->adjustSize();
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, QRect place)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    // No default button: Enter moves on and presses only the button that has the focus.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

bool isEnter(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
}

// Whether a line edit would insert this key's text.
bool insertsText(const QKeyEvent *event)
{
    const QString text = event->text();
    return !text.isEmpty() && text.front().isPrint()
           && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

// Focus that comes and goes with the window (another window activated, a menu opened) has
// not moved between the controls.
bool movesWithinTheWindow(const QFocusEvent *event)
{
    return event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason;
}

} // namespace

// Defined after the rules' own, which itemfieldrules.h defines first in this file.
const QString ItemDialog::InvalidTime = ItemFieldRules::InvalidTime;
const QString ItemDialog::TimeBlank = ItemFieldRules::TimeBlank;
const QString ItemDialog::MessageBlank = ItemFieldRules::MessageBlank;

ItemDialog::ItemDialog(const QString &name, const QString &caption, int buttonsTop,
                       NoticeBox *notices, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_notices(notices ? *notices : NoticeBox::standard())
{
    setObjectName(name);
    setWindowTitle(caption);
    // Blocks its own window only: a reminder shown while it is open must stay answerable.
    setWindowModality(Qt::WindowModal);

    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(8.25);
    setFont(font);

    txtTime = makeField(this, "txtTime", twipsRect(960, 240, 1215, 285),
                        new FilterValidator<ItemFieldRules::filterTimeInput>(this));
    txtMessage = makeField(this, "txtMessage", twipsRect(960, 600, 3495, 285),
                           new FilterValidator<ItemFieldRules::filterMessageInput>(this));
    cmdOK = makeButton(this, "cmdOK", tr("OK"), twipsRect(2640, buttonsTop, 855, 375));
    cmdCancel = makeButton(this, "cmdCancel", tr("Cancel"), twipsRect(3600, buttonsTop, 855, 375));
    Label1 = makeLabel(this, "Label1", tr("Time"), QPoint(twips(120), twips(240)));
    Label2 = makeLabel(this, "Label2", tr("Message"), QPoint(twips(120), twips(600)));
    // The labels name their fields for assistive technology.
    Label1->setBuddy(txtTime);
    Label2->setBuddy(txtMessage);

    connect(cmdOK, &QPushButton::clicked, this, &ItemDialog::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &ItemDialog::cmdCancel_Click);

    for (QObject *watched : {static_cast<QObject *>(txtTime), static_cast<QObject *>(txtMessage),
                             static_cast<QObject *>(cmdOK), static_cast<QObject *>(cmdCancel)})
        watched->installEventFilter(this);

    setFixedSize(twips(FieldsRight + Margin), twips(buttonsTop + 375 + Margin));
    setMiddleControls({});
    txtTime->setFocus();
}

void ItemDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Centred over the owner. Client over client: both frames are drawn alike, and the
    // dialog's own frame is not known before it is shown.
    QWidget *owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || !owner->isVisible())
        return;
    QRect place(QPoint(), size());
    place.moveCenter(owner->geometry().center());
    if (const QScreen *screen = owner->screen()) {
        const QRect area = screen->availableGeometry();
        const int lastLeft = std::max(area.left(), area.left() + area.width() - place.width());
        const int lastTop = std::max(area.top(), area.top() + area.height() - place.height());
        place.moveTopLeft({std::clamp(place.left(), area.left(), lastLeft), std::clamp(place.top(), area.top(), lastTop)});
    }
    setGeometry(place);
}

void ItemDialog::setMiddleControls(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        control->installEventFilter(this);
    m_enterControls = controls;

    QList<QWidget *> order{txtTime, txtMessage};
    order += controls;
    order += {cmdOK, cmdCancel};
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

bool ItemDialog::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto *key = static_cast<QKeyEvent *>(event);
        if (enterMovesOn(watched, key))
            return true;
        if (watched == txtTime)
            return txtTime_KeyPress(key);
        break;
    }
    case QEvent::FocusIn:
        // GotFocus: typing replaces the whole text.
        if ((watched == txtTime || watched == txtMessage) && movesWithinTheWindow(static_cast<QFocusEvent *>(event)))
            static_cast<QLineEdit *>(watched)->selectAll();
        break;
    case QEvent::FocusOut: {
        auto *focus = static_cast<QFocusEvent *>(event);
        if (!movesWithinTheWindow(focus))
            break;
        if (watched == txtTime)
            txtTime_LostFocus(focus);
        else if (watched == txtMessage)
            txtMessage_LostFocus();
        break;
    }
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// KeyDown of the fields and options: Enter goes on as Tab would. On a button it presses it.
bool ItemDialog::enterMovesOn(QObject *watched, QKeyEvent *event)
{
    if (!isEnter(event))
        return false;
    if (auto *button = qobject_cast<QPushButton *>(watched)) {
        button->click();
        return true;
    }
    if (watched == txtTime || watched == txtMessage || m_enterControls.contains(watched)) {
        // Posted, as a typed Tab would arrive, so that Qt's own focus chain moves.
        QCoreApplication::postEvent(watched, new QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier));
        return true;
    }
    return false;
}

bool ItemDialog::txtTime_KeyPress(QKeyEvent *event)
{
    if (!insertsText(event))
        return false; // Backspace, cursor keys and editing shortcuts keep their meaning
    const QString typed = event->text();
    const QString kept = ItemFieldRules::filterTimeInput(typed);
    if (kept == typed)
        return false;
    if (!kept.isEmpty())
        txtTime->insert(kept);
    return true;
}

void ItemDialog::txtTime_LostFocus(QFocusEvent *)
{
    if (const auto normal = ClockTime::normalise(txtTime->text())) {
        if (*normal != txtTime->text())
            txtTime->setText(*normal);
        return;
    }
    if (txtTime->text().isEmpty())
        return; // an empty time is refused only by OK
    // Leaving for Cancel needs no check: nothing will be stored.
    if (QApplication::focusWidget() == cmdCancel)
        return;
    // The notice waits until the focus change is complete, so that its own focus changes and
    // the focus put back do not run inside this one.
    if (!m_timeCheckPending) {
        m_timeCheckPending = true;
        QMetaObject::invokeMethod(this, &ItemDialog::reportInvalidTime, Qt::QueuedConnection);
    }
}

void ItemDialog::reportInvalidTime()
{
    if (!m_timeCheckPending)
        return; // OK has reported it already
    m_timeCheckPending = false;
    if (!isVisible() || txtTime->text().isEmpty() || ClockTime::read(txtTime->text()))
        return;
    notify(InvalidTime, txtTime);
}

void ItemDialog::txtMessage_LostFocus()
{
    const QString trimmed = ItemFieldRules::trimBlanks(txtMessage->text());
    if (trimmed != txtMessage->text())
        txtMessage->setText(trimmed);
}

void ItemDialog::notify(const QString &text, QLineEdit *focusBack)
{
    if (m_noticeOpen)
        return;
    m_noticeOpen = true;
    QPointer<QWidget> focused = QApplication::focusWidget();
    m_notices.showNotice(this, text);
    m_noticeOpen = false;
    // While the dialog waits to be active again, setting the focus sends no focus event.
    if (!focusBack) {
        if (focused && focused->window() == this)
            focused->setFocus(Qt::OtherFocusReason);
        return;
    }
    focusBack->setFocus(Qt::OtherFocusReason);
    focusBack->selectAll();
}

void ItemDialog::cmdOK_Click()
{
    if (m_noticeOpen)
        return;
    m_timeCheckPending = false; // reported here, if at all
    // A message loaded from a file may hold straight double quotes, which the file could not
    // give back: it is stored as the field would have taken it when typed.
    const ItemFieldRules::CheckedFields fields = ItemFieldRules::checkFields(txtTime->text(), txtMessage->text());
    if (fields.message != txtMessage->text())
        txtMessage->setText(fields.message);
    if (!fields) {
        const bool inTime = fields.refusal != ItemFieldRules::CheckedFields::Refusal::MessageBlank;
        notify(fields.notice(), inTime ? txtTime : txtMessage);
        return;
    }
    if (fields.time != txtTime->text())
        txtTime->setText(fields.time);
    const QString failure = storeItem(fields.time, fields.message);
    if (!failure.isEmpty()) {
        notify(failure, nullptr);
        return;
    }
    accept();
}

void ItemDialog::cmdCancel_Click()
{
    reject();
}

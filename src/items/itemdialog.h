#pragma once

#include <QDialog>

class NoticeBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the new item and edit item dialogs share: the time and message fields with their rules,
// OK with its checks, and Cancel.
//
// Time field: typed and pasted text is filtered (ItemFieldRules::filterTimeInput); on leaving
// the field a clock time is rewritten as "hh:mm", and any other non-empty text brings
// "Invalid Time!" with the focus put back. Message field: one line without straight double
// quotes (ItemFieldRules::filterMessageInput), trimmed of blanks on leaving. Both select their whole text on getting the focus. Enter in a field, an option or
// on a button moves on as Tab would, or presses the focused button.
class ItemDialog : public QDialog
{
    Q_OBJECT

public:
    // The notices of the dialogs, word for word.
    static const QString InvalidTime;
    static const QString TimeBlank;
    static const QString MessageBlank;

protected:
    // Controls below the message field end above buttonsTop; the buttons sit there. Measures
    // are twips.
    ItemDialog(const QString &name, const QString &caption, int buttonsTop, NoticeBox *notices,
               QWidget *parent);

    // The keyboard order runs txtTime, txtMessage, the given controls, cmdOK, cmdCancel; Enter
    // moves on from each of the given controls too.
    void setMiddleControls(const QList<QWidget *> &controls);

    // Stores the item; called by OK once the fields hold a clock time "hh:mm" and a message.
    // Returns the notice when the item file could not be changed, and then changes nothing:
    // the dialog stays open with what the user typed.
    virtual QString storeItem(const QString &time, const QString &message) = 0;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

    QLineEdit *txtTime = nullptr;
    QLineEdit *txtMessage = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;

private slots:
    void cmdOK_Click();
    void cmdCancel_Click();
    void reportInvalidTime();

private:
    bool txtTime_KeyPress(QKeyEvent *event);
    void txtTime_LostFocus(QFocusEvent *event);
    void txtMessage_LostFocus();
    bool enterMovesOn(QObject *watched, QKeyEvent *event);
    // Shows a notice, then puts the focus into focusBack, or where it was when that is null.
    void notify(const QString &text, QLineEdit *focusBack);

    NoticeBox &m_notices;
    QList<QWidget *> m_enterControls;
    bool m_timeCheckPending = false;
    bool m_noticeOpen = false;
};

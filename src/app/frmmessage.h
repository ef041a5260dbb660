#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

// The alert window: a reminder's message in large green letters on a small black window
// without a title bar. The user closes it with OK, or puts its reminders off with Snooze and
// the time chosen beside it; closing destroys it.
class frmMessage : public QWidget
{
    Q_OBJECT

public:
    explicit frmMessage(QWidget *parent = nullptr);

    QString message() const;
    // Shown as typed: messages are never read as rich text.
    void setMessage(const QString &message);
    // Adds a further reminder below those shown; the view stays where it is.
    void addMessage(const QString &message);

    // The snooze time chosen, in minutes; one of ReminderSettings::SnoozeChoices.
    int snoozeMinutes() const;
    // A value that is not a choice leaves the choice as it is.
    void setSnoozeMinutes(int minutes);

    // What OK does: off the top, then closed.
    void dismiss();

    bool isTopmost() const;
    // Keeps the window where it is, and visible if it was.
    void setTopmost(bool on);

signals:
    // The window has accepted a close; it is deleted soon after.
    void closed();
    // Snooze was pressed; the window stays open until told to close.
    void snoozeRequested(int minutes);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();
    void cmdSnooze_Click();

    QLabel *lblPrgNam;
    QPlainTextEdit *txtMessage;
    QPushButton *cmdSnooze;
    QComboBox *cboSnooze;
    QPushButton *cmdOK;
};

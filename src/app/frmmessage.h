#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// The alert window: a reminder's message in large green letters on a small black window
// without a title bar. Its OK button is the only way the user closes it; closing destroys it.
class frmMessage : public QWidget
{
    Q_OBJECT

public:
    explicit frmMessage(QWidget *parent = nullptr);

    QString message() const;
    // Shown as typed: messages are never read as rich text.
    void setMessage(const QString &message);
    // Adds a further reminder below those shown and scrolls to it.
    void addMessage(const QString &message);

    bool isTopmost() const;
    // Keeps the window where it is, and visible if it was.
    void setTopmost(bool on);

signals:
    // The window has accepted a close; it is deleted soon after.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();

    QLabel *lblPrgNam;
    QPlainTextEdit *txtMessage;
    QPushButton *cmdOK;
};

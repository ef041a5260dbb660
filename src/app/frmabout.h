#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The about box: frameless, fixed size, modal, centred over its owner. OK and Esc close it.
class frmAbout : public QDialog
{
    Q_OBJECT

public:
    explicit frmAbout(QWidget *owner = nullptr);

    // The picture beside the texts: a calendar page with a bell, 100 x 190 pixels.
    static QPixmap picture();

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Form_Load();
    void cmdOK_Click();

    QLabel *Picture1 = nullptr;
    QLabel *lblPrgNam = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label12 = nullptr;
    QLabel *Label13 = nullptr;
    QPushButton *cmdOK = nullptr;
};

/*
 * Checks the About dialog against fixed measurements: its size, frame and place over the owner,
 * the position and text of each control, that texts and picture are not cut off, and that Esc and
 * OK close it. Each test builds its own dialog over an owner window that init() shows first.
 * Expected positions are given in twips and converted to pixels.
 */
#include "appinfo.h"
#include "frmabout.h"
#include "testsupport.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

namespace {

void saveShot(QWidget *widget, const QString &name)
{
    // Without VANTLE_SHOTS in the environment no picture is written, and a failure to write one
    // does not fail the test.
    const QString dir = qEnvironmentVariable("VANTLE_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget->grab().save(dir + "/" + name + ".png");
}

// Twips to pixels at 96 dots per inch.
QRect twips(int left, int top, int width, int height)
{
    // An inch has 1440 twips, so at 96 dots a pixel is 15 of them. The OK button's 2760, 2520,
    // 1215, 375 become 184, 168, 81, 25.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

class tst_frmAbout : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void window();
    void controls_data();
    void controls();
    void textsFit();
    void closes_data();
    void closes();

private:
    std::unique_ptr<QWidget> m_owner;
};

void tst_frmAbout::init()
{
    m_owner = std::make_unique<QWidget>();
    m_owner->setGeometry(200, 150, 456, 300);
    m_owner->show();
    // The owner must be on screen before a dialog opens, because window() measures the centring
    // against its frame.
    QVERIFY(QTest::qWaitForWindowExposed(m_owner.get()));
}

void tst_frmAbout::cleanup()
{
    m_owner.reset();
}

void tst_frmAbout::window()
{
    frmAbout about(m_owner.get());
    QCOMPARE(about.objectName(), "frmAbout");
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(about.isModal());
    QCOMPARE(about.parentWidget(), m_owner.get());
    QCOMPARE(about.size(), QSize(345, 200));
    // Equal limits mean that the user cannot resize the dialog.
    QCOMPARE(about.minimumSize(), about.maximumSize());

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    const QPoint offset = about.geometry().center() - m_owner->frameGeometry().center();
    // Two pixels in all are allowed, across and down together, since centres are rounded to whole
    // pixels: 1,1 passes and 2,1 does not.
    QVERIFY2(offset.manhattanLength() <= 2, qPrintable(QString("%1,%2").arg(offset.x()).arg(offset.y())));

    // A visible one-pixel edge all round.
    const QImage image = about.grab().toImage();
    const QColor edge = about.palette().color(QPalette::Shadow);
    for (const QPoint corner : {QPoint(0, 0), QPoint(344, 0), QPoint(0, 199), QPoint(344, 199),
                                QPoint(172, 0), QPoint(0, 100)})
        QCOMPARE(image.pixel(corner), edge.rgb());
    // The next pixel inwards must differ, or a filled background in the edge's colour would pass
    // as an edge.
    QVERIFY(image.pixel(1, 100) != edge.rgb());
    saveShot(&about, "frmabout");
}

void tst_frmAbout::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");

    QTest::newRow("Picture1") << "Picture1" << twips(120, 120, 1455, 2775) << "";
    QTest::newRow("lblPrgNam") << "lblPrgNam" << twips(1800, 240, 3090, 495) << AppInfo::AppTitle;
    QTest::newRow("Label4") << "Label4" << twips(1800, 840, 3090, 255) << "The QX Vantle developers";
    QTest::newRow("Label3") << "Label3" << twips(1800, 1080, 3090, 255) << "vantle@example.org";
    QTest::newRow("Label12") << "Label12" << twips(1800, 1320, 3090, 255) << "www.example.org/vantle";
    QTest::newRow("Label13") << "Label13" << twips(1800, 1800, 3090, 495)
                             << "Please visit my Web Page to check for the latest version of this program.";
    QTest::newRow("cmdOK") << "cmdOK" << twips(2760, 2520, 1215, 375) << "OK";
}

void tst_frmAbout::controls()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);

    frmAbout about(m_owner.get());
    QWidget *control = about.findChild<QWidget *>(name);
    QVERIFY(control);
    // Takes the difference in height off the bottom before comparing, so left, top and width must
    // still match. With 33 pixels expected and 40 found, the bottom moves by 33 - 40 = -7.
    if (name == "Label13") // may grow downwards when the form font's stand-in is wide
        QCOMPARE(control->geometry().adjusted(0, 0, 0, geometry.height() - control->height()), geometry);
    else
        QCOMPARE(control->geometry(), geometry);
    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), text);
        // The picture box is a label too, with no text, so format and alignment are not asked of
        // it.
        if (!text.isEmpty()) {
            QCOMPARE(label->textFormat(), Qt::PlainText);
            QVERIFY(label->alignment() & Qt::AlignHCenter);
        }
    } else {
        QCOMPARE(qobject_cast<QPushButton *>(control)->text(), text);
    }
}

// Nothing clipped: every text fits its label, the picture has its size and fits its box but for
// its empty margin.
void tst_frmAbout::textsFit()
{
    frmAbout about(m_owner.get());
    for (const char *name : {"lblPrgNam", "Label4", "Label3", "Label12", "Label13"}) {
        // A wrapping label's need depends on its width, so its height is asked for at the width it
        // has; sizeHint() would assume a width of its own.
        auto *label = about.findChild<QLabel *>(name);
        const QSize needed = label->wordWrap() ? QSize(label->width(), label->heightForWidth(label->width()))
                                               : label->sizeHint();
        QVERIFY2(needed.width() <= label->width() && needed.height() <= label->height(),
                 qPrintable(QString("%1 needs %2x%3").arg(name).arg(needed.width()).arg(needed.height())));
    }
    const QFont title = about.findChild<QLabel *>("lblPrgNam")->font();
    QCOMPARE(title.family(), "Arial");
    // pointSizeF() gives -1 for a font sized in pixels, so the title must be set in points. At 96
    // dots per inch this is 15.75 * 96 / 72 = 21 pixels.
    QCOMPARE(title.pointSizeF(), 15.75);
    QVERIFY(title.bold());

    const QPixmap picture = frmAbout::picture();
    QCOMPARE(picture.size(), QSize(100, 190));
    auto *box = about.findChild<QLabel *>("Picture1");
    const QRect inside = box->contentsRect();
    // QRect's centre rounds down, so a picture of 100 by 190 has it at 49,94 from its corner. The
    // box is at most 97 by 185, smaller than the picture, so some rows and columns fall outside.
    const QRect shown(inside.center() - QPoint(49, 94), QSize(100, 190)); // centred
    const QImage image = picture.toImage();
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Fully transparent pixels may be cut off; one with any opacity must lie inside the
            // box.
            if (qAlpha(image.pixel(x, y)) != 0)
                QVERIFY2(inside.contains(shown.topLeft() + QPoint(x, y)),
                         qPrintable(QString("picture pixel %1,%2 cut off").arg(x).arg(y)));
        }
    }
}

void tst_frmAbout::closes_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("OK") << false;
}

void tst_frmAbout::closes()
{
    QFETCH(bool, escape);

    frmAbout about(m_owner.get());
    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    QVERIFY(m_owner->isVisible());
    // The key goes to the focused control, as a user's would, so it must find its way from there
    // to the dialog. Without a focus the dialog gets it directly.
    if (escape)
        QTest::keyClick(about.focusWidget() ? about.focusWidget() : &about, Qt::Key_Escape);
    else
        QTest::mouseClick(about.findChild<QPushButton *>("cmdOK"), Qt::LeftButton);
    // Checked without waiting: the simulated key or click is handled before the call returns.
    QVERIFY(!about.isVisible());
}

VANTLE_TEST_MAIN(tst_frmAbout)
#include "tst_frmabout.moc"

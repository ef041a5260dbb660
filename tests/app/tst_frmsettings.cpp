#include "frmsettings.h"
#include "noticebox.h"
#include "remindersettings.h"
#include "testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

class RecordingNotices : public NoticeBox
{
public:
    void showNotice(QWidget *, const QString &text) override { texts << text; }
    QStringList texts;
};

template<typename T>
T *child(QWidget *window, const char *name)
{
    T *found = window->findChild<T *>(QLatin1String(name));
    if (!found)
        qWarning("no child %s", name);
    return found;
}

} // namespace

class tst_frmSettings : public QObject
{
    Q_OBJECT

private slots:
    void showsAndStoresTheChoices_data();
    void showsAndStoresTheChoices();
    void unusableFileIsReportedOnce();
};

void tst_frmSettings::showsAndStoresTheChoices_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK stores") << true;
    QTest::newRow("Cancel leaves") << false;
}

void tst_frmSettings::showsAndStoresTheChoices()
{
    QFETCH(bool, accept);

    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    {
        ReminderSettings settings(file);
        settings.setSnoozeMinutes(30);
    }
    ReminderSettings settings(file);
    RecordingNotices notices;
    frmSettings dialog(settings, &notices);
    auto *chkSound = child<QCheckBox>(&dialog, "chkSound");
    auto *cboSnooze = child<QComboBox>(&dialog, "cboSnooze");
    auto *chkMissed = child<QCheckBox>(&dialog, "chkMissed");
    QVERIFY(chkSound && cboSnooze && chkMissed);
    QVERIFY(chkSound->isChecked());
    QCOMPARE(cboSnooze->currentText(), QStringLiteral("30 min"));
    QVERIFY(!chkMissed->isChecked());

    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    chkSound->setChecked(false);
    cboSnooze->setCurrentIndex(0);
    chkMissed->setChecked(true);
    auto *buttons = child<QDialogButtonBox>(&dialog, "buttons");
    if (accept)
        buttons->button(QDialogButtonBox::Ok)->click();
    else
        QTest::keyClick(&dialog, Qt::Key_Escape);
    QCOMPARE(dialog.result(), accept ? QDialog::Accepted : QDialog::Rejected);

    // As the next start reads them.
    ReminderSettings stored(file);
    QCOMPARE(stored.soundOn(), !accept);
    QCOMPARE(stored.snoozeMinutes(), accept ? 5 : 30);
    QCOMPARE(stored.missedRemindersOn(), accept);
    QVERIFY(notices.texts.isEmpty());
}

// A settings file the program cannot use: one notice, the choices still apply in memory.
void tst_frmSettings::unusableFileIsReportedOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("settings.ini");
    QVERIFY(QDir().mkpath(file)); // a folder where the file should be
    ReminderSettings settings(file);
    RecordingNotices notices;
    for (int round = 0; round < 2; ++round) {
        frmSettings dialog(settings, &notices);
        // The defaults, then what was chosen in the first round.
        QCOMPARE(child<QCheckBox>(&dialog, "chkSound")->isChecked(), round == 0);
        child<QCheckBox>(&dialog, "chkSound")->setChecked(false);
        dialog.accept();
    }
    QCOMPARE(notices.texts.size(), 1);
    QVERIFY2(notices.texts.at(0).contains(file), qPrintable(notices.texts.at(0)));
    QVERIFY(!settings.soundOn());
}

VANTLE_TEST_MAIN(tst_frmSettings)
#include "tst_frmsettings.moc"

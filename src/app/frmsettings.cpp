#include "frmsettings.h"

#include "appinfo.h"
#include "noticebox.h"
#include "remindersettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One notice per program run: the file stays as it is, and so would the notice.
bool problemReported = false;

} // namespace

frmSettings::frmSettings(ReminderSettings &settings, NoticeBox *notices, QWidget *parent)
    : QDialog(parent)
    , m_settings(settings)
    , m_notices(notices)
    , chkSound(new QCheckBox(tr("&Play a sound with each reminder"), this))
    , lblSnooze(new QLabel(tr("&Snooze time the alert starts with:"), this))
    , cboSnooze(new QComboBox(this))
    , chkMissed(new QCheckBox(tr("Show reminders &missed while the program was not running"), this))
    , buttons(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this))
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr("Settings - %1").arg(AppInfo::AppTitle));
    chkSound->setObjectName(QStringLiteral("chkSound"));
    lblSnooze->setObjectName(QStringLiteral("lblSnooze"));
    cboSnooze->setObjectName(QStringLiteral("cboSnooze"));
    chkMissed->setObjectName(QStringLiteral("chkMissed"));
    buttons->setObjectName(QStringLiteral("buttons"));
    lblSnooze->setBuddy(cboSnooze);
    for (const int minutes : ReminderSettings::SnoozeChoices)
        cboSnooze->addItem(tr("%1 min").arg(minutes), minutes);

    auto *snoozeRow = new QHBoxLayout;
    snoozeRow->addWidget(lblSnooze);
    snoozeRow->addWidget(cboSnooze);
    snoozeRow->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(chkSound);
    layout->addLayout(snoozeRow);
    layout->addWidget(chkMissed);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    connect(buttons, &QDialogButtonBox::accepted, this, &frmSettings::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &frmSettings::reject);

    chkSound->setChecked(m_settings.soundOn());
    cboSnooze->setCurrentIndex(cboSnooze->findData(m_settings.snoozeMinutes()));
    chkMissed->setChecked(m_settings.missedRemindersOn());
}

void frmSettings::accept()
{
    m_settings.setSoundOn(chkSound->isChecked());
    m_settings.setSnoozeMinutes(cboSnooze->currentData().toInt());
    m_settings.setMissedRemindersOn(chkMissed->isChecked());
    reportProblem();
    QDialog::accept();
}

void frmSettings::reportProblem()
{
    const QString problem = m_settings.problem();
    if (problem.isEmpty() || problemReported)
        return;
    problemReported = true;
    (m_notices ? *m_notices : NoticeBox::standard())
        .showNotice(this, problem + QStringLiteral("\n\n")
                              + tr("The settings chosen apply until the program ends."));
}

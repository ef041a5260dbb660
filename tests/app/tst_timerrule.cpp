#include "testsupport.h"
#include "timerrule.h"

// Each row is what the desktop reports, step by step, and what the rule must answer:
//   "minimised", "opened", or "next <situation> -> Keep|Watch|Attend",
// where a situation lists what holds of: visible (the window is shown), active (it is the
// active window), app (the application is active), dialog (a window it owns, a dialog or the
// help window, is the active window).
class tst_TimerRule : public QObject
{
    Q_OBJECT

private slots:
    void steps_data();
    void steps();
};

namespace {

TimerRule::Situation situationOf(const QStringList &words)
{
    TimerRule::Situation s;
    s.windowVisible = words.contains(QLatin1String("visible"));
    s.windowActive = words.contains(QLatin1String("active"));
    s.applicationState = words.contains(QLatin1String("app")) ? Qt::ApplicationActive : Qt::ApplicationInactive;
    s.dialogActive = words.contains(QLatin1String("dialog"));
    return s;
}

const char *stepName(TimerRule::Step step)
{
    switch (step) {
    case TimerRule::Step::Keep: return "Keep";
    case TimerRule::Step::Watch: return "Watch";
    case TimerRule::Step::Attend: return "Attend";
    }
    return "?";
}

} // namespace

void tst_TimerRule::steps_data()
{
    QTest::addColumn<QStringList>("script");

    // Wayland cannot report a minimised window: after Minimise the window still reads as shown,
    // and may still read as active for a moment. Only a later activation stops the timer.
    QTest::newRow("Minimise, then the window only loses the focus")
        << QStringList{"minimised", "next visible active app -> Keep",
                       "next visible -> Keep", "next visible active app -> Attend"};
    QTest::newRow("hidden into the tray: the timer runs until opened")
        << QStringList{"minimised", "next -> Keep", "next app -> Keep", "opened",
                       "next visible active app -> Keep", "next visible active app -> Keep"};
    QTest::newRow("window left open behind another program")
        << QStringList{"opened", "next visible active app -> Keep", "next visible -> Watch",
                       "next visible -> Keep", "next visible active app -> Attend"};
    QTest::newRow("a dialog left open behind another program: the timer runs until the user is back in it")
        << QStringList{"opened", "next visible active app -> Keep", "next visible dialog app -> Keep",
                       "next visible -> Watch", "next visible app -> Keep",
                       "next visible dialog app -> Attend", "next visible active app -> Keep",
                       "next visible -> Watch"};
    QTest::newRow("an alert taking the focus is not the user's return")
        << QStringList{"opened", "next visible -> Watch", "next visible app -> Keep",
                       "next visible -> Keep", "next visible active app -> Attend"};
    QTest::newRow("minimised by the window manager, then restored")
        << QStringList{"opened", "next visible active app -> Keep", "next visible -> Watch",
                       "next visible active app -> Attend", "next visible active app -> Keep"};
    QTest::newRow("opened but never activated (focus stealing prevented)")
        << QStringList{"opened", "next visible -> Watch"};
    QTest::newRow("started minimised without a tray, then restored")
        << QStringList{"minimised", "next visible -> Keep", "next visible active app -> Attend"};
    QTest::newRow("shown only to be minimised: the desktop activates it and keeps it active")
        << QStringList{"minimised", "next visible active app -> Keep", "next visible active app -> Keep",
                       "next visible -> Keep", "next visible active app -> Attend"};
    QTest::newRow("hidden without Minimise")
        << QStringList{"opened", "next visible active app -> Keep", "next app -> Watch"};
}

void tst_TimerRule::steps()
{
    QFETCH(QStringList, script);

    TimerRule rule;
    for (const QString &line : script) {
        const QStringList parts = line.split(QStringLiteral(" -> "));
        QStringList words = parts.front().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString command = words.takeFirst();
        if (command == QLatin1String("minimised")) {
            rule.minimised();
            QVERIFY(rule.watching());
        } else if (command == QLatin1String("opened")) {
            rule.opened();
            QVERIFY(!rule.watching());
        } else {
            QCOMPARE(parts.size(), 2);
            const TimerRule::Step step = rule.next(situationOf(words));
            QVERIFY2(QLatin1String(stepName(step)) == parts.back(),
                     qPrintable(QStringLiteral("%1: got %2").arg(line, QLatin1String(stepName(step)))));
            if (step != TimerRule::Step::Keep)
                QCOMPARE(rule.watching(), step == TimerRule::Step::Watch);
        }
    }
}

VANTLE_TEST_MAIN(tst_TimerRule)
#include "tst_timerrule.moc"

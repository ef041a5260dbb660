#include "heldkeywatch.h"

#include <QKeyEvent>
#include <QTest>

// Key events as the window system gives them: a kind, a key, the moment, the repeat mark.
struct KeyStep
{
    QEvent::Type type;
    int key;
    quint64 time;
    bool autoRepeat = false;
};
Q_DECLARE_METATYPE(QList<KeyStep>)

class tst_HeldKeyWatch : public QObject
{
    Q_OBJECT

private slots:
    void repeatsToldFromPresses_data();
    void repeatsToldFromPresses();
};

void tst_HeldKeyWatch::repeatsToldFromPresses_data()
{
    QTest::addColumn<QList<KeyStep>>("steps");
    QTest::addColumn<bool>("repeated");

    const auto press = QEvent::KeyPress;
    const auto release = QEvent::KeyRelease;
    const auto override = QEvent::ShortcutOverride;
    const int esc = Qt::Key_Escape;

    QTest::newRow("a press") << QList<KeyStep>{{override, esc, 100}, {press, esc, 100}} << false;
    QTest::newRow("a press after a release")
        << QList<KeyStep>{{press, esc, 100}, {release, esc, 180}, {override, esc, 900}} << false;
    // The held key's repeat: its release and press share their moment, whether or not the
    // press was marked; the window may see the release of it first.
    QTest::newRow("repeat not marked") << QList<KeyStep>{{release, esc, 760}, {override, esc, 760}} << true;
    QTest::newRow("repeat marked") << QList<KeyStep>{{override, esc, 800, true}} << true;
    QTest::newRow("released, then pressed anew")
        << QList<KeyStep>{{release, esc, 760}, {override, esc, 760}, {release, esc, 790}, {override, esc, 1500}}
        << false;
    QTest::newRow("another key's release")
        << QList<KeyStep>{{release, Qt::Key_A, 760}, {override, esc, 760}} << false;
}

void tst_HeldKeyWatch::repeatsToldFromPresses()
{
    QFETCH(QList<KeyStep>, steps);
    QFETCH(bool, repeated);

    HeldKeyWatch watch(Qt::Key_Escape);
    QObject target;
    target.installEventFilter(&watch);
    for (const KeyStep &step : steps) {
        QKeyEvent event(step.type, step.key, Qt::NoModifier, QString(), step.autoRepeat);
        event.setTimestamp(step.time);
        QCoreApplication::sendEvent(&target, &event);
    }
    QCOMPARE(watch.lastPressRepeated(), repeated);
}

QTEST_GUILESS_MAIN(tst_HeldKeyWatch)
#include "tst_heldkeywatch.moc"

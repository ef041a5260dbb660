/*
 * Checks that DesignerPropertyTransfer tells its callback about the properties whose values differ
 * from those seen at snapshot(). Each test takes the snapshot, changes a control through its
 * setters, then calls transfer() and compares the returned names. The snapshot has to come before
 * the changes, because it is what they are measured against.
 */
#include "calendar.h"
#include "designerpropertytransfer.h"
#include "testsupport.h"

#include <QPushButton>

namespace {

struct Handed
{
    QString name;
    QVariant value;
    QVariant controlHeld; // what the control held when the form was told
};

} // namespace

class tst_DesignerPropertyTransfer : public QObject
{
    Q_OBJECT

private slots:
    void handsOverWhatChangedFromTheOldValues();
    void nothingChangedHandsOverNothing();
    void inheritedPropertiesAreNotHandedOver();
};

// The form gets each changed property once, in declaration order, while the control still holds
// the old value: so the form's own change (and its undo) starts from there.
void tst_DesignerPropertyTransfer::handsOverWhatChangedFromTheOldValues()
{
    // Declared before the calendar so that it is destroyed after it: a parent destroyed first
    // would delete its stack-allocated child.
    QWidget form;
    Calendar calendar(&form);
    calendar.UserControl_InitProperties();
    DesignerPropertyTransfer transfer(calendar);

    transfer.snapshot();
    // Set first but expected last below, so reporting in call order would fail the test.
    calendar.setDayColor(0x00FF0000u);
    calendar.setStartOfWeek(2);
    calendar.setMonthReadOnly(true);

    QList<Handed> handed;
    const QStringList names = transfer.transfer([&](QWidget *widget, const QString &name, const QVariant &value) {
        QCOMPARE(widget, &calendar);
        // Read before setProperty() on the next line; the other way round controlHeld would only
        // repeat the new value.
        handed.append({name, value, widget->property(qPrintable(name))});
        widget->setProperty(qPrintable(name), value);
    });

    QCOMPARE(names, (QStringList{"StartOfWeek", "MonthReadOnly", "DayColor"}));
    QCOMPARE(handed.size(), 3);
    QCOMPARE(handed[0].value, QVariant(2));
    QCOMPARE(handed[0].controlHeld, QVariant(0));
    QCOMPARE(handed[1].value, QVariant(true));
    QCOMPARE(handed[1].controlHeld, QVariant(false));
    QCOMPARE(handed[2].value.toUInt(), 0x00FF0000u);
    QCOMPARE(handed[2].controlHeld.toUInt(), 0u);
    QCOMPARE(calendar.StartOfWeek(), 2);
    QVERIFY(calendar.MonthReadOnly());
}

void tst_DesignerPropertyTransfer::nothingChangedHandsOverNothing()
{
    QWidget form;
    Calendar calendar(&form);
    calendar.UserControl_InitProperties();
    DesignerPropertyTransfer transfer(calendar);
    transfer.snapshot();
    calendar.setStartOfWeek(0); // set, but to what it was
    int calls = 0;
    QVERIFY(transfer.transfer([&](QWidget *, const QString &, const QVariant &) { ++calls; }).isEmpty());
    QCOMPARE(calls, 0);
}

void tst_DesignerPropertyTransfer::inheritedPropertiesAreNotHandedOver()
{
    QPushButton button;
    DesignerPropertyTransfer transfer(button);
    transfer.snapshot();
    // The text property is declared by QAbstractButton, so it differs from the snapshot and still
    // must not be named.
    button.setText(QStringLiteral("changed"));
    button.setDefault(true); // QPushButton's own
    const QStringList names = transfer.transfer([](QWidget *, const QString &, const QVariant &) {});
    QCOMPARE(names, QStringList{"default"});
}

VANTLE_TEST_MAIN(tst_DesignerPropertyTransfer)
#include "tst_designerpropertytransfer.moc"

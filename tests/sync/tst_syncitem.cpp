/*
 * Checks the item kind that itemFileKind reads from a file name, and that it gives none for names
 * that only look like an item file. Qt Test runs fileKinds once for each row that fileKinds_data
 * adds.
 */
#include "syncitem.h"
#include "testsupport.h"

// addColumn and QFETCH look the column type up by its metatype.
Q_DECLARE_METATYPE(std::optional<ItemKind>)

class tst_SyncItem : public QObject
{
    Q_OBJECT

private slots:
    void fileKinds_data();
    void fileKinds();
};

void tst_SyncItem::fileKinds_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<std::optional<ItemKind>>("expected");

    // A row's values must have exactly the column's type, so a bare std::nullopt would not do.
    const std::optional<ItemKind> none;
    QTest::newRow("dated") << "20010305.pdt" << std::optional(Daily);
    QTest::newRow("29 February of a leap year") << "20000229.pdt" << std::optional(Daily);
    QTest::newRow("29 February of another year") << "20010229.pdt" << none;
    QTest::newRow("month 13") << "20011305.pdt" << none;
    QTest::newRow("weekday") << "Mondays.pdt" << std::optional(Weekly);
    QTest::newRow("weekday, other case") << "mondays.pdt" << none;
    QTest::newRow("day of month") << "Day_31.pdt" << std::optional(Monthly);
    QTest::newRow("day 32") << "Day_32.pdt" << none;
    QTest::newRow("day with a leading zero") << "Day_05.pdt" << none;
    // Without a year 29 February is a valid day, unlike in 20010229 above.
    QTest::newRow("day and month") << "Yly_0229.pdt" << std::optional(Yearly);
    QTest::newRow("31 April") << "Yly_0431.pdt" << none;
    QTest::newRow("the rewrites' temporary file") << "Temp.pdt" << none;
    QTest::newRow("a file named like an old date") << "1998 notes.pdt" << none;
    QTest::newRow("sync's own state") << "Sync.json" << none;
}

void tst_SyncItem::fileKinds()
{
    QFETCH(QString, fileName);
    QFETCH(std::optional<ItemKind>, expected);
    QCOMPARE(itemFileKind(fileName), expected);
}

VANTLE_TEST_MAIN(tst_SyncItem)
#include "tst_syncitem.moc"

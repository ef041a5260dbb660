#include "monthmarks.h"
#include "repeatingitem.h"
#include "repeatingstore.h"
#include "testsupport.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <memory>

namespace {

void writeFile(const QString &dataDirectory, const QString &name, const QByteArray &content)
{
    QFile file(dataDirectory + u'/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
}

// Wednesdays of every other week, counted in weeks from the first date's.
void saveFortnightly(const QString &dataDirectory, const QString &uid, const QDate &first)
{
    RepeatRule rule;
    rule.frequency = RepeatRule::Frequency::Weekly;
    rule.interval = 2;
    rule.weekdays = {3};
    QString error;
    const auto item = RepeatingItem::create({uid, uid, first, QTime(23, 30), {}, rule, {}}, &error);
    QVERIFY2(item, qPrintable(error));
    QVERIFY(RepeatingStore::save(dataDirectory, *item));
}

QSet<QDate> march(std::initializer_list<int> days)
{
    QSet<QDate> dates;
    for (int day : days)
        dates.insert(QDate(2001, 3, day));
    return dates;
}

} // namespace

class tst_MonthMarks : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void daysOfEveryKind();
    void followsChanges();
    void onlyTheMonthShownIsTold();

private:
    QSet<QDate> found(QSignalSpy &spy);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_data;
};

void tst_MonthMarks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_data = m_dir->path();
    writeFile(m_data, "20010305.pdt", "\"10:00\",\"Dated\"\r\n");
    writeFile(m_data, "20010405.pdt", "\"10:00\",\"Next month\"\r\n");
    writeFile(m_data, "Mondays.pdt", "\"08:00\",\"Weekly\"\r\n");
    writeFile(m_data, "Day_20.pdt", "\"08:00\",\"Monthly\"\r\n");
    writeFile(m_data, "Yly_0317.pdt", "\"08:00\",\"Yearly\"\r\n");
    writeFile(m_data, "Day_25.pdt", ""); // a file without items marks nothing
    writeFile(m_data, "Day_27.pdt", QByteArray("\x00\xff\"\r\n\"", 6));
    saveFortnightly(m_data, "fortnight", QDate(2001, 3, 1));
}

QSet<QDate> tst_MonthMarks::found(QSignalSpy &spy)
{
    if (spy.isEmpty() && !spy.wait(10000))
        return {QDate()};
    return spy.takeFirst().at(0).value<QSet<QDate>>();
}

// Dated, weekly, monthly and yearly files and a repeating item's occurrences (late in the
// evening, so a zone slip would show as the next day), each on its own days of the month; a
// damaged file costs nothing but itself.
void tst_MonthMarks::daysOfEveryKind()
{
    MonthMarks marks(m_data);
    QSignalSpy spy(&marks, &MonthMarks::marksFound);
    marks.showMonth(2001, 3);
    const QSet<QDate> days = found(spy);
    QCOMPARE(days - march({27}), march({5, 12, 14, 17, 19, 20, 26, 28}));

    marks.showMonth(2001, 4);
    QCOMPARE(found(spy) - QSet<QDate>{QDate(2001, 4, 27)},
             (QSet<QDate>{QDate(2001, 4, 2), QDate(2001, 4, 5), QDate(2001, 4, 9), QDate(2001, 4, 11), QDate(2001, 4, 16),
                          QDate(2001, 4, 20), QDate(2001, 4, 23), QDate(2001, 4, 25), QDate(2001, 4, 30)}));
}

// A new item file counts at the next change; the repeating items are read anew only when told
// they may have changed.
void tst_MonthMarks::followsChanges()
{
    MonthMarks marks(m_data);
    QSignalSpy spy(&marks, &MonthMarks::marksFound);
    marks.showMonth(2001, 3);
    const QSet<QDate> before = found(spy);

    writeFile(m_data, "20010309.pdt", "\"10:00\",\"Added\"\r\n");
    saveFortnightly(m_data, "other", QDate(2001, 3, 10)); // 21 March
    marks.itemsChanged(false);
    QCOMPARE(found(spy), before + march({9}));
    marks.itemsChanged(true);
    QCOMPARE(found(spy), before + march({9, 21}));

    QVERIFY(QFile::remove(m_data + "/Mondays.pdt"));
    QVERIFY(QFile::remove(RepeatingStore::folder(m_data) + "/fortnight.ics"));
    marks.itemsChanged(true);
    const QSet<QDate> damaged = before & march({27}); // whatever the damaged file gave
    QCOMPARE(found(spy), march({5, 9, 17, 20, 21}) + damaged);
}

// Months passed over while their search was under way: none of their days come once another
// month is shown; several changes make one search.
void tst_MonthMarks::onlyTheMonthShownIsTold()
{
    writeFile(m_data, "20010210.pdt", "\"10:00\",\"February\"\r\n");
    MonthMarks marks(m_data);
    QSignalSpy spy(&marks, &MonthMarks::marksFound);
    marks.showMonth(2001, 1);
    QCoreApplication::processEvents(); // January's search begins
    marks.showMonth(2001, 2);
    QCoreApplication::processEvents(); // and February's
    marks.showMonth(2001, 3);
    marks.itemsChanged(true);
    marks.itemsChanged(false);
    QTRY_VERIFY_WITH_TIMEOUT(!spy.isEmpty() && spy.last().at(0).value<QSet<QDate>>().contains(QDate(2001, 3, 14)),
                             10000);
    QTest::qWait(300);
    QVERIFY(spy.last().at(0).value<QSet<QDate>>().contains(QDate(2001, 3, 14)));
    int marches = 0;
    for (const QList<QVariant> &signal : spy) {
        const QSet<QDate> days = signal.at(0).value<QSet<QDate>>();
        QVERIFY(!days.contains(QDate(2001, 2, 10)));
        marches += days.contains(QDate(2001, 3, 14));
    }
    QCOMPARE(marches, 1);
}

VANTLE_TEST_MAIN(tst_MonthMarks)
#include "tst_monthmarks.moc"

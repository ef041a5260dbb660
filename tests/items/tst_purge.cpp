#include "datafolderlock.h"
#include "datetext.h"
#include "filelayer.h"
#include "purge.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

namespace {

void touch(const QString &path)
{
    QFile file(path);
    QVERIFY2(file.open(QIODevice::WriteOnly), qPrintable(path));
    file.write("\"09:00\",\"x\"\r\n");
}

QStringList entries(const QString &dir)
{
    QStringList names = QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    std::sort(names.begin(), names.end());
    return names;
}

// Refuses to delete one file, as a file of another user in a shared folder would be.
class StubbornLayer : public FileLayer
{
public:
    explicit StubbornLayer(QByteArray name)
        : m_name(std::move(name))
    {
    }
    int unlink(const char *path) override
    {
        if (QByteArray(path).endsWith('/' + m_name)) {
            errno = EACCES;
            return -1;
        }
        return FileLayer::unlink(path);
    }

private:
    QByteArray m_name;
};

// Asks at each deletion whether another writer could take the data folder's lock just then.
class LockProbeLayer : public FileLayer
{
public:
    explicit LockProbeLayer(QString dataDirectory)
        : m_dataDirectory(std::move(dataDirectory))
    {
    }
    int unlink(const char *path) override
    {
        using namespace std::chrono_literals;
        if (DataFolderLock(m_dataDirectory, 0ms).isHeld())
            ++unlockedDeletions;
        return FileLayer::unlink(path);
    }

    int unlockedDeletions = 0;

private:
    QString m_dataDirectory;
};

} // namespace

class tst_Purge : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void belowBound_data();
    void belowBound();
    void purgesOnlyEarlierDatedFiles();
    void purgeByDate_data();
    void purgeByDate();
    void undeletableFileIsReported();
    void deletesUnderTheWritersLock();
    void missingDirectoryIsReported();
};

void tst_Purge::texts_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("longDate");
    QTest::addColumn<QString>("question");
    QTest::addColumn<QString>("done");

    QTest::newRow("21 November 1999") << QDate(1999, 11, 21) << "Sunday, 21 Nov 1999"
        << "Delete ALL Data earlier than 21 Nov 1999?" << "All Data earlier than 21 Nov 1999 has been Deleted.";
    QTest::newRow("7 December 1999") << QDate(1999, 12, 7) << "Tuesday, 07 Dec 1999"
        << "Delete ALL Data earlier than 07 Dec 1999?" << "All Data earlier than 07 Dec 1999 has been Deleted.";
    QTest::newRow("year 999") << QDate(999, 12, 31) << "Tuesday, 31 Dec 0999"
        << "Delete ALL Data earlier than 31 Dec 0999?" << "All Data earlier than 31 Dec 0999 has been Deleted.";
}

void tst_Purge::texts()
{
    QFETCH(QDate, date);
    QFETCH(QString, longDate);
    QFETCH(QString, question);
    QFETCH(QString, done);

    QCOMPARE(DateText::longDate(date), longDate);
    QCOMPARE(Purge::question(date), question);
    QCOMPARE(Purge::doneMessage(date), done);

    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QVERIFY(DateText::longDate(date).startsWith(QLocale().dayName(date.dayOfWeek())));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
}

void tst_Purge::belowBound_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("below");

    QTest::newRow("day before") << "19991120.pdt" << true;
    QTest::newRow("year before") << "19981231.pdt" << true;
    QTest::newRow("year 999") << "09991231.pdt" << true;
    QTest::newRow("the bound itself") << "19991121.pdt" << false;
    QTest::newRow("day after") << "19991122.pdt" << false;
    QTest::newRow("weekly") << "Sundays.pdt" << false;
    QTest::newRow("monthly") << "Day_21.pdt" << false;
    QTest::newRow("yearly") << "Yly_1121.pdt" << false;
    QTest::newRow("temporary file") << "Temp.pdt" << false;
    QTest::newRow("blank after digits") << "1998 notes.pdt" << true;
    QTest::newRow("parenthesis") << "(old).pdt" << true;
    QTest::newRow("proper beginning") << "1999112" << true;
    QTest::newRow("bound continued") << "19991121.pdt~" << false;
    QTest::newRow("lower-case letters after digits") << "19991121a.pdt" << false;
}

void tst_Purge::belowBound()
{
    QFETCH(QString, name);
    QFETCH(bool, below);

    const QString bound = Purge::bound(QDate(1999, 11, 21));
    QCOMPARE(bound, QStringLiteral("19991121.pdt"));
    QCOMPARE(Purge::isBelowBound(name, bound), below);
}

void tst_Purge::purgesOnlyEarlierDatedFiles()
{
    QTemporaryDir dir;
    QTemporaryDir elsewhere;
    const QString d = dir.path() + '/';
    for (const char *name : {"19991120.pdt", "19981231.pdt", "19991121.pdt", "19991122.pdt", "Sundays.pdt",
                             "Day_21.pdt", "Yly_1121.pdt", "Temp.pdt", "1998 notes.pdt", "(old).pdt",
                             ".19980101.pdt", "19980101.txt", "19980101.PDT"})
        touch(d + name);
    QVERIFY(QDir(d).mkdir("x.pdt"));
    QVERIFY(QDir(d).mkdir("19980105.pdt"));
    touch(elsewhere.path() + "/target");
    QVERIFY(QFile::link(elsewhere.path() + "/target", d + "19980202.pdt"));
    QVERIFY(QFile::link(elsewhere.path(), d + "19980303.pdt"));
    QVERIFY(QFile::link(elsewhere.path() + "/gone", d + "19980404.pdt"));

    const Purge::Result result = Purge::purgeBefore(dir.path(), QDate(1999, 11, 21));

    QCOMPARE(result.deleted,
             (QStringList{"(old).pdt", "1998 notes.pdt", "19980202.pdt", "19981231.pdt", "19991120.pdt"}));
    QVERIFY(result.failed.isEmpty());
    QVERIFY(result.listingError.isEmpty());
    QCOMPARE(Purge::failureReport(result), QString());
    QCOMPARE(entries(dir.path()),
             (QStringList{".19980101.pdt", "19980101.PDT", "19980101.txt", "19980105.pdt", "19980303.pdt",
                          "19980404.pdt", "19991121.pdt", "19991122.pdt", "Day_21.pdt", "Items.lock",
                          "Purged.txt", "Sundays.pdt", "Temp.pdt", "Yly_1121.pdt", "x.pdt"}));
    QVERIFY(QFile::exists(elsewhere.path() + "/target")); // only the link went

    // The bound is kept for sync, and an earlier purge does not lower it.
    QCOMPARE(Purge::recordedBound(dir.path()), QStringLiteral("19991121.pdt"));
    Purge::purgeBefore(dir.path(), QDate(1999, 1, 1));
    QCOMPARE(Purge::recordedBound(dir.path()), QStringLiteral("19991121.pdt"));
}

void tst_Purge::purgeByDate_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QStringList>("deleted");

    QTest::newRow("year 999 at 1 January 1000") << QDate(1000, 1, 1) << QStringList{"09991231.pdt"};
    QTest::newRow("year 999 much later") << QDate(2001, 3, 5) << QStringList{"09991231.pdt", "20010304.pdt"};
    QTest::newRow("earliest date") << QDate(100, 1, 1) << QStringList{};
    QTest::newRow("a day after the last file takes it") << QDate(2001, 3, 6)
        << QStringList{"09991231.pdt", "20010304.pdt", "20010305.pdt"};
}

void tst_Purge::purgeByDate()
{
    QFETCH(QDate, date);
    QFETCH(QStringList, deleted);

    QTemporaryDir dir;
    for (const char *name : {"09991231.pdt", "20010304.pdt", "20010305.pdt"})
        touch(dir.path() + '/' + name);
    QCOMPARE(Purge::purgeBefore(dir.path(), date).deleted, deleted);
}

void tst_Purge::undeletableFileIsReported()
{
    QTemporaryDir dir;
    for (const char *name : {"19981230.pdt", "19981231.pdt", "19991120.pdt"})
        touch(dir.path() + '/' + name);

    StubbornLayer layer("19981231.pdt");
    FileLayer::Scope scope(layer);
    const Purge::Result result = Purge::purgeBefore(dir.path(), QDate(1999, 11, 21));

    QCOMPARE(result.deleted, (QStringList{"19981230.pdt", "19991120.pdt"}));
    QCOMPARE(result.failed.size(), 1);
    QCOMPARE(result.failed[0].fileName, QStringLiteral("19981231.pdt"));
    QCOMPARE(result.failed[0].reason, qt_error_string(EACCES));
    QCOMPARE(Purge::failureReport(result),
             "These files could not be deleted:\n19981231.pdt: " + qt_error_string(EACCES));
    QCOMPARE(entries(dir.path()), (QStringList{"19981231.pdt", "Items.lock", "Purged.txt"}));
}

void tst_Purge::deletesUnderTheWritersLock()
{
    QTemporaryDir dir;
    for (const char *name : {"19981231.pdt", "19991120.pdt"})
        touch(dir.path() + '/' + name);

    LockProbeLayer layer(dir.path());
    FileLayer::Scope scope(layer);
    QCOMPARE(Purge::purgeBefore(dir.path(), QDate(1999, 11, 21)).deleted, (QStringList{"19981231.pdt", "19991120.pdt"}));
    QCOMPARE(layer.unlockedDeletions, 0);
}

void tst_Purge::missingDirectoryIsReported()
{
    QTemporaryDir dir;
    const Purge::Result result = Purge::purgeBefore(dir.path() + "/missing", QDate(1999, 11, 21));
    QVERIFY(result.deleted.isEmpty());
    QVERIFY(!result.listingError.isEmpty());
    QVERIFY(Purge::failureReport(result).startsWith("The data folder could not be read: "));
}

VANTLE_TEST_MAIN(tst_Purge)
#include "tst_purge.moc"

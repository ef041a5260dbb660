#include "dayfiles.h"
#include "daylisttesting.h"
#include "daylistview.h"
#include "filelayer.h"
#include "itemfile.h"
#include "itemfileformat.h"
#include "purge.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// The data folder is the executable's folder, and anything may end up there: thousands of
// files, a runaway log under an item file's name, directories, links, pipes. Loading a day,
// changing its files and purging must finish and lose nothing.

namespace {

const QDate Monday(2001, 3, 5);  // 20010305.pdt Mondays.pdt Day_5.pdt Yly_0305.pdt
const QDate Tuesday(2001, 3, 6); // 20010306.pdt Tuesdays.pdt Day_6.pdt Yly_0306.pdt
constexpr qsizetype HugeBytes = 50 * 1024 * 1024;
constexpr int DatedFiles = 3000;

QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return '"' + time + "\",\"" + message + "\"\r\n";
}

QByteArray encoded(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeFile(const QByteArray &path, const QByteArray &bytes)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return false;
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(fd) == 0 && ok;
}

QStringList shownRows(const QString &dir, const QDate &date)
{
    DayListView list;
    list.LoadDayItems(dir, DayFiles(date));
    return contents(list);
}

bool isLink(const QByteArray &path)
{
    struct stat status {};
    return ::lstat(path.constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// Refuses to open one file, as a file without read permission does for anyone but root.
class UnreadableLayer : public FileLayer
{
public:
    explicit UnreadableLayer(const QByteArray &path)
        : m_path(path)
    {
    }
    int open(const char *path, int flags, mode_t mode) override
    {
        if (m_path == path) {
            errno = EACCES;
            return -1;
        }
        return FileLayer::open(path, flags, mode);
    }

private:
    QByteArray m_path;
};

// A data folder full of junk, and a folder outside it that links point into.
class JunkFolder
{
public:
    QTemporaryDir data;
    QTemporaryDir outside;
    QList<QByteArray> olderDatedFiles; // names of the files that a purge on Monday deletes

    JunkFolder()
    {
        const QByteArray dir = encoded(data.path());
        const auto at = [&](const QByteArray &name) { return dir + '/' + name; };
        const QByteArray elsewhere = encoded(outside.path());

        // Monday: a directory, a runaway file of one 50 MB line, an item followed by 50 MB of
        // nothing (a sparse file), a link to itself.
        QDir(data.path()).mkpath("20010305.pdt/inside");
        QByteArray huge(HugeBytes, 'a');
        huge.prepend("\"08:00\",\"");
        writeFile(at("Mondays.pdt"), huge);
        huge = QByteArray();
        writeFile(at("Day_5.pdt"), record("12:00", "Rent"));
        ::truncate(at("Day_5.pdt").constData(), HugeBytes);
        ::symlink("Yly_0305.pdt", at("Yly_0305.pdt").constData());

        // Tuesday: a link to nothing, a link to a directory, a file nobody may read, a link to
        // an item file elsewhere.
        ::symlink((elsewhere + "/missing.pdt").constData(), at("20010306.pdt").constData());
        ::symlink(elsewhere.constData(), at("Tuesdays.pdt").constData());
        writeFile(at("Day_6.pdt"), record("06:00", "Secret"));
        ::chmod(at("Day_6.pdt").constData(), 0);
        writeFile(elsewhere + "/linked.pdt", record("18:00", "Linked"));
        ::symlink((elsewhere + "/linked.pdt").constData(), at("Yly_0306.pdt").constData());

        // Thousands of older dated files, and things that only look like them.
        for (QDate date(1990, 1, 1); olderDatedFiles.size() < DatedFiles; date = date.addDays(1)) {
            olderDatedFiles.append(date.toString("yyyyMMdd").toLatin1() + ".pdt");
            writeFile(at(olderDatedFiles.last()), record("09:00", "old"));
        }
        olderDatedFiles.append("1998 r\xe9sum\xe9.pdt"); // not UTF-8: a name from the old code page
        writeFile(at(olderDatedFiles.last()), record("09:00", "old"));
        olderDatedFiles.append('1' + QByteArray(240, 'x') + ".pdt");
        writeFile(at(olderDatedFiles.last()), "");
        olderDatedFiles.append("19990105.pdt"); // a link: the link goes, its target stays
        ::symlink((elsewhere + "/linked.pdt").constData(), at("19990105.pdt").constData());
        olderDatedFiles.append("19990108.pdt"); // unreadable, yet deletable
        writeFile(at("19990108.pdt"), "");
        ::chmod(at("19990108.pdt").constData(), 0);

        ::symlink((elsewhere + "/nothing").constData(), at("19990101.pdt").constData());
        ::symlink(elsewhere.constData(), at("19990102.pdt").constData());
        ::symlink("19990104.pdt", at("19990103.pdt").constData());
        ::symlink("19990103.pdt", at("19990104.pdt").constData());
        QDir(data.path()).mkdir("19990106.pdt");
        ::mkfifo(at("19990107.pdt").constData(), 0644);
        writeFile(at("\xff\xfe.pdt"), "");
        writeFile(at(".19990109.pdt"), "");
        for (int i = 0; i < 500; ++i)
            writeFile(at("notes " + QByteArray::number(i) + ".txt"), "");
    }

    ~JunkFolder()
    {
        // QTemporaryDir can remove only names that are valid in the file-name encoding.
        ::unlink(at("\xff\xfe.pdt").constData());
        ::unlink(at("1998 r\xe9sum\xe9.pdt").constData());
    }

    QString path() const { return data.path(); }
    QByteArray at(const QByteArray &name) const { return encoded(data.path()) + '/' + name; }
};

} // namespace

class tst_JunkDirectory : public QObject
{
    Q_OBJECT

private slots:
    void dayListShowsWhatCanBeRead();
    void changesAmidJunk();
    void purgeGoesThroughJunk();
    void rewriteKeepsNeighboursOnDamagedLine_data();
    void rewriteKeepsNeighboursOnDamagedLine();
};

void tst_JunkDirectory::dayListShowsWhatCanBeRead()
{
    const JunkFolder junk;

    // Reading stops after ItemFileFormat::MaxFileBytes: the runaway line gives nothing, the
    // sparse file its one record.
    QCOMPARE(shownRows(junk.path(), Monday), QStringList{"2|12:00|Rent"});

    QStringList tuesday{"3|18:00|Linked"};
    if (::access(junk.at("Day_6.pdt").constData(), R_OK) == 0) // root reads anything
        tuesday.prepend("2|06:00|Secret");
    QCOMPARE(shownRows(junk.path(), Tuesday), tuesday);

    UnreadableLayer unreadable(junk.at("Day_6.pdt"));
    FileLayer::Scope scope(unreadable);
    QCOMPARE(shownRows(junk.path(), Tuesday), QStringList{"3|18:00|Linked"});
}

void tst_JunkDirectory::changesAmidJunk()
{
    const JunkFolder junk;
    const QString dir = junk.path();

    // No item file can stand where a directory, a link loop or a link to a directory stands.
    QVERIFY(!AppendItem(dir, "20010305.pdt", "10:00", "a"));
    QVERIFY(QFileInfo(dir + "/20010305.pdt/inside").isDir());
    QVERIFY(!AppendItem(dir, "Yly_0305.pdt", "10:00", "a"));
    QVERIFY(isLink(junk.at("Yly_0305.pdt")));
    QVERIFY(!AppendItem(dir, "Tuesdays.pdt", "10:00", "a"));
    QVERIFY(isLink(junk.at("Tuesdays.pdt")));

    // The runaway file shows only its first megabyte: an item added at its end would never
    // show, so it is left alone.
    QVERIFY(!AppendItem(dir, "Mondays.pdt", "10:00", "a"));
    QCOMPARE(QFileInfo(dir + "/Mondays.pdt").size(), HugeBytes + 9);
    QVERIFY(!RemoveItem(dir, "Day_5.pdt", "12:00", "Rent"));
    QCOMPARE(QFileInfo(dir + "/Day_5.pdt").size(), HugeBytes);

    // A link to nothing stays a link, and nothing is created where it points.
    const ItemFileResult dangling = AppendItem(dir, "20010306.pdt", "10:00", "dated");
    QVERIFY(!dangling);
    QCOMPARE(dangling.reason(), "Is a symbolic link");
    QVERIFY(isLink(junk.at("20010306.pdt")));
    QVERIFY(!QFile::exists(junk.outside.path() + "/missing.pdt"));
    QVERIFY(!QFile::exists(dir + '/' + TempFileName));
}

void tst_JunkDirectory::purgeGoesThroughJunk()
{
    const JunkFolder junk;
    const QStringList monday = shownRows(junk.path(), Monday);
    const QStringList tuesday = shownRows(junk.path(), Tuesday);

    const Purge::Result result = Purge::purgeBefore(junk.path(), Monday);
    QCOMPARE(Purge::failureReport(result), QString());
    QStringList deleted = result.deleted;
    QStringList expected;
    for (const QByteArray &name : junk.olderDatedFiles)
        expected.append(QFile::decodeName(name));
    deleted.sort();
    expected.sort();
    QCOMPARE(deleted, expected);

    for (const QByteArray &name : junk.olderDatedFiles)
        QVERIFY2(::access(junk.at(name).constData(), F_OK) != 0 && !isLink(junk.at(name)), name.constData());
    QCOMPARE(QFileInfo(junk.outside.path() + "/linked.pdt").size(), record("18:00", "Linked").size());
    for (const char *name : {"19990101.pdt", "19990102.pdt", "19990103.pdt", "19990104.pdt"})
        QVERIFY2(isLink(junk.at(name)), name);
    QVERIFY(QFileInfo(junk.path() + "/19990106.pdt").isDir());
    QVERIFY(QFileInfo::exists(junk.path() + "/19990107.pdt"));
    QVERIFY(::access(junk.at("\xff\xfe.pdt").constData(), F_OK) == 0);
    QVERIFY(QFile::exists(junk.path() + "/.19990109.pdt"));
    QCOMPARE(QDir(junk.path()).entryList({"notes *.txt"}).size(), 500);

    QCOMPARE(shownRows(junk.path(), Monday), monday);
    QCOMPARE(shownRows(junk.path(), Tuesday), tuesday);
}

void tst_JunkDirectory::rewriteKeepsNeighboursOnDamagedLine_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("replace"); // replace 10:00 a by 11:00 b; otherwise remove it
    QTest::addColumn<QStringList>("after");

    // Only an unquoted field can hold a double quote; quoting it would cut it short.
    const QByteArray quoteInside = "\"10:00\",\"a\",x\"y,\"13:00\"\r\n";
    QTest::newRow("remove beside a field holding a quote") << quoteInside << false << QStringList{"x\"y", "13:00"};
    QTest::newRow("replace beside a field holding a quote")
        << quoteInside << true << QStringList{"11:00", "b", "x\"y", "13:00"};
    // A byte-order mark inside the file is text; at its start it is the file's own.
    QTest::newRow("line with a byte-order mark comes first")
        << QByteArray("\"10:00\",\"a\"\r\n\xEF\xBB\xBF,\"b\"\r\n") << false << QStringList{QChar(0xFEFF), "b"};
    QTest::newRow("field with a byte-order mark comes first")
        << QByteArray("\"10:00\",\"a\",\xEF\xBB\xBFx\"y,\"b\"\r\n") << false << QStringList{QChar(0xFEFF) + QString("x\"y"), "b"};
}

void tst_JunkDirectory::rewriteKeepsNeighboursOnDamagedLine()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, replace);
    QFETCH(QStringList, after);

    QTemporaryDir dir;
    QVERIFY(writeFile(encoded(dir.path() + "/Day_5.pdt"), before));
    if (replace)
        QVERIFY(ReplaceItem(dir.path(), "Day_5.pdt", "10:00", "a", "11:00", "b"));
    else
        QVERIFY(RemoveItem(dir.path(), "Day_5.pdt", "10:00", "a"));
    QStringList items;
    for (const Item &item : ReadItems(dir.path(), "Day_5.pdt"))
        items << item.Time << item.Message;
    QCOMPARE(items, after);
}

VANTLE_TEST_MAIN(tst_JunkDirectory)
#include "tst_junkdirectory.moc"

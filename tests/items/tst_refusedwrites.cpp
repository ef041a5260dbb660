#include "dayfiles.h"
#include "daylisttesting.h"
#include "daylistview.h"
#include "filelayer.h"
#include "frmitem.h"
#include "frmnewitem.h"
#include "itemcommands.h"
#include "itemdialogtesting.h"
#include "itemfile.h"
#include "testsupport.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

// A full disk, a read-only file system, a folder that refuses changes: the dialogs' calls fail,
// and no item file may be shortened or removed on the way. The day list, loaded again, shows
// exactly what the files hold.

namespace {

const QDate Date(2001, 3, 5); // a Monday

QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return '"' + time + "\",\"" + message + "\"\r\n";
}

QByteArray readBytes(const QString &dir, const QString &name)
{
    QFile file(dir + '/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The date's four files: one of each kind, one without a last line end, one with a damaged line.
struct DayFolder
{
    QTemporaryDir dir;
    DayFiles files{Date};
    std::map<ItemKind, QList<Item>> items; // what each file holds, as a model

    DayFolder()
    {
        write(Daily, record("09:00", "Dentist"), {{"09:00", "Dentist"}});
        write(Weekly, record("08:00", "Stand-up") + record("17:00", "Gym"),
              {{"08:00", "Stand-up"}, {"17:00", "Gym"}});
        write(Monthly, record("12:00", "Rent") + "\"13:00\",\"no line end\"",
              {{"12:00", "Rent"}, {"13:00", "no line end"}});
        write(Yearly, record("07:00", "Birthday, Ana") + "junk\x01line\r\n", {{"07:00", "Birthday, Ana"}});
    }

    void write(ItemKind kind, const QByteArray &bytes, const QList<Item> &held)
    {
        QFile file(dir.path() + '/' + files[kind]);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        items[kind] = held;
    }

    QString path() const { return dir.path(); }

    std::map<ItemKind, QByteArray> bytes() const
    {
        std::map<ItemKind, QByteArray> result;
        for (const auto &[kind, held] : items)
            result[kind] = readBytes(path(), files[kind]);
        return result;
    }

    // The rows the day list must show: every held item, in time order (the times differ).
    QStringList expectedRows() const
    {
        QList<std::pair<QString, QString>> rows; // time, row
        for (const auto &[kind, held] : items)
            for (const Item &item : held)
                rows.append({item.Time, QString::number(kind) + '|' + item.Time + '|' + item.Message});
        std::sort(rows.begin(), rows.end());
        QStringList result;
        for (const auto &row : rows)
            result.append(row.second);
        return result;
    }
};

QStringList shownRows(const DayFolder &folder)
{
    DayListView list;
    list.LoadDayItems(folder.path(), folder.files);
    return contents(list);
}

// One call a dialog makes, with what it does to the model when it succeeds.
struct Change
{
    ItemKind kind;
    std::function<ItemFileResult(const QString &dir, const QString &file)> call;
    std::function<void(QList<Item> &)> apply;
};

// For each file an addition, an edit and a deletion, with times that keep the day's order plain.
QList<Change> dialogCalls(const DayFolder &folder)
{
    QList<Change> changes;
    for (int k = Daily; k <= Yearly; ++k) {
        const ItemKind kind = ItemKind(k);
        const Item first = folder.items.at(kind).first();
        const Item added{QStringLiteral("10:3%1").arg(k), QStringLiteral("added")};
        const Item edited{QStringLiteral("11:1%1").arg(k), QStringLiteral("edited, with a comma")};
        changes.append(Change{kind,
                              [=](const QString &dir, const QString &file) {
                                  return AppendItem(dir, file, added.Time, added.Message);
                              },
                              [=](QList<Item> &items) { items.append(added); }});
        changes.append(Change{kind,
                              [=](const QString &dir, const QString &file) {
                                  return ReplaceItem(dir, file, first.Time, first.Message, edited.Time,
                                                     edited.Message);
                              },
                              [=](QList<Item> &items) { std::replace(items.begin(), items.end(), first, edited); }});
        changes.append(Change{kind,
                              [=](const QString &dir, const QString &file) {
                                  return RemoveItem(dir, file, edited.Time, edited.Message);
                              },
                              [=](QList<Item> &items) { items.removeAll(edited); }});
    }
    return changes;
}

// The real file system with the writing side failing as a full or read-only disk fails.
class RefusingLayer : public FileLayer
{
public:
    enum Refusal {
        DiskFull,     // every write: ENOSPC
        FillsUp,      // writes go until a number of bytes, then ENOSPC
        FlushFails,   // the data is only refused at fsync: ENOSPC, as with delayed allocation
        ReadOnly,     // opening to write, unlink and rename: EROFS
        NotPermitted, // the same with EACCES
        FileNotWritable, // only the file itself may not be written (the folder may): EACCES
        Immutable,       // a locked file (chattr +i), which not even root may change: EPERM
        OtherUser,       // permissions as they bind a user who neither owns the file nor is in its group
    };

    explicit RefusingLayer(Refusal refusal, qsizetype budget = 0)
        : m_refusal(refusal), m_budget(budget)
    {
    }

    int open(const char *path, int flags, mode_t mode) override
    {
        if ((flags & O_ACCMODE) != O_RDONLY || (flags & O_CREAT))
            if (const int error = changeError())
                return fail(error);
        return FileLayer::open(path, flags, mode);
    }
    ssize_t write(int fd, const void *buffer, size_t count) override
    {
        if (m_refusal == DiskFull || (m_refusal == FillsUp && m_budget == 0))
            return fail(ENOSPC);
        if (m_refusal == FillsUp)
            count = std::min(count, size_t(m_budget));
        const ssize_t n = FileLayer::write(fd, buffer, count);
        if (n > 0 && m_refusal == FillsUp)
            m_budget -= n;
        return n;
    }
    int access(const char *path, int mode) override
    {
        if (m_refusal == ReadOnly && (mode & W_OK))
            return fail(EROFS);
        if (m_refusal == FileNotWritable && (mode & W_OK))
            return fail(EACCES);
        if (m_refusal == Immutable && (mode & W_OK))
            return fail(EPERM);
        struct stat status {};
        if (m_refusal == OtherUser && (mode & W_OK) && ::stat(path, &status) == 0 && !(status.st_mode & S_IWOTH))
            return fail(EACCES);
        return FileLayer::access(path, mode);
    }
    int fsync(int) override
    {
        // Flushing to the disk proves nothing here and only slows the loops down.
        return m_refusal == FlushFails ? fail(ENOSPC) : 0;
    }
    int rename(const char *from, const char *to) override
    {
        if (const int error = changeError())
            return fail(error);
        if (m_refusal == Immutable)
            return fail(EPERM);
        return FileLayer::rename(from, to);
    }
    int unlink(const char *path) override
    {
        if (const int error = changeError())
            return fail(error);
        return FileLayer::unlink(path);
    }

private:
    int changeError() const
    {
        return m_refusal == ReadOnly ? EROFS : m_refusal == NotPermitted ? EACCES : 0;
    }
    static int fail(int error)
    {
        errno = error;
        return -1;
    }

    Refusal m_refusal;
    qsizetype m_budget;
};

} // namespace

Q_DECLARE_METATYPE(RefusingLayer::Refusal)

class tst_RefusedWrites : public QObject
{
    Q_OBJECT

private slots:
    void refusedWritesLoseNothing_data();
    void refusedWritesLoseNothing();
    void diskFillingUpPartWay();
    void commandsTellAndKeepTheRow_data();
    void commandsTellAndKeepTheRow();
};

void tst_RefusedWrites::refusedWritesLoseNothing_data()
{
    QTest::addColumn<RefusingLayer::Refusal>("refusal");

    QTest::newRow("disk full") << RefusingLayer::DiskFull;
    QTest::newRow("disk full found at flush") << RefusingLayer::FlushFails;
    QTest::newRow("read-only file system") << RefusingLayer::ReadOnly;
    QTest::newRow("changes not permitted") << RefusingLayer::NotPermitted;
}

void tst_RefusedWrites::refusedWritesLoseNothing()
{
    QFETCH(RefusingLayer::Refusal, refusal);

    DayFolder folder;
    const std::map<ItemKind, QByteArray> before = folder.bytes();
    {
        RefusingLayer layer(refusal);
        FileLayer::Scope scope(layer);
        for (const Change &change : dialogCalls(folder))
            QVERIFY(!change.call(folder.path(), folder.files[change.kind]));
        // A new file cannot be made either.
        QVERIFY(!AppendItem(folder.path(), QStringLiteral("Day_6.pdt"), "10:00", "new"));
    }

    QCOMPARE(folder.bytes(), before);
    QVERIFY(!QFile::exists(folder.path() + "/Day_6.pdt"));
    QVERIFY(!QFile::exists(folder.path() + '/' + TempFileName));
    QCOMPARE(shownRows(folder), folder.expectedRows());
}

void tst_RefusedWrites::diskFillingUpPartWay()
{
    // The disk fills up after a few bytes more at each round, so each call meets the full disk
    // at another point of its writing. A call that reports success has done its change; one that
    // reports failure has left its file as it was.
    qsizetype needed = 0;
    {
        DayFolder folder;
        RefusingLayer unlimited(RefusingLayer::FillsUp, std::numeric_limits<qsizetype>::max());
        FileLayer::Scope scope(unlimited);
        const QList<Change> changes = dialogCalls(folder);
        for (const Change &change : changes) {
            QVERIFY(change.call(folder.path(), folder.files[change.kind]));
            needed += folder.bytes()[change.kind].size();
        }
    }

    int failed = 0;
    for (qsizetype budget = 0; budget <= needed; budget += 7) {
        DayFolder folder;
        RefusingLayer layer(RefusingLayer::FillsUp, budget);
        FileLayer::Scope scope(layer);
        for (const Change &change : dialogCalls(folder)) {
            const QByteArray before = folder.bytes()[change.kind];
            if (change.call(folder.path(), folder.files[change.kind])) {
                change.apply(folder.items[change.kind]);
            } else {
                ++failed;
                QCOMPARE(folder.bytes()[change.kind], before);
            }
            QCOMPARE(ReadItems(folder.path(), folder.files[change.kind]), folder.items[change.kind]);
        }
        QVERIFY(!QFile::exists(folder.path() + '/' + TempFileName));
        QCOMPARE(shownRows(folder), folder.expectedRows());
    }
    QVERIFY(failed > 0);
}

void tst_RefusedWrites::commandsTellAndKeepTheRow_data()
{
    QTest::addColumn<RefusingLayer::Refusal>("refusal");
    QTest::addColumn<QString>("reason");

    QTest::newRow("file not writable") << RefusingLayer::FileNotWritable << "Permission denied";
    QTest::newRow("file of mode 0444 owned by another user") << RefusingLayer::OtherUser << "Permission denied";
    QTest::newRow("locked file") << RefusingLayer::Immutable << "Operation not permitted";
    QTest::newRow("read-only file system") << RefusingLayer::ReadOnly << "Read-only file system";
    QTest::newRow("disk full") << RefusingLayer::DiskFull << "No space left on device";
}

// Add, Edit and Delete on the weekly file: each tells the user which file it could not change
// and why, the file stays byte for byte with its owner and mode, and the list shows what the
// files hold. The dialogs stay open with what was typed.
void tst_RefusedWrites::commandsTellAndKeepTheRow()
{
    QFETCH(RefusingLayer::Refusal, refusal);
    QFETCH(QString, reason);

    DayFolder folder;
    const QByteArray weekly = QFile::encodeName(folder.path() + '/' + folder.files[Weekly]);
    QCOMPARE(::chmod(weekly.constData(), 0444), 0);
    if (::geteuid() == 0)
        QCOMPARE(::chown(weekly.constData(), 65534, 65534), 0);
    struct stat before {};
    QCOMPARE(::stat(weekly.constData(), &before), 0);
    const std::map<ItemKind, QByteArray> bytes = folder.bytes();

    DayListView list;
    list.LoadDayItems(folder.path(), folder.files);
    const QStringList rows = contents(list);
    RecordingNotices notices;
    const ItemDay day{&list, Date, folder.files, folder.path(), &notices};
    const QString notice = QStringLiteral("\n\n") + folder.path() + "/Mondays.pdt: " + reason;

    RefusingLayer layer(refusal);
    FileLayer::Scope scope(layer);

    frmNewItem add(day);
    add.show();
    QVERIFY(QTest::qWaitForWindowActive(&add));
    add.findChild<QLineEdit *>("txtTime")->setText("10:30");
    add.findChild<QLineEdit *>("txtMessage")->setText("Added");
    add.findChild<QRadioButton *>("optWeekly")->setChecked(true);
    add.findChild<QPushButton *>("cmdOK")->click();
    QCOMPARE(notices.texts, QStringList{"The item could not be added." + notice});
    QVERIFY(add.isVisible());
    QCOMPARE(add.findChild<QLineEdit *>("txtMessage")->text(), "Added");
    add.reject();

    selectRow(list, rows.indexOf("1|08:00|Stand-up") + 1);
    frmItem edit(day);
    edit.show();
    QVERIFY(QTest::qWaitForWindowActive(&edit));
    edit.findChild<QLineEdit *>("txtMessage")->setText("Edited");
    edit.findChild<QPushButton *>("cmdOK")->click();
    QCOMPARE(notices.texts.size(), 2);
    QCOMPARE(notices.texts.last(), "The item could not be changed." + notice);
    QVERIFY(edit.isVisible());
    edit.reject();

    ItemCommands::deleteItem(day);
    QCOMPARE(notices.texts.size(), 3);
    QCOMPARE(notices.texts.last(), "The item could not be deleted." + notice);

    QCOMPARE(contents(list), rows);
    QCOMPARE(folder.bytes(), bytes);
    QVERIFY(!QFile::exists(folder.path() + '/' + TempFileName));
    struct stat after {};
    QCOMPARE(::stat(weekly.constData(), &after), 0);
    QCOMPARE(after.st_mode, before.st_mode);
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QCOMPARE(after.st_ino, before.st_ino);
}

VANTLE_TEST_MAIN(tst_RefusedWrites)
#include "tst_refusedwrites.moc"

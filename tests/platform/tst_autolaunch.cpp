/*
 * Checks how the autostart entry, a desktop file under the user's config folder, is written, read,
 * hidden, replaced and removed through AutoLaunch. Before each test or data row init points
 * XDG_CONFIG_HOME at a fresh temporary folder, so no row sees an entry left by another, and
 * cleanup restores the variable. The tests act through AutoLaunch and then look at the file itself
 * with readAll, readEntry and execArguments. The last of these reads the Exec line with the
 * program's own DesktopEntryExec::parse, so these tests show that a path survives the round trip,
 * not which exact escapes were written.
 */
#include "autolaunch.h"
#include "desktopentryexec.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Gives an empty array both for an empty file and for one that cannot be opened, so a test that
// must tell them apart has to check existence as well.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The entry's keys, as a desktop-file reader sees them (one line each, no duplicates allowed).
QMap<QString, QString> readEntry(const QString &path)
{
    QMap<QString, QString> keys;
    const QStringList lines = QString::fromUtf8(readAll(path)).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Splits at the first '=' only, so "Exec=/x/a=b" gives the key Exec and the value
        // "/x/a=b". Group headers without '=' (-1) and lines with an empty key (0) are skipped,
        // which also means that keys of all groups land in one map.
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        // A map would silently keep just the last of two equal keys. The marker keeps the
        // repetition visible, and its parentheses keep it apart from the plain key names the tests
        // look up.
        if (keys.contains(key))
            keys.insert(QStringLiteral("(duplicate)"), key);
        keys.insert(key, line.mid(eq + 1).trimmed());
    }
    return keys;
}

// A missing Exec key and a value that does not parse both give an empty list, which never equals
// the one-path list the tests compare with.
QStringList execArguments(const QString &path)
{
    const auto keys = readEntry(path);
    return DesktopEntryExec::parse(keys.value(QStringLiteral("Exec"))).value_or(QStringList());
}

} // namespace

// Qt Test runs init and cleanup around each test function, and around each row where a function
// has a matching _data function.
class tst_AutoLaunch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entryFollowsConfigHome();
    void enableDisableAndRead();
    void staleEntryRewritten();
    void presentWhateverItsSize();
    void hiddenByUser_data();
    void hiddenByUser();
    void entryPassesValidator();
    void hostilePaths_data();
    void hostilePaths();
    void refusedPathKeepsEntry();
    void failuresAreSilent_data();
    void failuresAreSilent();

private:
    // Plays the user's config home. Deleting the object deletes the folder with whatever entry a
    // test left in it.
    std::unique_ptr<QTemporaryDir> m_config;
    QByteArray m_savedConfigHome;
};

void tst_AutoLaunch::init()
{
    // Has to be read before the variable is overwritten below, or cleanup would restore the
    // temporary path.
    m_savedConfigHome = qgetenv("XDG_CONFIG_HOME");
    m_config = std::make_unique<QTemporaryDir>();
    QVERIFY(m_config->isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
}

void tst_AutoLaunch::cleanup()
{
    // Give back write permission so the temporary folder can go.
    QFile::setPermissions(AutoLaunch::autostartDirectory(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    m_config.reset();
    // Null means the variable was not set at all, which is not the same as set to an empty value,
    // so it is removed rather than set.
    if (m_savedConfigHome.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", m_savedConfigHome);
}

void tst_AutoLaunch::entryFollowsConfigHome()
{
    QCOMPARE(AutoLaunch::entryPath(), m_config->path() + "/autostart/qx-vantle.desktop");

    qputenv("XDG_CONFIG_HOME", "relative/config"); // not absolute: ignored
    QCOMPARE(AutoLaunch::entryPath(), QDir::homePath() + "/.config/autostart/qx-vantle.desktop");
    // An unset variable has to lead to the same default as the relative one above.
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(AutoLaunch::entryPath(), QDir::homePath() + "/.config/autostart/qx-vantle.desktop");
}

void tst_AutoLaunch::enableDisableAndRead()
{
    const QString exe = QStringLiteral("/opt/QX Vantle/qx-vantle");

    QVERIFY(!AutoLaunch::autoLaunchEntryExists());
    QVERIFY(!QFileInfo::exists(AutoLaunch::autostartDirectory())); // reading creates nothing

    QVERIFY(AutoLaunch::EnableAutoLaunch(exe)); // creates the missing folder
    QVERIFY(AutoLaunch::autoLaunchEntryExists());
    const auto keys = readEntry(AutoLaunch::entryPath());
    QVERIFY(readAll(AutoLaunch::entryPath()).startsWith("[Desktop Entry]\n"));
    QCOMPARE(keys.value("Type"), "Application");
    QCOMPARE(keys.value("Name"), "QX Vantle");
    QCOMPARE(keys.value("Version"), "1.0");
    // A fresh entry carries no Hidden key, since a true one would switch it off again.
    QVERIFY(!keys.contains("Hidden"));
    QVERIFY(!keys.contains("(duplicate)"));
    QCOMPARE(execArguments(AutoLaunch::entryPath()), QStringList{exe});
    // QDir::Hidden matters here: without it a leftover whose name starts with a dot would not be
    // listed.
    QCOMPARE(QDir(AutoLaunch::autostartDirectory()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"qx-vantle.desktop"}); // no temporary file left behind

    QVERIFY(AutoLaunch::DisableAutoLaunch());
    QVERIFY(!AutoLaunch::autoLaunchEntryExists());
    QVERIFY(!QFileInfo::exists(AutoLaunch::entryPath()));
    QVERIFY(AutoLaunch::DisableAutoLaunch()); // nothing to remove is no failure
}

// What load step 13 does when the entry exists: write it again with the current path.
void tst_AutoLaunch::staleEntryRewritten()
{
    QVERIFY(QDir().mkpath(AutoLaunch::autostartDirectory()));
    QFile stale(AutoLaunch::entryPath());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write("[Desktop Entry]\nType=Application\nName=QX Vantle\nExec=\"/old/copy/qx-vantle\"\n"
                "X-Stale=yes\n");
    // Closing flushes the text to disk; before that AutoLaunch could find an empty or partial
    // file.
    stale.close();

    QVERIFY(AutoLaunch::autoLaunchEntryExists());
    QVERIFY(AutoLaunch::EnableAutoLaunch("/new/place/qx-vantle"));
    QCOMPARE(execArguments(AutoLaunch::entryPath()), QStringList{"/new/place/qx-vantle"});
    // The foreign key must be gone as well, which shows that the file is replaced as a whole and
    // not just its Exec line edited.
    QVERIFY(!readEntry(AutoLaunch::entryPath()).contains("X-Stale"));
}

void tst_AutoLaunch::presentWhateverItsSize()
{
    // 1 + 300 + 1 + 200 + 10 = 512 characters, so a reader with a small fixed buffer would cut it.
    // The 300-character folder name is longer than common file systems allow, so enabling cannot
    // depend on the program being there.
    const QString longPath = "/" + QString(300, u'v') + "/" + QString(200, u'w') + "/qx-vantle";
    QVERIFY(AutoLaunch::EnableAutoLaunch(longPath));
    QVERIFY(AutoLaunch::autoLaunchEntryExists());
    QCOMPARE(execArguments(AutoLaunch::entryPath()), QStringList{longPath});

    // Present means present, also when the content is none of ours.
    QFile file(AutoLaunch::entryPath());
    // Truncate leaves a file of zero bytes: it exists, but has neither a group nor an Exec line.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QVERIFY(AutoLaunch::autoLaunchEntryExists());
}

void tst_AutoLaunch::hiddenByUser_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");

    // A complete entry without Hidden, so that in the rows built on it the added lines alone
    // decide the result.
    const QByteArray head = "[Desktop Entry]\nType=Application\nName=QX Vantle\nExec=/x/qx-vantle\n";
    QTest::newRow("Hidden=true") << head + "Hidden=true\n" << false;
    QTest::newRow("Hidden=1") << head + "Hidden=1\n" << false;
    QTest::newRow("blanks around") << head + "Hidden = true \n" << false;
    QTest::newRow("first in the group") << QByteArray("[Desktop Entry]\nHidden=true\nName=QX Vantle\n") << false;
    QTest::newRow("Hidden=false") << head + "Hidden=false\n" << true;
    QTest::newRow("other case is another key") << head + "hidden=true\n" << true;
    // Only the main group counts. The key follows a second group header here, so a reader that
    // ignores groups would wrongly report the entry as off.
    QTest::newRow("in another group") << head + "[Desktop Action Quit]\nHidden=true\n" << true;
    QTest::newRow("localised key is another key") << head + "Hidden[de]=true\n" << true;
    QTest::newRow("a value that only starts so") << head + "Hidden=trueish\n" << true;
}

// The desktop's own autostart settings switch an entry off by writing Hidden=true into it: the
// box reads unchecked, and the file stays as the user left it until the box is ticked.
void tst_AutoLaunch::hiddenByUser()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, present);

    QVERIFY(QDir().mkpath(AutoLaunch::autostartDirectory()));
    QFile file(AutoLaunch::entryPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    QCOMPARE(AutoLaunch::autoLaunchEntryExists(), present);
    // Asking for the state must not rewrite the file, whatever the answer was.
    QCOMPARE(readAll(AutoLaunch::entryPath()), content);

    // Ticking the box drops the user's Hidden key in every row, including those where the entry
    // already counted as present.
    QVERIFY(AutoLaunch::EnableAutoLaunch("/y/qx-vantle"));
    QVERIFY(AutoLaunch::autoLaunchEntryExists());
    QVERIFY(!readEntry(AutoLaunch::entryPath()).contains("Hidden"));
}

void tst_AutoLaunch::entryPassesValidator()
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    // Blanks, a percent sign and double quotes in one path make the validator judge the quoting
    // too, not just the keys.
    QVERIFY(AutoLaunch::EnableAutoLaunch("/opt/QX Vantle/100% \"new\"/qx-vantle"));
    QProcess run;
    // Merged, so that a message is found on whichever stream the validator prints it.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(validator, {AutoLaunch::entryPath()});
    QVERIFY(run.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(run.readAll());
    // Only errors fail the test; warnings and hints are let through as long as the exit code is 0.
    QVERIFY2(run.exitCode() == 0 && !output.contains("error:"), qPrintable(output));
}

void tst_AutoLaunch::hostilePaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("written");

    QTest::newRow("blanks") << "/home/a user/My Programs/qx-vantle" << true;
    QTest::newRow("double quotes") << R"(/x/"quoted" dir/qx-vantle)" << true;
    QTest::newRow("dollar") << "/x/$HOME/${PATH}/qx-vantle" << true;
    QTest::newRow("percent") << "/x/100%/%f %U %%/qx-vantle" << true;
    // The last character is a backslash, which would escape the closing quote of the Exec value if
    // it were written as it stands.
    QTest::newRow("backslashes") << R"(/x/a\b\\c\"\/qx-vantle\)" << true;
    QTest::newRow("backquote") << "/x/`touch /tmp/owned`/qx-vantle" << true;
    QTest::newRow("command substitution") << "/x/$(touch /tmp/owned)/qx-vantle" << true;
    QTest::newRow("shell operators") << "/x/a;b|c&&d>e<f/*?[]~#/qx-vantle" << true;
    QTest::newRow("single quotes") << "/x/it's/qx-vantle" << true;
    // Harmless on one line, because a key ends at the first '='. The newline row below is the real
    // case of a second Exec line.
    QTest::newRow("looks like a new key") << "/x/a=b/Exec=/bin/sh/qx-vantle" << true;
    QTest::newRow("unicode") << u"/x/\u00e9t\u00e9 \u65e5\u5386 \U0001F514/qx-vantle"_qs << true;
    QTest::newRow("newline") << "/x/a\nExec=/bin/sh\n/qx-vantle" << false;
    QTest::newRow("carriage return") << "/x/a\rb/qx-vantle" << false;
    QTest::newRow("tab") << "/x/a\tb/qx-vantle" << false;
    QTest::newRow("escape char") << "/x/a\x1b[2J/qx-vantle" << false;
    // Only absolute paths are accepted.
    QTest::newRow("relative") << "qx-vantle" << false;
    QTest::newRow("empty") << "" << false;
}

// No path runs anything but the program itself: either the Exec line reads back as exactly
// the path, or nothing is written.
void tst_AutoLaunch::hostilePaths()
{
    QFETCH(QString, path);
    QFETCH(bool, written);

    QCOMPARE(AutoLaunch::EnableAutoLaunch(path), written);
    // The folder is new for each row, so a refused path must leave no entry at all.
    QCOMPARE(AutoLaunch::autoLaunchEntryExists(), written);
    if (written) {
        QCOMPARE(execArguments(AutoLaunch::entryPath()), QStringList{path});
        const auto keys = readEntry(AutoLaunch::entryPath());
        QCOMPARE(keys.value("Name"), "QX Vantle");
        QVERIFY(!keys.contains("(duplicate)"));
    }
}

void tst_AutoLaunch::refusedPathKeepsEntry()
{
    QVERIFY(AutoLaunch::EnableAutoLaunch("/good/qx-vantle"));
    // The path has to be refused before the old file is touched; opening that file for writing
    // first would already have lost the good entry.
    QVERIFY(!AutoLaunch::EnableAutoLaunch("/bad\n/qx-vantle"));
    QCOMPARE(execArguments(AutoLaunch::entryPath()), QStringList{"/good/qx-vantle"});
}

void tst_AutoLaunch::failuresAreSilent_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("autostart is a file") << "file";
    QTest::newRow("entry is a folder") << "folder";
    QTest::newRow("read-only folder") << "read-only";
}

// A refused write or removal changes nothing, says nothing and only returns false.
void tst_AutoLaunch::failuresAreSilent()
{
    QFETCH(QString, obstacle);
    const QString dir = AutoLaunch::autostartDirectory();
    const QString entry = AutoLaunch::entryPath();

    if (obstacle == "file") {
        QFile blocker(dir);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    } else if (obstacle == "folder") {
        // The folder inside keeps the entry from being empty, so it can be neither replaced by a
        // file nor removed as an empty folder.
        QVERIFY(QDir().mkpath(entry + "/inside"));
    } else {
        QVERIFY(AutoLaunch::EnableAutoLaunch("/before/qx-vantle"));
        // Creating, renaming and removing files need write permission on the folder, not on the
        // file. The execute bit stays, so the entry can still be reached and read.
        QVERIFY(QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        QFile probe(dir + "/probe");
        // Some users, such as root, are not bound by the mode. If the probe can be created, the
        // refusal this row waits for would not come.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.remove();
            QSKIP("permissions are not enforced for this user");
        }
    }
    // Empty in the first two rows, where there is no readable file; only the read-only row
    // compares real content.
    const QByteArray before = readAll(entry);

    // From here to the end of the test function any warning printed through Qt's logging fails it.
    // It is set after the preparation, so only the calls under test are judged.
    QTest::failOnWarning(QRegularExpression(".*"));
    QVERIFY(!AutoLaunch::EnableAutoLaunch("/after/qx-vantle"));
    QCOMPARE(readAll(entry), before);
    if (obstacle != "file") {
        QVERIFY(!AutoLaunch::DisableAutoLaunch());
        QCOMPARE(readAll(entry), before);
    }
    // Only the read-only row had a real entry, and it has to outlast both refused calls. A folder
    // at the entry's path does not count as one.
    QCOMPARE(AutoLaunch::autoLaunchEntryExists(), obstacle == "read-only");
}

VANTLE_TEST_MAIN(tst_AutoLaunch)
#include "tst_autolaunch.moc"

#include "appinfo.h"
#include "testsupport.h"
#include "vantleinstall.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

// Where items and the help file live for each way of running the program, and how the data
// folder is made ready.
class tst_AppInfo : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void buildFolderOrUnpackedCopy();
    void installedTree_data();
    void installedTree();
    void dataHomeFollowsEnvironment();
    void dataFolderCreatedPrivate();
    void dataFolderRefused_data();
    void dataFolderRefused();
    void dataFolderCanonical();

private:
    std::unique_ptr<QTemporaryDir> m_root;
    QByteArray m_savedDataHome;
};

void tst_AppInfo::init()
{
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_root->filePath("home/.local/share")));
}

void tst_AppInfo::cleanup()
{
    // Give back permissions so the temporary folder can go.
    const auto all = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    QFile::setPermissions(m_root->filePath("locked"), all);
    QFile::setPermissions(m_root->filePath("locked/data"), all);
    m_root.reset();
    if (m_savedDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", m_savedDataHome);
}

void tst_AppInfo::buildFolderOrUnpackedCopy()
{
    // A build folder: bin/ with the help file beside the executable, and other build output
    // around it, but no installed shared files.
    const QString bin = m_root->filePath("build/bin");
    QVERIFY(QDir().mkpath(bin));
    QVERIFY(QDir().mkpath(m_root->filePath("build/icons/hicolor")));
    QVERIFY(!AppInfo::isInstalled(bin));
    QCOMPARE(AppInfo::defaultDataDirectory(bin), bin);
    QCOMPARE(AppInfo::helpFilePath(bin), bin + "/Vantle.hlp");
    QCOMPARE(AppInfo::moduleDirectory(bin), bin);

    // An unpacked copy in a folder of its own, wherever it lies.
    const QString copy = m_root->filePath("Programs/QX Vantle");
    QVERIFY(QDir().mkpath(copy));
    QCOMPARE(AppInfo::defaultDataDirectory(copy), copy);
    QCOMPARE(AppInfo::helpFilePath(copy), copy + "/Vantle.hlp");
}

void tst_AppInfo::installedTree_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("system") << "usr";
    QTest::newRow("local") << "usr/local";
    QTest::newRow("opt with blanks") << "opt/QX Vantle";
}

// Any prefix with bin/ and share/qx-vantle/ counts: a package, cmake --install --prefix, or a
// package unpacked elsewhere.
void tst_AppInfo::installedTree()
{
    QFETCH(QString, prefix);
    const QString root = m_root->filePath(prefix);
    QVERIFY(QDir().mkpath(root + "/bin"));
    QVERIFY(QDir().mkpath(root + "/share/qx-vantle"));

    QVERIFY(AppInfo::isInstalled(root + "/bin"));
    QCOMPARE(AppInfo::defaultDataDirectory(root + "/bin"), m_root->filePath("home/.local/share/qx-vantle"));
    QCOMPARE(AppInfo::helpFilePath(root + "/bin"), root + "/share/qx-vantle/Vantle.hlp");
    QCOMPARE(AppInfo::moduleDirectory(root + "/bin"), root + "/" VANTLE_MODULE_DIR);
}

void tst_AppInfo::dataHomeFollowsEnvironment()
{
    const QString root = m_root->filePath("usr");
    QVERIFY(QDir().mkpath(root + "/bin"));
    QVERIFY(QDir().mkpath(root + "/share/qx-vantle"));

    qunsetenv("XDG_DATA_HOME");
    QCOMPARE(AppInfo::defaultDataDirectory(root + "/bin"), QDir::homePath() + "/.local/share/qx-vantle");
    qputenv("XDG_DATA_HOME", "relative/share"); // not absolute: ignored, as the XDG rules say
    QCOMPARE(AppInfo::defaultDataDirectory(root + "/bin"), QDir::homePath() + "/.local/share/qx-vantle");
}

void tst_AppInfo::dataFolderCreatedPrivate()
{
    const QString folder = m_root->filePath("home/.local/share/qx-vantle");
    QString error;
    QCOMPARE(AppInfo::prepareDataDirectory(folder, &error), folder);
    QVERIFY(error.isEmpty());
    const auto privateMode = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                        | QFile::WriteOther | QFile::ExeOther;
    for (const QString &made : {folder, m_root->filePath("home/.local/share"), m_root->filePath("home")}) {
        const QFile::Permissions mode = QFileInfo(made).permissions();
        QVERIFY2((mode & privateMode) == privateMode && !(mode & others), qPrintable(made));
    }

    // An existing folder keeps its mode; a relative name is taken from the current folder.
    QVERIFY(QFile::setPermissions(folder, privateMode | QFile::ReadGroup | QFile::ExeGroup));
    QCOMPARE(AppInfo::prepareDataDirectory(folder, &error), folder);
    QVERIFY(QFileInfo(folder).permissions() & QFile::ReadGroup);
    const QString saved = QDir::currentPath();
    QDir::setCurrent(m_root->path());
    const QString relative = AppInfo::prepareDataDirectory("mine/items", &error);
    QDir::setCurrent(saved);
    QCOMPARE(relative, m_root->filePath("mine/items"));
}

void tst_AppInfo::dataFolderRefused_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::addColumn<QString>("message");
    QTest::newRow("a file in its place") << "file" << "is not a folder";
    QTest::newRow("a file on the way") << "file on the way" << "cannot be created: Not a directory";
    QTest::newRow("parent read-only") << "read-only parent" << "cannot be created: Permission denied";
    QTest::newRow("read-only folder") << "read-only" << "cannot be written";
    QTest::newRow("empty name") << "empty" << "may not be empty";
}

void tst_AppInfo::dataFolderRefused()
{
    QFETCH(QString, obstacle);
    QFETCH(QString, message);

    QString folder = m_root->filePath("data");
    if (obstacle == "file" || obstacle == "file on the way") {
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        if (obstacle == "file on the way")
            folder += "/items";
    } else if (obstacle.contains("read-only")) {
        const QString locked = m_root->filePath("locked");
        QVERIFY(QDir().mkpath(locked + "/data"));
        folder = obstacle == "read-only" ? locked + "/data" : locked + "/new";
        const QString readOnly = obstacle == "read-only" ? folder : locked;
        QVERIFY(QFile::setPermissions(readOnly, QFile::ReadOwner | QFile::ExeOwner));
        if (QFileInfo(readOnly).isWritable())
            QSKIP("permissions are not enforced for this user");
    } else {
        folder.clear();
    }

    QString error;
    QVERIFY(AppInfo::prepareDataDirectory(folder, &error).isEmpty());
    QVERIFY2(error.contains(message), qPrintable(error));
    if (!folder.isEmpty())
        QVERIFY2(error.contains(folder), qPrintable(error));
}

// The running copy is found by the folder's real path: a link to it or a path with ".." in it
// names the same folder.
void tst_AppInfo::dataFolderCanonical()
{
    const QString real = m_root->filePath("real");
    QVERIFY(QDir().mkpath(real));
    QVERIFY(QFile::link(real, m_root->filePath("link")));
    QString error;
    QCOMPARE(AppInfo::prepareDataDirectory(m_root->filePath("link"), &error), real);
    QCOMPARE(AppInfo::prepareDataDirectory(m_root->filePath("real/../real/"), &error), real);
}

VANTLE_TEST_MAIN(tst_AppInfo)
#include "tst_appinfo.moc"

/*
 * Tests the reminder settings against real files: what a missing, damaged or unreadable file
 * yields, and whether choices outlive the object that took them. Each test has its own temporary
 * folder, so no state passes between them. Whatever is to be read is put in place before the
 * settings object is built.
 */
#include "remindersettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

class tst_ReminderSettings : public QObject
{
    Q_OBJECT

private slots:
    void defaultsWithoutAFile();
    void choicesSurviveARestart();
    void unusableFile_data();
    void unusableFile();
    void unreadableFile();
};

void tst_ReminderSettings::defaultsWithoutAFile()
{
    QTemporaryDir dir;
    ReminderSettings settings(dir.filePath(QStringLiteral("settings.ini")));
    QVERIFY(settings.soundOn());
    QCOMPARE(settings.snoozeMinutes(), 10);
    QVERIFY(!settings.missedRemindersOn());
    QVERIFY(settings.problem().isEmpty());
    // Asking writes nothing.
    QVERIFY(!QFile::exists(settings.fileName()));
}

void tst_ReminderSettings::choicesSurviveARestart()
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the settings must cope with a path whose parent is
    // missing.
    const QString file = dir.filePath(QStringLiteral("sub/settings.ini"));
    {
        // The block destroys this object before a second one opens the same file, so the values
        // checked below can't come from its memory.
        ReminderSettings settings(file);
        settings.setSoundOn(false);
        settings.setSnoozeMinutes(30);
        settings.setSnoozeMinutes(7); // not a choice: ignored
        settings.setMissedRemindersOn(true);
        QVERIFY(settings.problem().isEmpty());
    }
    ReminderSettings settings(file);
    QVERIFY(!settings.soundOn());
    QCOMPARE(settings.snoozeMinutes(), 30);
    QVERIFY(settings.missedRemindersOn());
}

void tst_ReminderSettings::unusableFile_data()
{
    static const char Binary[] = "\x00\xff\xfe[[[\n=\n\x01";
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("snooze");
    QTest::newRow("snooze not a choice") << QByteArray("[Alert]\nSnoozeMinutes=7\n") << 10;
    QTest::newRow("snooze not a number") << QByteArray("[Alert]\nSnoozeMinutes=soon\nSound=x\n") << 10;
    // The bytes begin with a zero, so strlen would find nothing; sizeof counts them all, less the
    // literal's closing zero. fromRawData makes no copy, hence the static array.
    QTest::newRow("binary") << QByteArray::fromRawData(Binary, sizeof Binary - 1) << 10;
    QTest::newRow("good") << QByteArray("[Alert]\nSnoozeMinutes=60\n") << 60;
}

void tst_ReminderSettings::unusableFile()
{
    QFETCH(QByteArray, content);
    QFETCH(int, snooze);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    // Closing flushes the buffered bytes, so the settings object sees the whole content.
    out.close();
    ReminderSettings settings(file);
    QCOMPARE(settings.snoozeMinutes(), snooze);
    QVERIFY(!settings.missedRemindersOn());
}

void tst_ReminderSettings::unreadableFile()
{
    // A folder in the file's place: neither root nor anyone else can read or write it.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("settings.ini")));
    ReminderSettings settings(file);
    QCOMPARE(settings.snoozeMinutes(), 10);
    QVERIFY(!settings.problem().isEmpty());
    // A choice made now still holds for this session.
    settings.setSnoozeMinutes(15);
    QCOMPARE(settings.snoozeMinutes(), 15);
    // The attempt to save must leave the folder standing.
    QVERIFY(QFileInfo(file).isDir());
}

QTEST_GUILESS_MAIN(tst_ReminderSettings)
#include "tst_remindersettings.moc"

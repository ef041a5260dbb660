#include "syncaccount.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

class tst_SyncAccount : public QObject
{
    Q_OBJECT

private slots:
    // The account shares the settings file with the dialog's other choices: neither loses the other's.
    void savedBesideTheOtherSettings()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("qx-vantle/settings.ini"));
        QVERIFY(!SyncAccount::load(file).isSet());

        const SyncAccount account{QUrl(QStringLiteral("https://dav.example.org")), QStringLiteral("alice"),
                                  QUrl(QStringLiteral("https://dav.example.org/alice/work%20diary/")),
                                  QStringLiteral("Work diary")};
        QString error;
        QVERIFY2(account.save(file, &error), qPrintable(error));
        {
            QSettings other(file, QSettings::IniFormat);
            other.setValue(QStringLiteral("Alert/SnoozeMinutes"), 10);
        }
        const SyncAccount loaded = SyncAccount::load(file);
        QVERIFY(loaded.isSet());
        QCOMPARE(loaded.server, account.server);
        QCOMPARE(loaded.user, account.user);
        QCOMPARE(loaded.calendar, account.calendar);
        QCOMPARE(loaded.calendarName, account.calendarName);

        QVERIFY(SyncAccount::clear(file, &error));
        QVERIFY(!SyncAccount::load(file).isSet());
        QCOMPARE(QSettings(file, QSettings::IniFormat).value(QStringLiteral("Alert/SnoozeMinutes")).toInt(), 10);
    }

    // Whatever address comes, a password written in it never reaches the file.
    void noPasswordInTheFile()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("settings.ini"));
        const SyncAccount account{QUrl(QStringLiteral("https://ann:secret@dav.example.org")), QStringLiteral("ann"),
                                  QUrl(QStringLiteral("https://ann:secret@dav.example.org/ann/work/")), QStringLiteral("Work")};
        QVERIFY(account.save(file));
        QFile saved(file);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(!saved.readAll().contains("secret"));
        QCOMPARE(SyncAccount::load(file).calendar, QUrl(QStringLiteral("https://dav.example.org/ann/work/")));
    }

    void unwritableFileIsTold()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath(QStringLiteral("qx-vantle")));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        const SyncAccount account{QUrl(QStringLiteral("https://dav.example.org")), QStringLiteral("alice"),
                                  QUrl(QStringLiteral("https://dav.example.org/alice/work/")), QStringLiteral("Work")};
        QString error;
        QVERIFY(!account.save(dir.filePath(QStringLiteral("qx-vantle/settings.ini")), &error));
        QVERIFY2(error.contains(QLatin1String("settings.ini")), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(tst_SyncAccount)
#include "tst_syncaccount.moc"

#pragma once

// Shared by the item dialog tests: recorded notices, keys typed where the focus is, files.

#include "noticebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTest>

// Records the notices instead of showing them.
class RecordingNotices : public NoticeBox
{
public:
    void showNotice(QWidget *, const QString &text) override
    {
        texts << text;
        // What a focus change caused by the box itself must not turn into a second notice.
        QCoreApplication::processEvents();
    }

    QStringList texts;
};

namespace Keyboard {

// Runs what the last key posted, and what that posted in turn (the Enter rule's Tab, then the
// check deferred by the focus change it caused).
inline void settle()
{
    for (int round = 0; round < 3; ++round)
        QCoreApplication::processEvents();
}

// Keys go where the focus is, as they would from a keyboard; posted events (the Tab of the
// Enter rule, deferred checks) run after each key.
inline void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget *focus = QApplication::focusWidget();
    QVERIFY2(focus, "no widget has the focus");
    QTest::keyClick(focus, key, modifiers);
    settle();
}

inline void type(const QString &text)
{
    for (const QChar c : text) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY2(focus, "no widget has the focus");
        if (c.unicode() < 0x80)
            QTest::keyClick(focus, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, focus, Qt::Key_unknown, QString(c), Qt::NoModifier);
        settle();
    }
}

} // namespace Keyboard

inline QByteArray fileBytes(const QString &dir, const QString &name)
{
    QFile file(dir + '/' + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString &dir, const QString &name, const QByteArray &bytes)
{
    QFile file(dir + '/' + name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

inline QByteArray record(const QByteArray &time, const QByteArray &message)
{
    return '"' + time + "\",\"" + message + "\"\r\n";
}

inline QStringList pdtFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.pdt")}, QDir::Files, QDir::Name);
}

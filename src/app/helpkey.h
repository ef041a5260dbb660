#pragma once

#include <QObject>
#include <QString>

#include <functional>

// F1 opens the help at the topic of the window it is pressed in: the main window, the item
// dialogs and Settings. Watches the whole application, so that each dialog needs nothing of
// its own.
class HelpKey : public QObject
{
    Q_OBJECT

public:
    // helpFile gives the help file's path when F1 is pressed.
    explicit HelpKey(std::function<QString()> helpFile, QObject *parent = nullptr);

    // The help's topic for a window (by its object name); 0 for none.
    static int topicOf(const QString &windowName);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<QString()> m_helpFile;
};

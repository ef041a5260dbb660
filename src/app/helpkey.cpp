/*
 * Turns a plain F1 press on a widget into a help topic: the event filter finds the top-level
 * window of that widget, looks its object name up in a fixed table and has the help viewer open
 * the topic. Other events, and F1 in a window without a topic, are passed on.
 */
#include "helpkey.h"

#include "helpviewer.h"

#include <QHash>
#include <QKeyEvent>
#include <QWidget>

HelpKey::HelpKey(std::function<QString()> helpFile, QObject *parent)
    : QObject(parent)
    , m_helpFile(std::move(helpFile))
{
}

int HelpKey::topicOf(const QString &windowName)
{
    static const QHash<QString, int> topics{
        {QStringLiteral("frmDesktop"), 2},
        {QStringLiteral("frmNewItem"), 3},
        {QStringLiteral("frmItem"), 4},
        {QStringLiteral("frmSettings"), 11},
    };
    // An unlisted name gives 0, which eventFilter() takes as no topic.
    return topics.value(windowName);
}

bool HelpKey::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
        return false;
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
        return false;
    QWidget *window = static_cast<QWidget *>(watched)->window();
    const int topic = topicOf(window->objectName());
    if (topic == 0)
        return false;
    // Owned by the window: a modal dialog lets its own windows take the keyboard.
    HelpViewer::showContext(m_helpFile(), topic, window);
    return true;
}

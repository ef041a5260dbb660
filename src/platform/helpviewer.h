#pragma once

#include <QString>
#include <QWidget>

class QPushButton;
class QTextBrowser;

// The program's help window: one window, reused, that shows the help file at a topic or at its
// contents.
//
// The help file (Vantle.hlp beside the executable) is an HTML document of ours. Its contents
// stand at the top; the topic with context number N starts at the anchor "context-N". A context
// number the file does not know shows the contents. A file that cannot be read is reported in
// the window itself.
class HelpViewer : public QWidget
{
    Q_OBJECT

public:
    // Shows the topic with the context number, owned by owner (may be null). Returns the window.
    static HelpViewer *showContext(const QString &helpFile, int contextId, QWidget *owner);

    // Shows the contents at the top of the file, owned by owner (may be null).
    static HelpViewer *showContents(const QString &helpFile, QWidget *owner);

    // The open window, or null.
    static HelpViewer *instance();

    static QString contextAnchor(int contextId);

    QTextBrowser *browser() const { return m_browser; }
    bool showsMessage() const { return m_showsMessage; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    explicit HelpViewer(QWidget *owner);
    static HelpViewer *viewerFor(QWidget *owner);

    void open(const QString &helpFile, const QString &anchor);
    void showMissing(const QString &helpFile);
    void present();

    QTextBrowser *m_browser = nullptr;
    QPushButton *m_cmdContents = nullptr;
    QPushButton *m_cmdBack = nullptr;
    bool m_showsMessage = false;
};

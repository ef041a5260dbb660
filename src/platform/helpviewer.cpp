/*
 * Shows the help file in a single window that is reused while it is open. The static calls get it
 * from viewerFor, and open then loads the file or has showMissing put a message in its place; both
 * ways end in present, which brings the window forward. m_showsMessage tells the two states apart:
 * while set, Contents does nothing and the next open loads the file afresh.
 */
#include "helpviewer.h"

#include "appinfo.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// Turns null by itself when the window is deleted, on closing or along with its owner, and the
// next call then makes a new one.
QPointer<HelpViewer> openViewer;

QUrl withoutFragment(QUrl url)
{
    url.setFragment(QString());
    return url;
}

} // namespace

HelpViewer *HelpViewer::showContext(const QString &helpFile, int contextId, QWidget *owner)
{
    HelpViewer *viewer = viewerFor(owner);
    viewer->open(helpFile, contextAnchor(contextId));
    return viewer;
}

HelpViewer *HelpViewer::showContents(const QString &helpFile, QWidget *owner)
{
    HelpViewer *viewer = viewerFor(owner);
    viewer->open(helpFile, QString());
    return viewer;
}

HelpViewer *HelpViewer::instance()
{
    return openViewer;
}

QString HelpViewer::contextAnchor(int contextId)
{
    return QStringLiteral("context-%1").arg(contextId);
}

HelpViewer *HelpViewer::viewerFor(QWidget *owner)
{
    if (!openViewer) {
        openViewer = new HelpViewer(owner);
    } else if (openViewer->parentWidget() != owner) {
        // The flags must be passed again, or the viewer would become a plain child inside the new
        // owner. Changing the parent also hides it; present shows it again.
        openViewer->setParent(owner, openViewer->windowFlags());
    }
    return openViewer;
}

HelpViewer::HelpViewer(QWidget *owner)
    : QWidget(owner, Qt::Window)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("HelpViewer"));
    setWindowTitle(AppInfo::AppTitle + QLatin1String(" Help"));

    m_cmdContents = new QPushButton(tr("&Contents"), this);
    m_cmdContents->setObjectName(QStringLiteral("cmdContents"));
    m_cmdBack = new QPushButton(tr("&Back"), this);
    m_cmdBack->setObjectName(QStringLiteral("cmdBack"));
    m_cmdBack->setEnabled(false);

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("txtTopic"));
    m_browser->setOpenExternalLinks(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_cmdContents);
    buttons->addWidget(m_cmdBack);
    buttons->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);

    connect(m_cmdContents, &QPushButton::clicked, this, [this] {
        // A message has no source to return to. Otherwise the address without its anchor leads to
        // the top of the same file.
        if (!m_showsMessage)
            m_browser->setSource(withoutFragment(m_browser->source()), QTextDocument::HtmlResource);
    });
    connect(m_cmdBack, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_cmdBack, &QPushButton::setEnabled);

    resize(560, 480);
}

void HelpViewer::open(const QString &helpFile, const QString &anchor)
{
    const QFileInfo info(helpFile);
    QFile probe(helpFile);
    // isFile rules out a folder; only opening the file shows that it can be read.
    if (!info.isFile() || !probe.open(QIODevice::ReadOnly)) {
        showMissing(helpFile);
        present();
        return;
    }
    probe.close();

    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    // Compared without the anchor, so going from context-3 to context-7 in one file keeps the
    // history and Back still works.
    if (m_showsMessage || withoutFragment(m_browser->source()) != url) {
        // A file opened afresh: read it again and start a new history.
        m_browser->setSource(QUrl());
        // The source was emptied first because setting the address already shown would not read
        // the file again.
        m_browser->clearHistory();
    }
    m_showsMessage = false;
    m_cmdContents->setEnabled(true);
    // Added only now, since the comparison above needs the bare address.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    m_browser->setSource(url, QTextDocument::HtmlResource);
    present();
}

void HelpViewer::showMissing(const QString &helpFile)
{
    // Drops the old file's address and history, so that Back cannot lead from the message to
    // earlier topics.
    m_browser->setSource(QUrl());
    m_browser->clearHistory();
    m_showsMessage = true;
    m_cmdContents->setEnabled(false);
    m_browser->setHtml(
        QLatin1String("<h3>") + tr("Help is not available") + QLatin1String("</h3><p>")
        + tr("The help file could not be opened:") + QLatin1String("</p><p><b>")
        + helpFile.toHtmlEscaped() + QLatin1String("</b></p><p>")
        + tr("It comes with the program: installing or building the program again puts it back.")
        + QLatin1String("</p>"));
}

void HelpViewer::present()
{
    show();
    // Clears the minimised bit alone, so a window that was maximised before comes back maximised.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void HelpViewer::keyPressEvent(QKeyEvent *event)
{
    // Escape with a modifier is left to the base class. Closing also deletes the window, through
    // WA_DeleteOnClose.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

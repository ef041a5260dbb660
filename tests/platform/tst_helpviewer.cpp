/*
 * Drives the help window over the real help file: topics opened by number, the contents, links and
 * Back, a missing file, and closing. The viewer is a single window reached through
 * HelpViewer::instance() and is a child of its owner widget. So init() makes a fresh owner for
 * each test, and cleanup() destroys it and checks that no viewer is left for the next one.
 * Positions are read from the document layout through anchorBlock().
 */
#include "helpviewer.h"
#include "testsupport.h"

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextBrowser>

namespace {

// Three levels up from the test data folder, so moving either folder breaks the tests that load
// the help.
QString helpFile()
{
    return TestSupport::testDataPath(QStringLiteral("../../../resources/help/Vantle.hlp"));
}

// The text of the block that holds the anchor and where it stands in viewport pixels; a block
// that is not wholly inside the viewport stands at -1.
std::pair<QString, int> anchorBlock(QTextBrowser *browser, const QString &anchor)
{
    // Anchor names belong to the character format of a fragment, not to the block, so each block's
    // fragments are searched. The first match wins.
    QTextDocument *document = browser->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (!it.fragment().charFormat().anchorNames().contains(anchor))
                continue;
            const QRectF rect = document->documentLayout()->blockBoundingRect(block);
            // The layout counts from the top of the document and the scroll bar holds how much of
            // it is above the viewport: a block at 1200 with the bar at 1200 stands at 0, and with
            // the bar at 1300 it would be at -100, which is returned as -1.
            const int top = int(rect.top()) - browser->verticalScrollBar()->value();
            const bool inside = top >= 0 && top + rect.height() <= browser->viewport()->height();
            return {block.text(), inside ? top : -1};
        }
    }
    // An anchor that is not found also gives -1; only the empty text tells it from a block out of
    // view.
    return {QString(), -1};
}

void saveShot(QWidget *widget, const QString &name)
{
    // Pictures are saved only when this variable names a folder, which is made if needed;
    // otherwise the tests leave none.
    const QString dir = qEnvironmentVariable("VANTLE_SHOTS");
    if (!dir.isEmpty() && QDir().mkpath(dir))
        widget->grab().save(dir + "/" + name + ".png");
}

} // namespace

class tst_HelpViewer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void opensTopic_data();
    void opensTopic();
    void contentsAndReuse();
    void unknownContextShowsContents();
    void everyLinkHasItsTopic();
    void missingFileReported();
    void escapeCloses();

private:
    std::unique_ptr<QWidget> m_owner;
};

void tst_HelpViewer::init()
{
    m_owner = std::make_unique<QWidget>();
    m_owner->show();
}

void tst_HelpViewer::cleanup()
{
    m_owner.reset(); // takes the viewer with it
    QVERIFY(!HelpViewer::instance());
}

// Each heading must equal the whole text of the block that holds the anchor, so rewording a
// heading in the help file means changing it here too.
void tst_HelpViewer::opensTopic_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("heading");

    QTest::newRow("1") << 1 << "Getting started";
    QTest::newRow("2, the Help button") << 2 << "The main window";
    QTest::newRow("3") << 3 << "Adding an item";
    QTest::newRow("4") << 4 << "Editing and deleting items";
    QTest::newRow("5") << 5 << "The kinds of item";
    QTest::newRow("6") << 6 << "Alerts and Snooze";
    QTest::newRow("7") << 7 << "Purging old items";
    QTest::newRow("8") << 8 << "Launch at log-on";
    QTest::newRow("9") << 9 << "The calendar: keys and mouse";
    QTest::newRow("10") << 10 << "Where your items are kept";
    QTest::newRow("11, F1 in Settings") << 11 << "Settings";
    QTest::newRow("12") << 12 << "Sync with a calendar server";
    QTest::newRow("13") << 13 << "Export and import (iCalendar)";
    QTest::newRow("14") << 14 << "The command line";
}

void tst_HelpViewer::opensTopic()
{
    QFETCH(int, context);
    QFETCH(QString, heading);

    HelpViewer *viewer = HelpViewer::showContext(helpFile(), context, m_owner.get());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QCOMPARE(viewer->parentWidget(), m_owner.get());
    QTextBrowser *browser = viewer->browser();
    QCOMPARE(browser->source().toLocalFile(), helpFile());
    // The address carries the topic as its fragment, so the file part above is the same for all
    // topics.
    QCOMPARE(browser->source().fragment(), "context-" + QString::number(context));

    const auto [text, top] = anchorBlock(browser, HelpViewer::contextAnchor(context));
    QCOMPARE(text, heading);
    QVERIFY(top >= 0);
    if (context < 10) // the last topic is too short to reach the top
        QCOMPARE(top, 0);
    QCOMPARE(anchorBlock(browser, "contents").second, -1); // scrolled away
    if (context == 2)
        saveShot(viewer, "helpviewer-context-2");
}

void tst_HelpViewer::contentsAndReuse()
{
    HelpViewer *viewer = HelpViewer::showContext(helpFile(), 9, m_owner.get());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // Topic 9 must have scrolled the page, or the return to the top checked below would prove
    // nothing.
    QVERIFY(viewer->browser()->verticalScrollBar()->value() > 0);

    QCOMPARE(HelpViewer::showContents(helpFile(), m_owner.get()), viewer); // one window
    QTextBrowser *browser = viewer->browser();
    QCOMPARE(browser->source().toLocalFile(), helpFile());
    QVERIFY(browser->source().fragment().isEmpty());
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    // With the bar at 0 the first heading stands one document margin below the viewport's top, not
    // at 0.
    QCOMPARE(anchorBlock(browser, "contents"),
             std::make_pair(QString("QX Vantle 2.0 Help"), int(browser->document()->documentMargin())));
    saveShot(viewer, "helpviewer-contents");

    // A link from the contents, then Back and the Contents button.
    browser->setSource(QUrl("#context-7"));
    QCOMPARE(anchorBlock(browser, "context-7").second, 0);
    auto *back = viewer->findChild<QPushButton *>("cmdBack");
    QVERIFY(back && back->isEnabled());
    back->click();
    QCOMPARE(browser->verticalScrollBar()->value(), 0);
    // Moves away from the top again, so that the Contents button has something to do.
    HelpViewer::showContext(helpFile(), 2, m_owner.get());
    viewer->findChild<QPushButton *>("cmdContents")->click();
    QCOMPARE(browser->verticalScrollBar()->value(), 0);

    // Another owner takes the same window over.
    QWidget other;
    QCOMPARE(HelpViewer::showContents(helpFile(), &other), viewer);
    QCOMPARE(viewer->parentWidget(), &other);
    QVERIFY(viewer->isVisible());
    // The viewer goes back to the first owner before the local one leaves scope, as a QWidget
    // deletes its children. The flags are passed on because setParent() without them clears the
    // window flags and would turn the viewer into an embedded child.
    viewer->setParent(m_owner.get(), viewer->windowFlags());
}

void tst_HelpViewer::unknownContextShowsContents()
{
    // No topic has the number 99. That is no error to report: the page opens at its top without a
    // message.
    HelpViewer *viewer = HelpViewer::showContext(helpFile(), 99, m_owner.get());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(!viewer->showsMessage());
    QCOMPARE(viewer->browser()->verticalScrollBar()->value(), 0);
}

// The help file itself: each link of ours leads to an anchor that exists.
void tst_HelpViewer::everyLinkHasItsTopic()
{
    HelpViewer *viewer = HelpViewer::showContents(helpFile(), m_owner.get());
    QTextDocument *document = viewer->browser()->document();
    // Names and links are gathered from the whole document before any comparison, as a link may
    // point to an anchor further down.
    QSet<QString> names;
    QStringList links;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            for (const QString &name : format.anchorNames())
                names.insert(name);
            if (!format.anchorHref().isEmpty())
                links += format.anchorHref();
        }
    }
    QVERIFY(names.contains("contents"));
    // Guards the loop below, which would pass without checking anything if no links were found.
    QVERIFY(links.size() >= 10);
    for (const QString &link : std::as_const(links)) {
        // Only links within the page are allowed, so a web address or another file fails here. The
        // name is what follows the mark: "#context-7" needs the anchor "context-7".
        QVERIFY2(link.startsWith('#'), qPrintable(link));
        QVERIFY2(names.contains(link.mid(1)), qPrintable(link));
    }
    for (int context = 1; context <= 10; ++context)
        QVERIFY(names.contains(HelpViewer::contextAnchor(context)));
}

void tst_HelpViewer::missingFileReported()
{
    QTemporaryDir dir;
    const QString missing = dir.path() + "/<b>Vantle</b>.hlp"; // also shows the name as text

    HelpViewer *viewer = HelpViewer::showContext(missing, 2, m_owner.get());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    QVERIFY(viewer->showsMessage());
    const QString text = viewer->browser()->toPlainText();
    QVERIFY2(text.contains("The help file could not be opened"), qPrintable(text));
    // Were the name put into the page as HTML, its tags would be missing from the plain text and
    // the full path would not be found.
    QVERIFY2(text.contains(missing), qPrintable(text));
    saveShot(viewer, "helpviewer-missing");

    // A folder by the name is no file either.
    QVERIFY(QDir(dir.path()).mkdir("Vantle.hlp"));
    HelpViewer::showContents(dir.path() + "/Vantle.hlp", m_owner.get());
    QVERIFY(viewer->showsMessage());

    // Once the file is there, the same window shows it.
    QCOMPARE(HelpViewer::showContext(helpFile(), 2, m_owner.get()), viewer);
    QVERIFY(!viewer->showsMessage());
    QCOMPARE(anchorBlock(viewer->browser(), "context-2"), std::make_pair(QString("The main window"), 0));
}

void tst_HelpViewer::escapeCloses()
{
    HelpViewer *viewer = HelpViewer::showContents(helpFile(), m_owner.get());
    QVERIFY(QTest::qWaitForWindowExposed(viewer));
    // The key goes to the text view inside the viewer, so Escape has to work from there too.
    QTest::keyClick(viewer->browser(), Qt::Key_Escape);
    // Hiding is immediate, but the object goes only once events run, hence the retry on the next
    // check.
    QVERIFY(!viewer->isVisible());
    QTRY_VERIFY(!HelpViewer::instance()); // closed windows go; the next call opens a new one
}

VANTLE_TEST_MAIN(tst_HelpViewer)
#include "tst_helpviewer.moc"

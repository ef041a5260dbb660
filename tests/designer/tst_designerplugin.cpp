/*
 * Loads the built Designer plugin from disk and drives it through Qt Designer's public interfaces,
 * without linking to the calendar class. The first slot loads the library into a shared loader,
 * and the later slots fetch the plugin object from it to check its description, a new widget, its
 * task menu and its property sheet. Without VANTLE_DESIGNER_PLUGIN the first slot skips the whole
 * run, and the other test bodies compile to nothing or just fill a data table.
 */
#include "testsupport.h"

#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileInfo>
#include <QPluginLoader>
#include <QTimer>

#ifdef VANTLE_DESIGNER_PLUGIN
#include <QDomDocument>
#include <QRegularExpression>
#include <QtDesigner/QDesignerComponents>
#include <QtDesigner/QDesignerPropertySheetExtension>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QDesignerTaskMenuExtension>
#include <QtDesigner/QExtensionManager>
#include <QtUiPlugin/QDesignerCustomWidgetInterface>

namespace {

// Designer's core with just the extension manager that the plugin registers its menu with.
struct FormEditor : QDesignerFormEditorInterface
{
    // The manager is a child of this object, so it and the extensions looked up through it must
    // not be used after the FormEditor is gone.
    FormEditor() { setExtensionManager(new QExtensionManager(this)); }
};

} // namespace
#endif

class tst_DesignerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void describesTheCalendar();
    void newCalendarTakesItsFirstProperties();
    void propertiesTaskOpensThePagesForThatCalendar();
    void propertySheetRefusesOutOfRangeValues_data();
    void propertySheetRefusesOutOfRangeValues();

private:
#ifdef VANTLE_DESIGNER_PLUGIN
    // instance() hands back the same root object on each call, so state set by initialize()
    // carries over between tests. The cast gives null if the object does not implement the
    // interface.
    QDesignerCustomWidgetInterface *plugin() { return qobject_cast<QDesignerCustomWidgetInterface *>(m_loader.instance()); }
    QPluginLoader m_loader;
#endif
};

void tst_DesignerPlugin::initTestCase()
{
#ifndef VANTLE_DESIGNER_PLUGIN
    // A skip in initTestCase() makes Qt Test skip the remaining test functions too.
    QSKIP("The Designer plugin is not built here (no Qt Designer development files).");
#else
    // The macro has to expand to a string literal holding the library's path. Testing for the file
    // first makes a missing build show that path rather than a loader error.
    QVERIFY2(QFileInfo::exists(QStringLiteral(VANTLE_DESIGNER_PLUGIN)), VANTLE_DESIGNER_PLUGIN);
    m_loader.setFileName(QStringLiteral(VANTLE_DESIGNER_PLUGIN));
    QVERIFY2(m_loader.load(), qPrintable(m_loader.errorString()));
    QCOMPARE(m_loader.metaData().value(QStringLiteral("IID")).toString(),
             QStringLiteral("org.qt-project.Qt.QDesignerCustomWidgetInterface"));
    QVERIFY(plugin());
#endif
}

void tst_DesignerPlugin::describesTheCalendar()
{
#ifdef VANTLE_DESIGNER_PLUGIN
    QDesignerCustomWidgetInterface *calendar = plugin();
    QCOMPARE(calendar->name(), QStringLiteral("Calendar"));
    QCOMPARE(calendar->group(), QStringLiteral("QX Vantle"));
    QCOMPARE(calendar->includeFile(), QStringLiteral("calendar.h"));
    QVERIFY(!calendar->isContainer());
    QVERIFY(!calendar->icon().isNull());

    // What a drop from the widget box puts on the form.
    QDomDocument dom;
    QVERIFY(dom.setContent(calendar->domXml()));
    // The widget element must sit directly under the document's root. If it were the root itself,
    // this lookup would give a null element and the class comparison would fail on an empty
    // string.
    const QDomElement widget = dom.documentElement().firstChildElement(QStringLiteral("widget"));
    QCOMPARE(widget.attribute(QStringLiteral("class")), QStringLiteral("Calendar"));
#endif
}

// The plugin carries its own copy of the calendar: it is seen here through its class name and
// its properties, as Designer sees it.
void tst_DesignerPlugin::newCalendarTakesItsFirstProperties()
{
#ifdef VANTLE_DESIGNER_PLUGIN
    QWidget form;
    QWidget *calendar = plugin()->createWidget(&form);
    QVERIFY(calendar);
    QCOMPARE(calendar->metaObject()->className(), "Calendar");
    // As a child of the form on the stack, the calendar is deleted with it and needs no cleanup
    // here.
    QCOMPARE(calendar->parentWidget(), &form);
    QCOMPARE(calendar->property("Value").toDate(), QDate::currentDate());
    QVERIFY(calendar->property("DayNameFont").value<QFont>().bold());
    QCOMPARE(calendar->property("DayNameFormat").toInt(), 1);
#endif
}

// Outside a form window the frame's changes go straight to the calendar.
void tst_DesignerPlugin::propertiesTaskOpensThePagesForThatCalendar()
{
#ifdef VANTLE_DESIGNER_PLUGIN
    FormEditor core;
    plugin()->initialize(&core);
    QVERIFY(plugin()->isInitialized());

    QWidget form;
    QWidget *calendar = plugin()->createWidget(&form);
    calendar->setObjectName(QStringLiteral("calendar1"));
    auto *menu = qt_extension<QDesignerTaskMenuExtension *>(core.extensionManager(), calendar);
    QVERIFY(menu);
    QCOMPARE(menu->taskActions().size(), 1);
    QAction *properties = menu->taskActions().first();
    QCOMPARE(properties->text(), QStringLiteral("Properties..."));
    QCOMPARE(menu->preferredEditAction(), properties);
    // No task menu for other widgets.
    QWidget plain(&form);
    QVERIFY(!qt_extension<QDesignerTaskMenuExtension *>(core.extensionManager(), &plain));

    QString title;
    // Queued before trigger() because the dialog is modal: the timer fires in the dialog's own
    // event loop, while trigger() has yet to return. That also keeps the reference to title valid.
    // If no dialog is active, title stays empty and the comparison below fails.
    QTimer::singleShot(0, [&title] {
        auto *frame = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!frame)
            return;
        title = frame->windowTitle();
        frame->findChild<QComboBox *>(QStringLiteral("cbxStartOfWeek"))->setCurrentIndex(2);
        QTest::mouseClick(frame->findChild<QWidget *>(QStringLiteral("cmdOK")), Qt::LeftButton);
    });
    properties->trigger();

    QCOMPARE(title, QStringLiteral("calendar1 Properties"));
    QCOMPARE(calendar->property("StartOfWeek").toInt(), 2);
#endif
}

void tst_DesignerPlugin::propertySheetRefusesOutOfRangeValues_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("StartOfWeek 8") << "StartOfWeek" << QVariant(8);
    // Day 31 is out of range only because the test first sets the date to 5 April 2001, and April
    // has 30 days.
    QTest::newRow("Day 31 in April") << "Day" << QVariant(31);
    QTest::newRow("Year 10000") << "Year" << QVariant(10000);
}

// Designer's own property sheet, as its property editor writes through it: a value the calendar
// refuses gives a warning, leaves the calendar as it was, and Designer goes on.
void tst_DesignerPlugin::propertySheetRefusesOutOfRangeValues()
{
#ifdef VANTLE_DESIGNER_PLUGIN
    QFETCH(QString, property);
    QFETCH(QVariant, value);

    // Built once and shared by the data rows, with qApp as its parent so that it outlives each
    // row's form and calendar.
    static QDesignerFormEditorInterface *core = [] {
        QDesignerComponents::initializeResources();
        return QDesignerComponents::createFormEditor(qApp);
    }();
    plugin()->initialize(core);
    QWidget form;
    QWidget *calendar = plugin()->createWidget(&form);
    auto *sheet = qt_extension<QDesignerPropertySheetExtension *>(core->extensionManager(), calendar);
    QVERIFY(sheet);
    const int index = sheet->indexOf(property);
    QVERIFY(index >= 0);
    QVERIFY(sheet->isVisible(index));
    // Fixes the starting date before the old value is read, so the Day row has 5 to keep and the
    // Year row 2001.
    sheet->setProperty(sheet->indexOf(QStringLiteral("Value")), QDate(2001, 4, 5));
    const QVariant old = sheet->property(index);

    // Must come before the write. It also makes the warning compulsory, since Qt Test fails a test
    // whose expected message never arrives. For the Day row the text has to start with "Calendar:
    // Day was not set: ".
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral("^Calendar: %1 was not set: ").arg(property)));
    sheet->setProperty(index, value);
    QCOMPARE(sheet->property(index), old);
    // Checks the widget itself as well as the sheet, so a refused day or year cannot have shifted
    // the date, for example into May.
    QCOMPARE(calendar->property("Value").toDate(), QDate(2001, 4, 5));
#endif
}

VANTLE_TEST_MAIN(tst_DesignerPlugin)
#include "tst_designerplugin.moc"

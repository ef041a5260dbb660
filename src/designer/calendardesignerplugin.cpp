/*
 * Describes the Calendar widget to Qt Designer and creates the instances placed on forms. Designer
 * reads the descriptive methods to fill its widget box, and calls initialize to let the plugin add
 * its context menu. The class name is given both in name() and in domXml(), and the two must stay
 * the same.
 */
#include "calendardesignerplugin.h"

#include "calendar.h"
#include "calendartaskmenu.h"

#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QtDesigner/QDesignerFormEditorInterface>
#include <QtDesigner/QExtensionManager>

namespace {

// A leaf of a wall calendar: a red band over a grid of days.
QIcon calendarIcon()
{
    QPixmap picture(22, 22);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    // With a pen one pixel wide the outline reaches one pixel past the given size: x from 1 to 20
    // and y from 2 to 20. The band that follows fills x 2 to 19 and so stays inside it.
    painter.drawRect(1, 2, 19, 18);
    painter.fillRect(2, 3, 18, 4, QColor(200, 40, 40));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col)
            painter.fillRect(4 + col * 4, 9 + row * 4, 2, 2, Qt::darkGray);
    }
    return QIcon(picture);
}

} // namespace

CalendarDesignerPlugin::CalendarDesignerPlugin(QObject *parent)
    : QObject(parent)
{
}

QString CalendarDesignerPlugin::name() const
{
    return QStringLiteral("Calendar");
}

QString CalendarDesignerPlugin::group() const
{
    return QStringLiteral("QX Vantle");
}

QString CalendarDesignerPlugin::toolTip() const
{
    return tr("Month calendar with one selected date");
}

QString CalendarDesignerPlugin::whatsThis() const
{
    return tr("A month calendar. Right-click it and choose Properties... for its property pages.");
}

// Designer writes this name into the form file, and the code generated from the form includes it.
QString CalendarDesignerPlugin::includeFile() const
{
    return QStringLiteral("calendar.h");
}

QIcon CalendarDesignerPlugin::icon() const
{
    return calendarIcon();
}

bool CalendarDesignerPlugin::isContainer() const
{
    return false;
}

// A calendar placed on a form is a new instance; it takes its first properties when created.
QWidget *CalendarDesignerPlugin::createWidget(QWidget *parent)
{
    return new Calendar(parent);
}

bool CalendarDesignerPlugin::isInitialized() const
{
    return m_initialized;
}

void CalendarDesignerPlugin::initialize(QDesignerFormEditorInterface *core)
{
    // A second call would register a second factory for the same menu.
    if (m_initialized)
        return;
    m_initialized = true;
    // The calendar's pages ask for the forms' font, which the program maps the same way.
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    // The factory is a child of the manager, which deletes it. Without a core there is no menu,
    // but the widget can still be created.
    if (QExtensionManager *manager = core ? core->extensionManager() : nullptr)
        manager->registerExtensions(new CalendarTaskMenuFactory(manager), Q_TYPEID(QDesignerTaskMenuExtension));
}

QString CalendarDesignerPlugin::domXml() const
{
    // The geometry is the size a calendar has when it is dropped on a form.
    return QStringLiteral(R"(<ui language="c++" displayname="Calendar">
 <widget class="Calendar" name="calendar">
  <property name="geometry">
   <rect>
    <x>0</x>
    <y>0</y>
    <width>232</width>
    <height>183</height>
   </rect>
  </property>
 </widget>
</ui>
)");
}

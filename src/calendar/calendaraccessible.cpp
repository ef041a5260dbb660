/*
 * Presents the calendar to assistive technology as a table and sends the events that belong to it.
 * The factory wraps the control and its hidden focus box. Child indexes run over the navigation
 * widgets that are not hidden, then the seven column headers, then the days row by row. Cells are
 * built on first request, registered with QAccessible and remembered by id in m_cells until the
 * destructor deletes them. The announce methods of Calendar look up this table and send their
 * events through its cells.
 */
#include "calendaraccessible.h"

#include "calendar.h"
#include "calendarcellaccessible.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QLocale>
#include <QTimer>
#include <QToolButton>

namespace {

// The hidden focus box only carries the day grid's keys; assistive technology is told of the
// selected day's cell instead, so the box shows as nothing that could hold the focus.
class FocusSinkAccessible : public QAccessibleWidget
{
public:
    explicit FocusSinkAccessible(QWidget *box)
        : QAccessibleWidget(box, QAccessible::NoRole)
    {
    }

    QAccessible::State state() const override
    {
        // Starts from an empty state instead of the base class's, so the box's own focusable and
        // focused flags are not passed on.
        QAccessible::State state;
        state.invisible = true;
        state.offscreen = true;
        return state;
    }
    QString text(QAccessible::Text) const override { return {}; }
};

Calendar *calendarOfFocusBox(QObject *object)
{
    // The box is known by its object name and by having a Calendar as its direct parent; another
    // line edit of that name gives null.
    if (!object || object->objectName() != QLatin1String("ctlFocus"))
        return nullptr;
    return qobject_cast<Calendar *>(object->parent());
}

} // namespace

CalendarAccessible::CalendarAccessible(Calendar *calendar)
    : QAccessibleWidget(calendar, QAccessible::Table)
{
}

CalendarAccessible::~CalendarAccessible()
{
    // An id of 0 marks a cell nobody asked for. The others were registered in cell(), and deleting
    // them through QAccessible also removes them from its registry.
    for (QAccessible::Id id : m_cells) {
        if (id)
            QAccessible::deleteAccessibleInterface(id);
    }
}

QAccessibleInterface *CalendarAccessible::factory(const QString &key, QObject *object)
{
    if (key == QLatin1String("Calendar")) {
        if (auto *calendar = qobject_cast<Calendar *>(object))
            return new CalendarAccessible(calendar);
    } else if (key == QLatin1String("QLineEdit") && calendarOfFocusBox(object)) {
        // calendarOfFocusBox does not check for a widget; the QLineEdit key is what the
        // static_cast relies on.
        return new FocusSinkAccessible(static_cast<QWidget *>(object));
    }
    // Null leaves the object to Qt's other factories, so ordinary line edits keep their usual
    // interface.
    return nullptr;
}

Calendar *CalendarAccessible::calendar() const
{
    return static_cast<Calendar *>(widget());
}

QList<QWidget *> CalendarAccessible::navigation() const
{
    QList<QWidget *> shown;
    const Calendar *c = calendar();
    for (QWidget *child : {static_cast<QWidget *>(c->btnPrev), static_cast<QWidget *>(c->cbxMonth),
                           static_cast<QWidget *>(c->txtYear), static_cast<QWidget *>(c->btnNext)}) {
        // isHidden rather than isVisible: a widget stays in the list while merely its window is
        // not shown. Each widget dropped here moves the child index of every cell down by one.
        if (!child->isHidden())
            shown.append(child);
    }
    return shown;
}

void *CalendarAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface)
        return static_cast<QAccessibleTableInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QString CalendarAccessible::text(QAccessible::Text type) const
{
    // A name set on the widget by the application takes precedence over the translated default.
    if (type == QAccessible::Name && widget()->accessibleName().isEmpty())
        return QCoreApplication::translate("Calendar", "Calendar");
    return QAccessibleWidget::text(type);
}

int CalendarAccessible::childCount() const
{
    // All 49 places count (7 headers and 42 days), whether or not their cells exist yet.
    return navigation().size() + int(m_cells.size());
}

QAccessibleInterface *CalendarAccessible::child(int index) const
{
    const QList<QWidget *> widgets = navigation();
    if (index < 0)
        return nullptr;
    if (index < widgets.size())
        return QAccessible::queryAccessibleInterface(widgets.at(index));
    // From here the index counts cells, headers first. With four widgets, child 14 becomes 10: row
    // 10 / 7 - 1 = 0, column 10 % 7 = 3.
    index -= widgets.size();
    if (index >= int(m_cells.size()))
        return nullptr;
    return cell(index / Columns - 1, index % Columns);
}

int CalendarAccessible::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    const QList<QWidget *> widgets = navigation();
    // Cells have no QObject, so they must be recognised by type before the widget lookup below. A
    // cell of another calendar is not a child here.
    if (auto *cellChild = dynamic_cast<const CalendarCellAccessible *>(child)) {
        if (cellChild->parent() != this)
            return -1;
        // The reverse of child(): with four widgets, row 0, column 3 gives 4 + 7 + 3 = 14. Both
        // must keep the same order.
        return widgets.size() + (cellChild->rowIndex() + 1) * Columns + cellChild->columnIndex();
    }
    return widgets.indexOf(qobject_cast<QWidget *>(child->object()));
}

QAccessibleInterface *CalendarAccessible::childAt(int x, int y) const
{
    // Takes screen coordinates, as rect() does. The search creates the cells it passes on its way.
    for (int i = 0; i < childCount(); ++i) {
        QAccessibleInterface *candidate = child(i);
        if (candidate && candidate->rect().contains(x, y))
            return candidate;
    }
    return nullptr;
}

QAccessibleInterface *CalendarAccessible::focusChild() const
{
    // While the grid has the keys the answer is the day's cell, or null when the selected date is
    // outside the grid.
    if (calendar()->m_gridFocus)
        return selectedCell();
    QWidget *focus = widget()->focusWidget();
    // The focus box is left out because its interface shows as nothing; isAncestorOf also leaves
    // out the calendar itself.
    if (focus && focus != calendar()->ctlFocus && widget()->isAncestorOf(focus))
        return QAccessible::queryAccessibleInterface(focus);
    return nullptr;
}

QAccessibleInterface *CalendarAccessible::cell(int row, int column) const
{
    if (row < -1 || row >= Rows || column < 0 || column >= Columns)
        return nullptr;
    // Row -1 uses slots 0 to 6, the first day slot 7 and the last, row 5 column 6, slot 48. The
    // reference lets the new id be stored in the array.
    QAccessible::Id &id = m_cells[(row + 1) * Columns + column];
    if (!id)
        id = QAccessible::registerAccessibleInterface(new CalendarCellAccessible(calendar(), row, column));
    return QAccessible::accessibleInterface(id);
}

QAccessibleInterface *CalendarAccessible::selectedCell() const
{
    const Calendar *c = calendar();
    // Counts days from the top left cell, relying on the grid running on day by day. A value 17
    // days after it lies in row 2, column 3; offsets outside 0 to 41 are not on show.
    const qint64 offset = c->m_layout.CellDate(0, 0).daysTo(c->Value());
    if (offset < 0 || offset >= Rows * Columns)
        return nullptr;
    return cell(int(offset / Columns), int(offset % Columns));
}

QAccessibleInterface *CalendarAccessible::caption() const
{
    return nullptr;
}

QAccessibleInterface *CalendarAccessible::summary() const
{
    return nullptr;
}

QAccessibleInterface *CalendarAccessible::cellAt(int row, int column) const
{
    // Row -1 is valid for cell() but not for callers of the table interface, who reach the headers
    // through columnDescription or a cell's columnHeaderCells.
    return row < 0 ? nullptr : cell(row, column);
}

int CalendarAccessible::columnCount() const
{
    return Columns;
}

int CalendarAccessible::rowCount() const
{
    return Rows;
}

QString CalendarAccessible::columnDescription(int column) const
{
    QAccessibleInterface *header = cell(-1, column);
    return header ? header->text(QAccessible::Name) : QString();
}

QString CalendarAccessible::rowDescription(int) const
{
    return {};
}

int CalendarAccessible::selectedCellCount() const
{
    return selectedCell() ? 1 : 0;
}

QList<QAccessibleInterface *> CalendarAccessible::selectedCells() const
{
    if (QAccessibleInterface *selected = selectedCell())
        return {selected};
    return {};
}

int CalendarAccessible::selectedColumnCount() const
{
    // The selection is a single day, so no column or row is ever selected as a whole.
    return 0;
}

int CalendarAccessible::selectedRowCount() const
{
    return 0;
}

QList<int> CalendarAccessible::selectedColumns() const
{
    return {};
}

QList<int> CalendarAccessible::selectedRows() const
{
    return {};
}

bool CalendarAccessible::isColumnSelected(int) const
{
    return false;
}

bool CalendarAccessible::isRowSelected(int) const
{
    return false;
}

bool CalendarAccessible::selectRow(int)
{
    // False tells the caller that nothing was changed; the same holds for the three methods that
    // follow.
    return false;
}

bool CalendarAccessible::selectColumn(int)
{
    return false;
}

bool CalendarAccessible::unselectRow(int)
{
    return false;
}

bool CalendarAccessible::unselectColumn(int)
{
    return false;
}

// Nothing to update: cells stand for places and work out their date when asked.
void CalendarAccessible::modelChange(QAccessibleTableModelChangeEvent *) {}

// ---- What the calendar tells assistive technology -------------------------------------------

namespace {

// Not only while QAccessible::isActive(): an update handler (a test, a magnifier) hears them too.
CalendarAccessible *tableOf(Calendar *calendar)
{
    // Gives null when the calendar's interface is of another class, for instance because the
    // factory is not installed.
    return dynamic_cast<CalendarAccessible *>(QAccessible::queryAccessibleInterface(calendar));
}

void send(QAccessibleInterface *cell, QAccessible::Event type)
{
    // Lets callers pass on selectedCell() unchecked, which is null when the date is not in the
    // grid.
    if (!cell)
        return;
    QAccessibleEvent event(cell, type);
    QAccessible::updateAccessibility(&event);
}

} // namespace

// A new month renames every cell; the selection and, while the grid has the keys, the focus go to
// the selected day, which a screen reader then reads out.
void Calendar::announceDate(bool monthChanged)
{
    CalendarAccessible *table = tableOf(this);
    if (!table)
        return;
    if (monthChanged) {
        // The limits repeat the table's private Rows and Columns, with -1 for the headers, and
        // must change with them. Names go out before the focus event, so that a listener hears of
        // the new ones first.
        for (int row = -1; row < 6; ++row) {
            for (int column = 0; column < 7; ++column) {
                send(table->cell(row, column), QAccessible::NameChanged);
                send(table->cell(row, column), QAccessible::DescriptionChanged);
            }
        }
    }
    QAccessibleInterface *selected = table->selectedCell();
    QAccessible::State changed;
    // The flag says which part of the state changed, not its new value; a listener reads that from
    // the cell.
    changed.selected = true;
    if (selected) {
        QAccessibleStateChangeEvent event(selected, changed);
        QAccessible::updateAccessibility(&event);
    }
    send(selected, QAccessible::Selection);
    if (m_gridFocus)
        send(selected, QAccessible::Focus);
}

// Qt tells of the focus box getting the focus after its focus-in handler has run: the cell's
// focus follows once that is through, and has the last word.
void Calendar::announceGridFocus()
{
    // A zero timer fires once control is back in the event loop. Passing this as context drops the
    // call if the calendar is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // The focus may have moved on before the timer fired.
        if (!m_gridFocus)
            return;
        if (CalendarAccessible *table = tableOf(this))
            send(table->selectedCell(), QAccessible::Focus);
    });
}

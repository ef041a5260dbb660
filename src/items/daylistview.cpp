/*
 * Shows a date's items in a two-column table whose model cells hold all that a row knows: the
 * texts in both cells, the kind and the series ids as data roles on the Time cell. Loading empties
 * the model, appends the file rows and then the occurrences from the installed function, and
 * sorts. Sorting takes the rows out as DayRow values, orders those and writes the changed ones
 * back. Row numbers outside this class start at 1; cell() turns them into model rows and gives
 * null for one out of range.
 */
#include "daylistview.h"

#include "dayrow.h"
#include "itemicons.h"

#include <QEvent>
#include <QHeaderView>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStandardItemModel>

namespace {

constexpr int TimeColumn = 0;
constexpr int MessageColumn = 1;
// These roles are set on the Time cell alone. They start at Qt::UserRole so as not to collide with
// the roles Qt uses itself.
constexpr int KindRole = Qt::UserRole;
constexpr int SeriesUidRole = Qt::UserRole + 1;
constexpr int RecurrenceIdRole = Qt::UserRole + 2;

// The Time column is 53 pixels wide: an icon and "hh:mm" fit it only with the narrow margins
// of the original list, not with the style's wider ones.
class CompactItemStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // This is the margin on both sides of a cell's text and icon; all other metrics pass
        // through to the underlying style.
        if (metric == PM_FocusFrameHMargin)
            return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

DayListView::DayListView(QWidget *parent)
    : QTableView(parent)
    , m_rows(new QStandardItemModel(0, 2, this))
{
    setObjectName(QStringLiteral("ListView1"));
    setAccessibleName(tr("Items"));
    // A widget does not take ownership of the style given to setStyle(), so the view is made its
    // parent and deletes it.
    auto *style = new CompactItemStyle;
    style->setParent(this);
    setStyle(style);
    m_rows->setHorizontalHeaderLabels({QStringLiteral("Time"), QStringLiteral("Message")});
    setModel(m_rows);
    setShowGrid(false);
    setWordWrap(false);
    // Tab then leaves the list for the next control instead of stepping from cell to cell.
    setTabKeyNavigation(false);
    setSortingEnabled(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(ItemIcons::Size, ItemIcons::Size));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    QHeaderView *header = horizontalHeader();
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    header->setSectionsClickable(false);
    header->setHighlightSections(false);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(TimeColumn, 53);     // 800 twips
    setColumnWidth(MessageColumn, 333); // 5000 twips
    // Comes after setIconSize(), because the height is worked out from the icon size.
    fitRowHeight();
}

// Rows as high as a line of text or an icon, as in a list; a table's default is roomier.
void DayListView::fitRowHeight()
{
    // The taller of the two decides: with a 15-pixel font and a 16-pixel icon a row is 16 + 3 = 19
    // pixels high.
    const int height = std::max(fontMetrics().height(), iconSize().height()) + 3;
    verticalHeader()->setMinimumSectionSize(height);
    verticalHeader()->setDefaultSectionSize(height);
}

void DayListView::changeEvent(QEvent *event)
{
    // Both events can alter the height of a line of text, so the rows are fitted again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        fitRowHeight();
    QTableView::changeEvent(event);
}

int DayListView::rowCount() const
{
    return m_rows->rowCount();
}

QStandardItem *DayListView::cell(int row, int column) const
{
    // Row 1 is model row 0. Position 0, which selectedRow() gives for no selection, ends here as
    // null too.
    if (row < 1 || row > rowCount())
        return nullptr;
    return m_rows->item(row - 1, column);
}

QString DayListView::rowTime(int row) const
{
    const QStandardItem *item = cell(row, TimeColumn);
    return item ? item->text() : QString();
}

QString DayListView::rowMessage(int row) const
{
    const QStandardItem *item = cell(row, MessageColumn);
    return item ? item->text() : QString();
}

ItemKind DayListView::rowKind(int row) const
{
    const QStandardItem *item = cell(row, TimeColumn);
    // Out of range gives Daily, which is also a real kind, so a caller that must tell the two
    // apart has to check the position itself.
    return item ? ItemKind(item->data(KindRole).toInt()) : Daily;
}

DayRow DayListView::row(int row) const
{
    const QStandardItem *item = cell(row, TimeColumn);
    if (!item)
        return {};
    return DayRow{rowKind(row), rowTime(row), rowMessage(row), item->data(SeriesUidRole).toString(),
                  item->data(RecurrenceIdRole).toString()};
}

int DayListView::selectedRow() const
{
    // Single selection of whole rows leaves at most one entry here; model row 2 is returned as
    // position 3, and 0 stays free for none.
    const QModelIndexList selected = selectionModel()->selectedRows();
    return selected.isEmpty() ? 0 : selected.first().row() + 1;
}

// Writes a whole row. The position must be in range, as the cell is used unchecked; appendRow()
// and SortItemsByTime() pass existing rows.
void DayListView::setContents(int row, const DayRow &contents)
{
    QStandardItem *item = cell(row, TimeColumn);
    item->setData(int(contents.kind), KindRole);
    // The series UID must be stored before setTexts() runs, which reads it back to choose the
    // accessible text.
    item->setData(contents.seriesUid, SeriesUidRole);
    item->setData(contents.recurrenceId, RecurrenceIdRole);
    item->setIcon(contents.isOccurrence() ? ItemIcons::repeatingIcon() : ItemIcons::icon(contents.kind));
    setTexts(row, contents.time, contents.message);
}

void DayListView::setTexts(int row, const QString &time, const QString &message)
{
    // Rich text only to wrap a long message; the message itself stays plain text.
    const QString tip = QStringLiteral("<qt>") + message.toHtmlEscaped() + QStringLiteral("</qt>");
    // Both cells get the same tip, so the whole message can be read from the Time column as well.
    for (const auto &[column, text] : {std::pair{TimeColumn, time}, std::pair{MessageColumn, message}}) {
        QStandardItem *item = cell(row, column);
        item->setText(text);
        item->setToolTip(tip);
    }
    // The icon is all that tells an occurrence apart, and a screen reader does not see it.
    QStandardItem *timeCell = cell(row, TimeColumn);
    // For an occurrence at 10:00 this gives "10:00, repeats". A plain item gets an invalid
    // QVariant, which clears the role: sorting can put an item in a row that held an occurrence,
    // and the old text would otherwise remain.
    timeCell->setData(timeCell->data(SeriesUidRole).toString().isEmpty() ? QVariant() : tr("%1, repeats").arg(time),
                      Qt::AccessibleTextRole);
}

void DayListView::appendRow(ItemKind kind, const QString &time, const QString &message)
{
    // An empty series UID is what marks the row as a plain item.
    appendRow(DayRow{kind, time, message, {}, {}});
}

void DayListView::appendRow(const DayRow &row)
{
    QList<QStandardItem *> cells;
    for (int column = 0; column < 2; ++column) {
        auto *item = new QStandardItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
        cells << item;
    }
    // The blank cells go into the model first, as setContents() finds them by position; the new
    // row is then the last, at rowCount().
    m_rows->appendRow(cells);
    setContents(rowCount(), row);
}

void DayListView::setRow(int row, const QString &time, const QString &message)
{
    if (cell(row, TimeColumn))
        setTexts(row, time, message);
}

void DayListView::removeRow(int row)
{
    if (!cell(row, TimeColumn))
        return;
    // The view would select the next row in its place.
    const bool wasSelected = selectedRow() == row;
    m_rows->removeRow(row - 1);
    if (wasSelected)
        clearSelection();
}

void DayListView::removeAllRows()
{
    m_rows->removeRows(0, rowCount());
}

void DayListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    // Only the column is changed. An invalid index has no sibling to move to and is passed on as
    // it is.
    QTableView::scrollTo(index.isValid() ? index.siblingAtColumn(TimeColumn) : index, hint);
}

QModelIndex DayListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    switch (cursorAction) {
    case MoveHome:
    case MoveEnd:
        if (rowCount() == 0)
            return {};
        // Home and End land in the Time column whatever the current column or modifiers; an empty
        // list has answered with an invalid index above.
        return m_rows->index(cursorAction == MoveHome ? 0 : rowCount() - 1, TimeColumn);
    case MoveLeft:
    case MoveRight:
        horizontalScrollBar()->triggerAction(cursorAction == MoveLeft ? QAbstractSlider::SliderSingleStepSub
                                                                      : QAbstractSlider::SliderSingleStepAdd);
        // Returning the current index unchanged keeps the selection where it is while the view
        // scrolls sideways.
        return currentIndex();
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void DayListView::LoadDayItems(const QString &dataDirectory, const DayFiles &files)
{
    removeAllRows();
    for (const DayRow &row : readDayRows(dataDirectory, files))
        appendRow(row);
    // A default-constructed DayFiles has an invalid date, for which no occurrences are asked; nor
    // are they when no function was installed.
    if (m_occurrenceRows && files.date().isValid()) {
        for (const DayRow &row : m_occurrenceRows(files.date()))
            appendRow(row);
    }
    SortItemsByTime();
}

void DayListView::setOccurrenceRows(std::function<std::vector<DayRow>(const QDate &)> rowsOfDate)
{
    m_occurrenceRows = std::move(rowsOfDate);
}

void DayListView::SortItemsByTime()
{
    const int n = rowCount();
    if (n < 2)
        return;
    std::vector<DayRow> rows;
    rows.reserve(n);
    // The loop variable hides the method of the same name, hence this->row.
    for (int row = 1; row <= n; ++row)
        rows.push_back(this->row(row));
    // The copy shows which positions changed. With 10:00, 09:00, 11:00 the first two rows are
    // rewritten and the third is left alone; a selection on row 1 stays there and then marks the
    // 09:00 item.
    const std::vector<DayRow> before = rows;
    sortRowsByTime(rows);
    for (int row = 1; row <= n; ++row) {
        if (rows[row - 1] != before[row - 1])
            setContents(row, rows[row - 1]);
    }
}

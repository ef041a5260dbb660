#include "daylistview.h"

#include "dayrow.h"
#include "itemicons.h"

#include <QHeaderView>
#include <QProxyStyle>

namespace {

constexpr int TimeColumn = 0;
constexpr int MessageColumn = 1;
constexpr int KindRole = Qt::UserRole;

// The Time column is 53 pixels wide: an icon and "hh:mm" fit it only with the narrow margins
// of the original list, not with the style's wider ones.
class CompactItemStyle : public QProxyStyle
{
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_FocusFrameHMargin)
            return 1;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

DayListView::DayListView(QWidget *parent)
    : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setAccessibleName(tr("Items"));
    auto *style = new CompactItemStyle;
    style->setParent(this);
    setStyle(style);
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Time"), QStringLiteral("Message")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setIconSize(QSize(ItemIcons::Size, ItemIcons::Size));
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setColumnWidth(TimeColumn, 53);     // 800 twips
    setColumnWidth(MessageColumn, 333); // 5000 twips
}

int DayListView::rowCount() const
{
    return topLevelItemCount();
}

QTreeWidgetItem *DayListView::rowItem(int row) const
{
    if (row < 1 || row > rowCount())
        return nullptr;
    return topLevelItem(row - 1);
}

QString DayListView::rowTime(int row) const
{
    const QTreeWidgetItem *item = rowItem(row);
    return item ? item->text(TimeColumn) : QString();
}

QString DayListView::rowMessage(int row) const
{
    const QTreeWidgetItem *item = rowItem(row);
    return item ? item->text(MessageColumn) : QString();
}

ItemKind DayListView::rowKind(int row) const
{
    const QTreeWidgetItem *item = rowItem(row);
    return item ? ItemKind(item->data(TimeColumn, KindRole).toInt()) : Daily;
}

int DayListView::selectedRow() const
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return 0;
    return indexOfTopLevelItem(selected.first()) + 1;
}

void DayListView::setContents(QTreeWidgetItem *item, ItemKind kind, const QString &time,
                              const QString &message)
{
    item->setData(TimeColumn, KindRole, int(kind));
    item->setIcon(TimeColumn, ItemIcons::icon(kind));
    setTexts(item, time, message);
}

void DayListView::setTexts(QTreeWidgetItem *item, const QString &time, const QString &message)
{
    item->setText(TimeColumn, time);
    item->setText(MessageColumn, message);
    // Rich text only to wrap a long message; the message itself stays plain text.
    const QString tip = QStringLiteral("<qt>") + message.toHtmlEscaped() + QStringLiteral("</qt>");
    item->setToolTip(TimeColumn, tip);
    item->setToolTip(MessageColumn, tip);
}

void DayListView::appendRow(ItemKind kind, const QString &time, const QString &message)
{
    auto *item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    setContents(item, kind, time, message);
    addTopLevelItem(item);
}

void DayListView::setRow(int row, const QString &time, const QString &message)
{
    if (QTreeWidgetItem *item = rowItem(row))
        setTexts(item, time, message);
}

void DayListView::removeRow(int row)
{
    QTreeWidgetItem *item = rowItem(row);
    if (!item)
        return;
    // The view would select the next row in its place.
    const bool wasSelected = item->isSelected();
    delete takeTopLevelItem(row - 1);
    if (wasSelected)
        clearSelection();
}

void DayListView::scrollTo(const QModelIndex &index, ScrollHint hint)
{
    QTreeWidget::scrollTo(index.isValid() ? index.siblingAtColumn(TimeColumn) : index, hint);
}

void DayListView::LoadDayItems(const QString &dataDirectory, const DayFiles &files)
{
    clear();
    for (const DayRow &row : readDayRows(dataDirectory, files))
        appendRow(row.kind, row.time, row.message);
    SortItemsByTime();
}

void DayListView::SortItemsByTime()
{
    const int n = rowCount();
    if (n < 2)
        return;
    std::vector<DayRow> rows;
    rows.reserve(n);
    for (int row = 1; row <= n; ++row)
        rows.push_back(DayRow{rowKind(row), rowTime(row), rowMessage(row)});
    const std::vector<DayRow> before = rows;
    sortRowsByTime(rows);
    for (int row = 1; row <= n; ++row) {
        if (rows[row - 1] != before[row - 1])
            setContents(rowItem(row), rows[row - 1].kind, rows[row - 1].time, rows[row - 1].message);
    }
}

#pragma once

#include "dayfiles.h"
#include "item.h"

#include <QTreeWidget>

// The day list ListView1: the selected date's items, one row per item, in report view with
// the columns "Time" and "Message" and an icon by ItemKind. Rows are addressed by position,
// 1 to rowCount(); a position out of range is ignored (getters give an empty value).
// Messages are shown as plain text; a row's tool tip holds its whole message.
class DayListView : public QTreeWidget
{
    Q_OBJECT

public:
    explicit DayListView(QWidget *parent = nullptr);

    int rowCount() const;
    QString rowTime(int row) const;
    QString rowMessage(int row) const;
    ItemKind rowKind(int row) const;
    // The selected row's position, 0 when no row is selected.
    int selectedRow() const;

    void appendRow(ItemKind kind, const QString &time, const QString &message);
    // Changes a row's texts; its icon stays.
    void setRow(int row, const QString &time, const QString &message);
    // Removes a row; the others keep their order. Removing the selected row leaves no row
    // selected; removing another keeps the selection on its item.
    void removeRow(int row);

    // Replaces all rows by the items of the four files, then sorts them.
    void LoadDayItems(const QString &dataDirectory, const DayFiles &files);
    // Orders the rows' contents by time (see sortRowsByTime). The rows stay in place, and with
    // them the selection.
    void SortItemsByTime();

    // Rows are brought into view by their Time column: the Message column is wider than the
    // list, and scrolling to a message cell would push the times and icons out of view.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

private:
    QTreeWidgetItem *rowItem(int row) const;
    void setContents(QTreeWidgetItem *item, ItemKind kind, const QString &time, const QString &message);
    void setTexts(QTreeWidgetItem *item, const QString &time, const QString &message);
};

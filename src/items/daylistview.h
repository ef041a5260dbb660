#pragma once

#include "dayfiles.h"
#include "dayrow.h"
#include "item.h"

#include <QTableView>

#include <functional>
#include <vector>

class QStandardItem;
class QStandardItemModel;

// The day list ListView1: the selected date's items, one row per item, in report view with
// the columns "Time" and "Message" and an icon by ItemKind. Rows are addressed by position,
// 1 to rowCount(); a position out of range is ignored (getters give an empty value).
// Messages are shown as plain text; a row's tool tip holds its whole message. Occurrences of
// repeating items stand among the items in time order, with an icon of their own, and their
// Time cell tells a screen reader that they repeat.
// A table view, so that assistive technology reads it as the table of rows it is.
class DayListView : public QTableView
{
    Q_OBJECT

public:
    explicit DayListView(QWidget *parent = nullptr);

    int rowCount() const;
    QString rowTime(int row) const;
    QString rowMessage(int row) const;
    ItemKind rowKind(int row) const;
    // All a row holds; an empty row out of range.
    DayRow row(int row) const;
    // The selected row's position, 0 when no row is selected.
    int selectedRow() const;

    void appendRow(ItemKind kind, const QString &time, const QString &message);
    void appendRow(const DayRow &row);
    // Changes a row's texts; its icon stays.
    void setRow(int row, const QString &time, const QString &message);
    // Removes a row; the others keep their order. Removing the selected row leaves no row
    // selected; removing another keeps the selection on its item.
    void removeRow(int row);
    void removeAllRows();

    // Replaces all rows by the items of the four files and the occurrences of their date, then
    // sorts them.
    void LoadDayItems(const QString &dataDirectory, const DayFiles &files);
    // Where the occurrences of a date come from; none without it.
    void setOccurrenceRows(std::function<std::vector<DayRow>(const QDate &)> rowsOfDate);
    // Orders the rows' contents by time (see sortRowsByTime). The rows stay in place, and with
    // them the selection.
    void SortItemsByTime();

    // Rows are brought into view by their Time column: the Message column is wider than the
    // list, and scrolling to a message cell would push the times and icons out of view.
    void scrollTo(const QModelIndex &index, ScrollHint hint = EnsureVisible) override;

protected:
    // Keys move between rows only, as in a list: Home and End go to the first and last row,
    // Left and Right scroll sideways so that a long message can be read by keyboard.
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    void changeEvent(QEvent *event) override;

private:
    void fitRowHeight();
    void setContents(int row, const DayRow &contents);
    void setTexts(int row, const QString &time, const QString &message);
    QStandardItem *cell(int row, int column) const;

    QStandardItemModel *m_rows;
    std::function<std::vector<DayRow>(const QDate &)> m_occurrenceRows;
};

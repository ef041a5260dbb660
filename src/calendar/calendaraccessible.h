#pragma once

#include <QAccessibleTableInterface>
#include <QAccessibleWidget>
#include <QDate>

#include <array>

class Calendar;
class CalendarCellAccessible;

// The calendar as assistive technology sees it: a table named "Calendar" with the day names as
// column headers and a cell per day of the grid, after the month buttons, the month list and the
// year box. While the day grid has the keyboard, the selected day's cell holds the focus.
class CalendarAccessible : public QAccessibleWidget, public QAccessibleTableInterface
{
public:
    explicit CalendarAccessible(Calendar *calendar);
    ~CalendarAccessible() override;

    // For QAccessible::installFactory: the calendar and its hidden focus box.
    static QAccessibleInterface *factory(const QString &key, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QString text(QAccessible::Text type) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QAccessibleInterface *focusChild() const override;

    // Table
    QAccessibleInterface *caption() const override;
    QAccessibleInterface *summary() const override;
    QAccessibleInterface *cellAt(int row, int column) const override;
    int columnCount() const override;
    int rowCount() const override;
    QString columnDescription(int column) const override;
    QString rowDescription(int row) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface *> selectedCells() const override;
    int selectedColumnCount() const override;
    int selectedRowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int column) const override;
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int column) override;
    bool unselectRow(int row) override;
    bool unselectColumn(int column) override;
    void modelChange(QAccessibleTableModelChangeEvent *event) override;

    // The cell of a day of the grid (row 0 to 5) or a column header (row -1).
    QAccessibleInterface *cell(int row, int column) const;
    // The selected day's cell.
    QAccessibleInterface *selectedCell() const;

private:
    Calendar *calendar() const;
    QList<QWidget *> navigation() const;

    static constexpr int Columns = 7;
    static constexpr int Rows = 6;
    // Header cells first, then the grid row by row; created when first asked for.
    mutable std::array<QAccessible::Id, Columns * (Rows + 1)> m_cells{};
};

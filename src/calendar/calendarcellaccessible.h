#pragma once

#include <QAccessibleInterface>
#include <QAccessibleTableCellInterface>
#include <QDate>
#include <QPointer>

class Calendar;

// One cell of the calendar's table: a day of the grid, named with its full date, or (row -1) the
// header of a column, named with the weekday. A cell stands for its place in the grid: the day it
// names follows the month shown.
class CalendarCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface
{
public:
    CalendarCellAccessible(Calendar *calendar, int row, int column);

    bool isValid() const override;
    QObject *object() const override;
    QWindow *window() const override;
    QAccessibleInterface *parent() const override;
    QAccessibleInterface *child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QAccessibleInterface *childAt(int x, int y) const override;
    QString text(QAccessible::Text type) const override;
    void setText(QAccessible::Text type, const QString &text) override;
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void *interface_cast(QAccessible::InterfaceType type) override;

    // Table cell
    bool isSelected() const override;
    QList<QAccessibleInterface *> columnHeaderCells() const override;
    QList<QAccessibleInterface *> rowHeaderCells() const override;
    int columnIndex() const override;
    int rowIndex() const override;
    int columnExtent() const override;
    int rowExtent() const override;
    QAccessibleInterface *table() const override;

    // The date the cell shows; none for a header.
    QDate date() const;

private:
    QPointer<Calendar> m_calendar;
    int m_row;
    int m_column;
};

#pragma once

#include <QObject>

class QAbstractItemView;

// Reports a left double click anywhere in a list's rows area, on a row or on the empty space
// below them (the view itself reports only those on a row).
class ListDoubleClick : public QObject
{
    Q_OBJECT

public:
    // Watches the view's viewport; owned by the view.
    explicit ListDoubleClick(QAbstractItemView *view);

signals:
    void DblClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

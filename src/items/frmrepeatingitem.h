#pragma once

#include "itemdialog.h"
#include "repeatingitem.h"

class QDateEdit;
class QLabel;
class RepeatChoice;

// The edit item dialog for a repeating item: the whole series (its time, message, repeat, end
// and reminder), or one occurrence of it (its own date, time and message). OK writes the item
// to the data folder's store.
class frmRepeatingItem : public ItemDialog
{
    Q_OBJECT

public:
    enum class Scope { Series, Occurrence };

    // For an occurrence, recurrenceId names it (Occurrence::recurrenceId).
    frmRepeatingItem(const QString &dataDirectory, const RepeatingItem &item, Scope scope,
                     const QString &recurrenceId, NoticeBox *notices = nullptr, QWidget *parent = nullptr);

    // The item as OK stored it; the item as it was before then.
    const RepeatingItem &item() const { return m_item; }

protected:
    QString storeItem(const QString &time, const QString &message) override;

private:
    std::optional<RepeatingItem> changedSeries(const QString &time, const QString &message, QString *why) const;
    std::optional<RepeatingItem> changedOccurrence(const QString &time, const QString &message, QString *why) const;

    QString m_dataDirectory;
    RepeatingItem m_item;
    Scope m_scope;
    QString m_recurrenceId;
    RepeatChoice *m_repeat = nullptr;
    QLabel *lblDate = nullptr;
    QDateEdit *dteDate = nullptr;
};

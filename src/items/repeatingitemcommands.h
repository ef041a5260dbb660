#pragma once

#include "frmrepeatingitem.h"

#include <QString>

class NoticeBox;
class QWidget;

// The edit command for a repeating item of the data folder, by its UID. Given an occurrence, it
// asks first whether the change is for that occurrence only or for the whole series.
class RepeatingItemCommands
{
public:
    enum class Answer { Occurrence, Series, Cancel };

    explicit RepeatingItemCommands(NoticeBox *notices = nullptr);
    virtual ~RepeatingItemCommands() = default;

    // Whether an item changed. An empty recurrenceId edits the series.
    bool edit(QWidget *parent, const QString &dataDirectory, const QString &uid, const QString &recurrenceId);

protected:
    // "Change only this occurrence, or the whole series?"
    virtual Answer askScope(QWidget *parent);

private:
    NoticeBox *m_notices;
};

// The edit command with the standard question and notices.
bool editRepeating(QWidget *parent, const QString &dataDirectory, const QString &uid, const QString &recurrenceId);

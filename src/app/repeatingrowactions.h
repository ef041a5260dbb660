#pragma once

#include "dayrow.h"
#include "itemday.h"

#include <functional>

class QWidget;
class RepeatingFolder;

// The main window's commands on a day-list row of a repeating item's occurrence. Delete asks
// whether the occurrence alone goes (it is skipped in its series) or the whole series; Edit
// opens the series' dialog, asking first whether the occurrence alone changes. Each returns whether the Repeating folder changed; the folder
// has then been read again.
class RepeatingRowActions
{
public:
    enum class Choice { Cancel, ThisOccurrence, WholeSeries };
    // Asks the user what Delete removes.
    using Ask = std::function<Choice(QWidget *owner, const DayRow &row)>;

    explicit RepeatingRowActions(RepeatingFolder &folder);

    // Whether the selected row is an occurrence, which these commands take instead of the item
    // commands.
    static bool onOccurrence(const ItemDay &day);

    bool deleteRow(const ItemDay &day, QWidget *owner);
    bool editRow(const ItemDay &day, QWidget *owner);

    // The standard question box: "Delete only this occurrence, or the whole series?".
    static Choice askStandard(QWidget *owner, const DayRow &row);
    // For tests: what answers in its place.
    void setAsk(Ask ask) { m_ask = std::move(ask); }

private:
    RepeatingFolder &m_folder;
    Ask m_ask = askStandard;
};

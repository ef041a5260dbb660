#pragma once

#include "calendarlayout.h"
#include "calendarstate.h"

#include <QDate>
#include <QRegion>
#include <QWidget>

class CalendarHost;
class QComboBox;
class QLineEdit;
class QToolButton;

// A month calendar with one selected date. Every change of the date, by the user or by a
// program, raises WillChangeDate (which may cancel it) and then DateChange. Setters throw
// CalendarError for values out of range; the caller catches.
// Connect WillChangeDate directly: its Cancel comes back by reference.
class Calendar : public QWidget
{
    Q_OBJECT

    Q_CLASSINFO("Day.Description", "Returns/Sets the Day number of the selected date.")
    Q_CLASSINFO("Day.Category", "Data")
    Q_CLASSINFO("Month.Description", "Returns/Sets the month number of the currently selected date.")
    Q_CLASSINFO("Month.Category", "Data")
    Q_CLASSINFO("Year.Description", "Returns/Sets the year number of the currently selected date.")
    Q_CLASSINFO("Year.Category", "Data")
    Q_CLASSINFO("Value.Description", "Returns/Sets the currently selected date in the control.")
    Q_CLASSINFO("Value.Category", "Data")
    Q_CLASSINFO("HitTest.Description",
                "Returns the area and day number (if any) that corresponds to a given X,Y position.")

    Q_PROPERTY(int Day READ Day WRITE setDay)
    Q_PROPERTY(int Month READ Month WRITE setMonth)
    Q_PROPERTY(int Year READ Year WRITE setYear)
    Q_PROPERTY(QDate Value READ Value WRITE setValue)

public:
    explicit Calendar(QWidget *parent = nullptr);
    ~Calendar() override;

    // Selected day of the month, 1 to the month's length.
    int Day() const;
    void setDay(int nNewVal);
    // Selected month, 1 to 12; a day beyond the new month's end becomes its last day.
    int Month() const;
    void setMonth(int nNewVal);
    // Selected year, 100 to 9999; 29 February becomes 28 February in a common year.
    int Year() const;
    void setYear(int nNewVal);
    // Selected date; any date of the years 100 to 9999.
    QDate Value() const;
    void setValue(const QDate &dtNew);

    // The container's services; nullptr (the default) is a host that allows everything.
    // The calendar does not own the host.
    void setHost(CalendarHost *host);
    CalendarHost *host() const;

    // First properties of a new instance: today's date (no events), medium day names.
    void UserControl_InitProperties();

    // Area under a point of the control and, in the day grid, the date of its cell (HitDate is
    // left alone otherwise). Throws CalendarError while the grid's cells have no size.
    void HitTest(int X, int Y, CalendarArea &Area, QDate &HitDate) const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

signals:
    void DateChange(QDate OldDate, QDate NewDate);
    void WillChangeDate(QDate NewDate, bool &Cancel);
    void DblClick();
    void Click();

private:
    friend struct CalendarTestAccess;

    void UserControl_Initialize();
    void FillMonthList();
    void UserControl_Resize();
    NavigationPlacement navigationPlacement() const;
    void place(const NavigationPlacement &nav);
    void BuildDayNames();

    static std::int32_t DaysInMonth(std::int32_t Month, std::int32_t Year);
    void SetSelectedDate(std::int32_t &d, std::int32_t &m, std::int32_t &y);
    void showNavigationDate();

    void InvalidateRect(const RECT &area);
    void UpdateWindow();
    void UserControl_Paint();

    CalendarHost &currentHost() const;

    CalendarState m_state;
    CalendarLayout m_layout{m_state};
    CalendarHost *m_host = nullptr;
    QRegion m_invalid; // area waiting for UserControl_Paint

    QLineEdit *ctlFocus = nullptr;
    QLineEdit *txtYear = nullptr;
    QComboBox *cbxMonth = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnPrev = nullptr;
};

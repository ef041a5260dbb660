#pragma once

#include "calendarlayout.h"
#include "calendarstate.h"
#include "screendc.h"

#include <QDate>
#include <QRegion>
#include <QWidget>

class CalendarHost;
class OffScreenDC;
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
    Q_CLASSINFO("Refresh.Description", "Refreshes the control by causing a complete repaint.")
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

    // First properties of a new instance: today's date (no events), fonts copied from the
    // container's, medium day names, month buttons shown. Call it once after construction
    // unless stored properties are read instead; until one of the two, the calendar has no
    // fonts and draws nothing.
    void UserControl_InitProperties();

    // Area under a point of the control and, in the day grid, the date of its cell (HitDate is
    // left alone otherwise). Throws CalendarError while the grid's cells have no size.
    void HitTest(int X, int Y, CalendarArea &Area, QDate &HitDate) const;

    // Repaints the whole control before returning.
    Q_INVOKABLE void Refresh();

    // Fonts are held by reference: later changes to the object show on the next paint.
    std::shared_ptr<StdFont> DayFont() const;
    void setDayFont(std::shared_ptr<StdFont> fntNew);
    std::shared_ptr<StdFont> DayNameFont() const;
    void setDayNameFont(std::shared_ptr<StdFont> fntNew);
    // OLE colours: 0x00BBGGRR, or a system colour with the top bit set.
    quint32 DayColor() const;
    void setDayColor(quint32 NewVal);
    quint32 DayNameColor() const;
    void setDayNameColor(quint32 NewVal);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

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

    static void CopyFont(const StdFont &source, std::shared_ptr<StdFont> &target);

    void InvalidateRect(const RECT &area);
    void UpdateWindow();
    void paintInvalidArea();
    void UserControl_Paint();
    void PaintDayNames(OffScreenDC &surface);
    void PaintChangedDays(OffScreenDC &surface);
    void applyDayStyle(OffScreenDC &surface, std::int32_t day, short savedWeight, bool savedItalic);
    bool dayGridHasFocus() const;
    void ctlFocus_GotFocus();
    void ctlFocus_LostFocus();

    CalendarHost &currentHost() const;

    CalendarState m_state;
    CalendarLayout m_layout{m_state};
    CalendarHost *m_host = nullptr;
    ScreenDC m_screen{this};
    QRegion m_invalid; // area waiting for UserControl_Paint

    QLineEdit *ctlFocus = nullptr;
    QLineEdit *txtYear = nullptr;
    QComboBox *cbxMonth = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnPrev = nullptr;
};

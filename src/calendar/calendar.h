#pragma once

#include "calendarlayout.h"
#include "calendarstate.h"
#include "screendc.h"

#include <QDate>
#include <QRegion>
#include <QSet>
#include <QWidget>

class CalendarHost;
class OffScreenDC;
class PropertyBag;
class QComboBox;
class QLineEdit;
class QToolButton;

// A month calendar with one selected date. Every change of the date, by the user or by a
// program, raises WillChangeDate (which may cancel it) and then DateChange. Setters throw
// CalendarError for values out of range; the caller catches. Writes through Qt's property system
// (QObject::setProperty, Designer's property editor, forms loaded at run time) never throw: a
// refused value leaves the calendar as it was and prints a warning.
// Connect WillChangeDate directly: its Cancel comes back by reference.
//
// The user changes the date with the mouse on a day (a grey day moves to its month), the keys of
// the day grid, the month list, the year box and the month buttons; none of these leaves the
// years 100 to 9999, and an error on the way (a host that refuses the change) only ends that
// input. Click follows a click on the surface or into the year box, a month picked and a month
// button; DblClick a double click on the surface.
//
// Life cycle: a calendar is a new instance from its construction (today's date, the container's
// font); a host that keeps stored settings reads them over it with UserControl_ReadProperties
// (see StoredSettings), and UserControl_WriteProperties saves them.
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
    Q_CLASSINFO("Version.Description", "Returns the version number of this control.")
    Q_CLASSINFO("Version.Category", "Misc")
    Q_CLASSINFO("DayFont.Description", "Returns/Sets the font used for the day numbers.")
    Q_CLASSINFO("DayFont.Category", "Appearance")
    Q_CLASSINFO("DayNameFont.Description", "Returns/Sets the font used for the day names.")
    Q_CLASSINFO("DayNameFont.Category", "Appearance")
    Q_CLASSINFO("DayBold.Description", "Returns/Sets the Bold state for a day in the current month.")
    Q_CLASSINFO("DayItalic.Description", "Returns/Sets the Italic state for a day in the current month.")
    Q_CLASSINFO("StartOfWeek.Description",
                "Returns/Sets the first day of the week which will be displayed in the left-most column.")
    Q_CLASSINFO("StartOfWeek.Category", "Appearance")
    Q_CLASSINFO("DayNameFormat.Description",
                "Returns/Sets the format to use for the day names (Short = \"M\", Medium = \"Mon\", Long = \"Monday\").")
    Q_CLASSINFO("DayNameFormat.Category", "Appearance")
    Q_CLASSINFO("ShowIterrationButtons.Description",
                "Returns/Sets the visible state of the previous and next month navigation buttons.")
    Q_CLASSINFO("ShowIterrationButtons.Category", "Appearance")
    Q_CLASSINFO("MonthReadOnly.Description", "Returns/Sets the read-only state of the month navigation combo box.")
    Q_CLASSINFO("MonthReadOnly.Category", "Appearance")
    Q_CLASSINFO("YearReadOnly.Description", "Returns/Sets the read-only state of the year navigation text box.")
    Q_CLASSINFO("YearReadOnly.Category", "Appearance")
    Q_CLASSINFO("Locked.Description", "Returns/Sets the locked state of the control.  When locked, the user "
                                      "cannot change the selected date.")
    Q_CLASSINFO("Locked.Category", "Behavior")
    Q_CLASSINFO("DayColor.Description", "Returns/Sets the color used for the day numbers.")
    Q_CLASSINFO("DayColor.Category", "Appearance")
    Q_CLASSINFO("DayNameColor.Description", "Returns/Sets the color used for the day names (i.e. days of the week).")
    Q_CLASSINFO("DayNameColor.Category", "Appearance")
    Q_CLASSINFO("Refresh.Description", "Refreshes the control by causing a complete repaint.")
    Q_CLASSINFO("HitTest.Description",
                "Returns the area and day number (if any) that corresponds to a given X,Y position.")

    Q_PROPERTY(int Day READ Day WRITE writeDay)
    Q_PROPERTY(int Month READ Month WRITE writeMonth)
    Q_PROPERTY(int Year READ Year WRITE writeYear)
    Q_PROPERTY(QDate Value READ Value WRITE writeValue)
    Q_PROPERTY(QString Version READ Version CONSTANT)
    // The fonts as QFont, for property editors and generated form code; the font objects
    // themselves are DayFont() and DayNameFont().
    Q_PROPERTY(QFont DayFont READ dayFontAsQFont WRITE setDayFont)
    Q_PROPERTY(QFont DayNameFont READ dayNameFontAsQFont WRITE setDayNameFont)
    Q_PROPERTY(int StartOfWeek READ StartOfWeek WRITE writeStartOfWeek)
    Q_PROPERTY(int DayNameFormat READ DayNameFormat WRITE writeDayNameFormat)
    Q_PROPERTY(bool ShowIterrationButtons READ ShowIterrationButtons WRITE setShowIterrationButtons)
    Q_PROPERTY(bool MonthReadOnly READ MonthReadOnly WRITE setMonthReadOnly)
    Q_PROPERTY(bool YearReadOnly READ YearReadOnly WRITE setYearReadOnly)
    Q_PROPERTY(bool Locked READ Locked WRITE setLocked)
    Q_PROPERTY(uint DayColor READ DayColor WRITE setDayColor)
    Q_PROPERTY(uint DayNameColor READ DayNameColor WRITE setDayNameColor)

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
    // The calendar does not own the host. A new instance whose fonts were not set since takes
    // the new host's ambient font.
    void setHost(CalendarHost *host);
    CalendarHost *host() const;

    // First properties of a new instance: today's date (no events), fonts copied from the
    // container's, medium day names, month buttons shown. The constructor calls it.
    void UserControl_InitProperties();
    // Stored properties, read in place of the first ones. The date is set as a change (both
    // events are raised); a key that is missing, or whose value is not of its kind or out of its
    // range, reads as its default: today's date, the control's own font, 0 colours, StartOfWeek
    // 0, DayNameFormat 1, month buttons shown, nothing read-only or locked. Ends laid out.
    void UserControl_ReadProperties(const PropertyBag &PropBag);
    // Saves the properties; a value equal to its default is not written, the date always is.
    void UserControl_WriteProperties(PropertyBag &PropBag) const;

    // Area under a point of the control and, in the day grid, the date of its cell (HitDate is
    // left alone otherwise). Throws CalendarError while the grid's cells have no size.
    void HitTest(int X, int Y, CalendarArea &Area, QDate &HitDate) const;

    // Repaints the whole control before returning.
    Q_INVOKABLE void Refresh();

    // The program's version, "major.minor.patch".
    QString Version() const;

    // Fonts are held by reference: later changes to the object show on the next paint.
    std::shared_ptr<StdFont> DayFont() const;
    void setDayFont(std::shared_ptr<StdFont> fntNew);
    std::shared_ptr<StdFont> DayNameFont() const;
    void setDayNameFont(std::shared_ptr<StdFont> fntNew);
    // The same fonts as QFont values; setting one gives the calendar a new font object.
    QFont dayFontAsQFont() const;
    void setDayFont(const QFont &fntNew);
    QFont dayNameFontAsQFont() const;
    void setDayNameFont(const QFont &fntNew);

    // Bold and italic of one day number (1 to 31) in every month, over DayFont's own. Not
    // stored. Throws CalendarError::ErrorSubscriptOutOfRange for another day number.
    Q_INVOKABLE bool DayBold(int DayNumber) const;
    Q_INVOKABLE void setDayBold(int DayNumber, bool NewVal);
    Q_INVOKABLE bool DayItalic(int DayNumber) const;
    Q_INVOKABLE void setDayItalic(int DayNumber, bool NewVal);

    // Weekday of the left-most column: 0 the locale's first day of the week, 1 Sunday to
    // 7 Saturday. Default 0.
    int StartOfWeek() const;
    void setStartOfWeek(int nNewVal);
    // Day names: 0 first letter, 1 abbreviated (default), 2 full name.
    int DayNameFormat() const;
    void setDayNameFormat(int nNewFormat);
    // The previous and next month buttons are shown. Default true.
    bool ShowIterrationButtons() const;
    void setShowIterrationButtons(bool fNew);
    // The month list (the year box) is hidden and its text painted in its place. Default false.
    bool MonthReadOnly() const;
    void setMonthReadOnly(bool fNew);
    bool YearReadOnly() const;
    void setYearReadOnly(bool fNew);
    // The user cannot change the date: days, keys, month list and year box are locked and the
    // month buttons disabled. A program still can. Default false.
    bool Locked() const;
    void setLocked(bool fNew);

    // OLE colours: 0x00BBGGRR, or a system colour with the top bit set. Default 0, black.
    quint32 DayColor() const;
    void setDayColor(quint32 NewVal);
    quint32 DayNameColor() const;
    void setDayNameColor(quint32 NewVal);

    // Days the host has something on: their numbers are drawn bold (unless DayBold turns that
    // day off) and a screen reader hears markedDayDescription. The host may hand over dates of
    // any months; those of the shown month count. Not stored. Repaints at once.
    void setMarkedDays(const QSet<QDate> &days);
    QSet<QDate> markedDays() const;
    bool isMarked(const QDate &date) const;
    // What a screen reader hears for a marked day. Default "Has reminders".
    void setMarkedDayDescription(const QString &text);
    QString markedDayDescription() const;
    // The day framed as today when it lies in the shown month. An invalid date (the default)
    // follows the clock at each paint; a host that keeps the calendar open over midnight calls
    // Refresh. Not stored.
    void setToday(const QDate &date);
    QDate today() const;

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void DateChange(QDate OldDate, QDate NewDate);
    void WillChangeDate(QDate NewDate, bool &Cancel);
    void DblClick();
    void Click();

private:
    friend struct CalendarTestAccess;
    friend class CalendarAccessible;
    friend class CalendarCellAccessible;

    // The property system's writers: the setters, with a refusal turned into a warning.
    void writeDay(int nNewVal);
    void writeMonth(int nNewVal);
    void writeYear(int nNewVal);
    void writeValue(const QDate &dtNew);
    void writeStartOfWeek(int nNewVal);
    void writeDayNameFormat(int nNewFormat);

    void UserControl_Initialize();
    void FillMonthList();
    void UserControl_Resize();
    NavigationPlacement navigationPlacement() const;
    void place(const NavigationPlacement &nav);
    void BuildDayNames();

    static std::int32_t DaysInMonth(std::int32_t Month, std::int32_t Year);
    void SetSelectedDate(std::int32_t &d, std::int32_t &m, std::int32_t &y);
    void selectDate(const QDate &date);
    void selectDateAsChange(const QDate &date);
    void showNavigationDate();

    static void CopyFont(const StdFont &source, std::shared_ptr<StdFont> &target);
    std::shared_ptr<StdFont> baseFont() const;
    void takeAmbientFonts();

    // Input. Qt's events reach these through the handlers above, which catch every error.
    void UserControl_MouseDown(int Button, int Shift, double X, double Y);
    void UserControl_Click();
    void UserControl_DblClick();
    void ctlFocus_KeyDown(int KeyCode, int Shift);
    void cbxMonth_Click();
    void txtYear_KeyPress(int &KeyAscii);
    void txtYear_Click();
    void txtYear_GotFocus(Qt::FocusReason reason);
    void txtYear_LostFocus();
    void btnNext_Click();
    void btnPrev_Click();
    void stepMonth(int months);
    void setYearFromBox(int year);
    void announceDate(bool monthChanged);
    void announceGridFocus();
    bool lockedListInput(QEvent *event) const;

    void InvalidateRect(const RECT &area);
    void UpdateWindow();
    void paintInvalidArea();
    void UserControl_Paint();
    void PaintDayNames(OffScreenDC &surface);
    void PaintChangedDays(OffScreenDC &surface);
    void applyDayStyle(OffScreenDC &surface, std::int32_t day, short savedWeight, bool savedItalic);
    void drawDayCell(OffScreenDC &surface, int left, int top, std::int32_t day, bool selected);
    void announceMarks();
    bool dayGridHasFocus() const;
    void ctlFocus_GotFocus();
    void ctlFocus_LostFocus();

    CalendarHost &currentHost() const;

    CalendarState m_state;
    CalendarLayout m_layout{m_state};
    CalendarHost *m_host = nullptr;
    ScreenDC m_screen{this};
    QRegion m_invalid; // area waiting for UserControl_Paint
    bool m_gridFocus = false; // the day grid has had its focus-in and not yet its focus-out
    bool m_keepTypedYear = false; // a click on a day leaves a year being typed for the box's focus-out
    bool m_ambientFonts = false; // the fonts are still the copies a new instance took
    Qt::MouseButton m_pressed = Qt::NoButton; // a press on the surface that a release makes a click
    QSet<QDate> m_marked;
    QString m_markedDescription;
    QDate m_today; // invalid: the clock's date

    QLineEdit *ctlFocus = nullptr;
    QLineEdit *txtYear = nullptr;
    QComboBox *cbxMonth = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnPrev = nullptr;
};

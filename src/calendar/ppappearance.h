#pragma once

#include "propertypage.h"

#include <array>

class Calendar;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;

// The calendar's Appearance page: month and year read-only, month buttons, day-name format and
// start of week, with a live preview. The edited values live in the page's controls and in the
// preview until the frame applies the page; then only the settings whose control changed are
// written to the first selected calendar, through its setters.
class ppAppearance : public PropertyPage
{
    Q_OBJECT

public:
    explicit ppAppearance(QWidget *parent = nullptr);
    ~ppAppearance() override;

    void PropertyPage_SelectionChanged() override;
    void PropertyPage_ApplyChanges() override;

private:
    // The five editing controls; each has a changed marker.
    enum Editor { MonthRO, YearRO, ShowIterration, DayFormat, StartOfWeek, EditorCount };

    void createControls();
    void FillStartOfWeekList();

    // Also run when the page sets a control's value itself.
    void chkMonthRO_Click();
    void chkYearRO_Click();
    void chkShowIterration_Click();
    void cbxStartOfWeek_Click();
    void cbxDayFormat_Click();
    // Marks the control changed, then runs its Click handler.
    void valueChanged(Editor editor);

    std::array<bool, EditorCount> m_dataChanged{};

    std::array<QGroupBox *, 3> Frames{};
    std::array<QLabel *, 2> Labels{};
    QCheckBox *chkMonthRO = nullptr;
    QCheckBox *chkYearRO = nullptr;
    QCheckBox *chkShowIterration = nullptr;
    QComboBox *cbxDayFormat = nullptr;
    QComboBox *cbxStartOfWeek = nullptr;
    Calendar *calPreview = nullptr;
};

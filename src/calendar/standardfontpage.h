#pragma once

#include "propertypage.h"
#include "stdfont.h"

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;

// The stock font page, "StandardFont": edits the calendar's DayFont and DayNameFont. The user
// chooses a property, then its face, size, bold, italic, underline and strikethrough. Each font
// is edited on a copy; applying gives the control a new font object through its setter, for
// each font the user changed. What the user did not touch (a size of 8.25, the weight, the
// character set) stays as it was.
class StandardFontPage : public PropertyPage
{
    Q_OBJECT

public:
    explicit StandardFontPage(QWidget *parent = nullptr);
    ~StandardFontPage() override;

    void PropertyPage_SelectionChanged() override;
    void PropertyPage_ApplyChanges() override;

    // Sizes from 1 to 2048 points are accepted.
    static constexpr double MinSize = 1;
    static constexpr double MaxSize = 2048;

private:
    enum FontProperty { DayFont, DayNameFont, FontCount };

    void createControls();
    void showFont();
    // A change by the user to the shown font.
    template<typename Change>
    void edit(Change &&change);
    void commitFace();
    void commitSize();
    FontProperty current() const;

    std::array<StdFont, FontCount> m_fonts;
    std::array<bool, FontCount> m_fontChanged{};
    bool m_showing = false;

    QComboBox *cbxProperty = nullptr;
    QComboBox *cbxFace = nullptr;
    QComboBox *cbxSize = nullptr;
    QCheckBox *chkBold = nullptr;
    QCheckBox *chkItalic = nullptr;
    QCheckBox *chkUnderline = nullptr;
    QCheckBox *chkStrikethrough = nullptr;
    QLabel *lblSample = nullptr;
};

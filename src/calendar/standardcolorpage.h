#pragma once

#include "propertypage.h"

#include <array>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;

// The stock colour page, "StandardColor": edits the calendar's DayColor and DayNameColor. The
// user chooses a property, then either a system colour by name (kept as a reference, so it
// follows the desktop's colours) or a colour of his own by its red, green and blue. Applying
// writes, through the control's setter, each colour the user changed.
class StandardColorPage : public PropertyPage
{
    Q_OBJECT

public:
    explicit StandardColorPage(QWidget *parent = nullptr);
    ~StandardColorPage() override;

    void PropertyPage_SelectionChanged() override;
    void PropertyPage_ApplyChanges() override;

private:
    enum ColorProperty { DayColor, DayNameColor, ColorCount };

    void createControls();
    void showColor();
    void edit(quint32 color);
    void systemColorChosen();
    void customColorChanged();
    void cmdChoose_Click();
    ColorProperty current() const;

    std::array<quint32, ColorCount> m_colors{};
    std::array<bool, ColorCount> m_colorChanged{};
    bool m_showing = false;

    QComboBox *cbxProperty = nullptr;
    QListWidget *lstSystemColors = nullptr;
    QSpinBox *spnRed = nullptr;
    QSpinBox *spnGreen = nullptr;
    QSpinBox *spnBlue = nullptr;
    QPushButton *cmdChoose = nullptr;
    QLabel *lblSample = nullptr;
};

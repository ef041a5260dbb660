#pragma once

#include <QString>

class QWidget;

// Shows the item dialogs' notices ("Time cannot be blank." and the like). Behind an interface
// so that tests can record them instead of waiting on a modal box.
class NoticeBox
{
public:
    virtual ~NoticeBox() = default;

    // Shows the text to the user and returns when they have read it.
    virtual void showNotice(QWidget *parent, const QString &text) = 0;

    // A modal message box titled AppTitle, with an information icon and an OK button.
    static NoticeBox &standard();
};

#include "noticebox.h"

#include "appinfo.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

namespace {

class StandardNoticeBox : public NoticeBox
{
public:
    void showNotice(QWidget *parent, const QString &text) override
    {
        QMessageBox box(QMessageBox::Information, AppInfo::AppTitle, text, QMessageBox::Ok, parent);
        box.setTextFormat(Qt::PlainText);
        // A short notice would make the box too narrow for its title beside the frame's
        // buttons; the box sizes itself, so widen it through its layout.
        if (auto *grid = qobject_cast<QGridLayout *>(box.layout())) {
            const int titleRoom = box.fontMetrics().horizontalAdvance(AppInfo::AppTitle) * 3 / 2 + 120;
            grid->addItem(new QSpacerItem(titleRoom, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                          grid->rowCount(), 0, 1, grid->columnCount());
        }
        // Over its dialog only: a reminder shown meanwhile stays answerable.
        box.setWindowModality(Qt::WindowModal);
        box.exec();
    }
};

} // namespace

NoticeBox &NoticeBox::standard()
{
    static StandardNoticeBox box;
    return box;
}

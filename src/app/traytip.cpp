#include "traytip.h"

#include "appinfo.h"
#include "clocktime.h"
#include "notifyshell.h"

#include <QCoreApplication>
#include <QLocale>

namespace TrayTip {

namespace {

// Enough for "Next: 14:00 " and a word or two, whatever the status takes.
constexpr qsizetype LeastForNext = 24;

qsizetype bytes(const QString &text)
{
    return text.toLocal8Bit().size();
}

} // namespace

QString text(const std::optional<Next> &next, const QDate &today, const QString &syncStatus)
{
    const QString title = AppInfo::AppTitle;
    QString tip = title;
    if (next) {
        // Another day's reminder says its day, or it would read as today's.
        const bool saysItsDay = !ClockTime::read(next->text.section(u' ', 0, 0));
        const QString when = next->moment.date() == today || saysItsDay
                                 ? QString()
                                 : QLocale().toString(next->moment.date(), QStringLiteral("ddd d MMM "));
        const QString line = QCoreApplication::translate("TrayTip", "Next: %1").arg(when + next->text);
        const qsizetype room = qsizetype(sizeof(TrayIconRecord::szTip)) - 1 - bytes(title) - 1
                               - (syncStatus.isEmpty() ? 0 : bytes(syncStatus) + 1);
        tip += u'\n' + NotifyIcon::fitTip(line, std::max(room, LeastForNext));
    }
    if (!syncStatus.isEmpty())
        tip += u'\n' + syncStatus;
    return NotifyIcon::fitTip(tip);
}

} // namespace TrayTip

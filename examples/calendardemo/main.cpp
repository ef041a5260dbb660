// Shows a calendar with a log of its events and a button that opens its property pages, as a
// form designer would show them.

#include "calendar.h"
#include "calendarerror.h"
#include "propertypageframe.h"
#include "stdfont.h"
#include "storedsettings.h"

#include <QApplication>
#include <QFont>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Month names come from the default locale while the order stays fixed: 5 March 2024 reads "05 Mar
// 2024" in English. An invalid date gives an empty string.
QString dateText(const QDate &date)
{
    return QLocale().toString(date, QStringLiteral("dd MMM yyyy"));
}

QString settingsText(const Calendar &calendar)
{
    // Each arg() fills the lowest-numbered marker still left, so the calls must keep the order of
    // the markers. The colours print as eight hex digits padded with zeros: a value of 255 reads
    // 000000ff.
    return QStringLiteral("StartOfWeek %1, DayNameFormat %2, ShowIterrationButtons %3, MonthReadOnly %4, "
                          "YearReadOnly %5, DayFont %6 %7, DayNameFont %8 %9, DayColor %10, DayNameColor %11")
        .arg(calendar.StartOfWeek())
        .arg(calendar.DayNameFormat())
        .arg(calendar.ShowIterrationButtons())
        .arg(calendar.MonthReadOnly())
        .arg(calendar.YearReadOnly())
        .arg(calendar.DayFont()->Name())
        .arg(calendar.DayFont()->Size())
        .arg(calendar.DayNameFont()->Name())
        .arg(calendar.DayNameFont()->Size())
        .arg(calendar.DayColor(), 8, 16, QLatin1Char('0'))
        .arg(calendar.DayNameColor(), 8, 16, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));

    // Made on the stack after app, so the window and its child widgets are gone before the
    // application object is.
    QWidget window;
    window.setObjectName(QStringLiteral("frmCalendarDemo"));
    window.setWindowTitle(QStringLiteral("Calendar"));
    QFont font(QStringLiteral("MS Sans Serif"));
    // 8.25 points come to 11 pixels at 96 dpi. The child widgets inherit this font from the
    // window.
    font.setPointSizeF(8.25);
    window.setFont(font);

    auto *calendar = new Calendar(&window);
    calendar->setObjectName(QStringLiteral("Calendar1"));
    calendar->setFixedSize(calendar->sizeHint());

    auto *log = new QPlainTextEdit(&window);
    log->setObjectName(QStringLiteral("txtLog"));
    log->setReadOnly(true);
    log->setMinimumWidth(360);

    auto *cmdProperties = new QPushButton(QStringLiteral("&Properties..."), &window);
    cmdProperties->setObjectName(QStringLiteral("cmdProperties"));

    auto *left = new QVBoxLayout;
    left->addWidget(calendar);
    left->addWidget(cmdProperties);
    left->addStretch();
    auto *layout = new QHBoxLayout(&window);
    layout->addLayout(left);
    // The log alone has a stretch factor, so it takes the extra width when the window grows.
    layout->addWidget(log, 1);

    // The flag passed by reference is left as it came, so logging does not influence the change.
    QObject::connect(calendar, &Calendar::WillChangeDate, calendar, [log](QDate NewDate, bool &) {
        log->appendPlainText(QStringLiteral("WillChangeDate %1").arg(dateText(NewDate)));
    });
    QObject::connect(calendar, &Calendar::DateChange, calendar, [log](QDate OldDate, QDate NewDate) {
        log->appendPlainText(QStringLiteral("DateChange %1 -> %2").arg(dateText(OldDate), dateText(NewDate)));
    });
    QObject::connect(calendar, &Calendar::Click, calendar, [log] { log->appendPlainText(QStringLiteral("Click")); });
    QObject::connect(calendar, &Calendar::DblClick, calendar,
                     [log] { log->appendPlainText(QStringLiteral("DblClick")); });

    // Each click builds a new frame on the stack, and exec() returns once it is closed. Capturing
    // window by reference holds because window outlives app.exec().
    QObject::connect(cmdProperties, &QPushButton::clicked, &window, [&window, calendar, log] {
        PropertyPageFrame frame(&window);
        frame.addCalendarPages();
        frame.setSelectedControls({calendar});
        // Connected before exec(), which blocks. The text is built when the signal arrives, so it
        // shows the calendar's values at that moment.
        QObject::connect(&frame, &PropertyPageFrame::applied, &frame,
                         [calendar, log] { log->appendPlainText(QStringLiteral("Applied: ") + settingsText(*calendar)); });
        frame.exec();
    });

    log->appendPlainText(QStringLiteral("Start: ") + settingsText(*calendar));
    window.show();
    return app.exec();
}

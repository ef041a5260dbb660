// How long the calendar takes to paint, beside Qt's own month calendar of the same size, and
// what the two-cell repaint of a day change saves against a full repaint.
//
//   bench_calendarpaint [iterations]      (runs headless unless QT_QPA_PLATFORM says otherwise)

#include "calendar.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QElapsedTimer>
#include <QImage>
#include <QLocale>

#include <cstdio>
#include <functional>

namespace {

// Mean milliseconds of one run of work, after a few runs to warm up.
double timeOf(int iterations, const std::function<void(int)> &work)
{
    for (int i = 0; i < 20; ++i)
        work(i);
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < iterations; ++i)
        work(i);
    return double(timer.nsecsElapsed()) / 1e6 / iterations;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedKingdom));
    QApplication app(argc, argv);
    const int iterations = argc > 1 ? std::max(1, atoi(argv[1])) : 500;

    const QSize size(232, 183);
    QWidget window;
    window.resize(size.width() * 2 + 10, size.height());
    auto *calendar = new Calendar(&window);
    calendar->UserControl_InitProperties();
    calendar->setGeometry(QRect(QPoint(0, 0), size));
    calendar->setValue(QDate(1999, 3, 10));
    auto *reference = new QCalendarWidget(&window);
    reference->setGeometry(QRect(QPoint(size.width() + 10, 0), size));
    reference->setSelectedDate(QDate(1999, 3, 10));
    window.show();
    app.processEvents();

    const qreal ratio = calendar->devicePixelRatioF();
    QImage target(size * ratio, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(ratio);

    // Whole widget into an image: ours composes its picture afresh, then the widget and its
    // navigation children are rendered; Qt's renders its navigation bar and table.
    const double ours = timeOf(iterations, [&](int) {
        calendar->Refresh();
        calendar->render(&target);
    });
    const double theirs = timeOf(iterations, [&](int i) {
        reference->setSelectedDate(QDate(1999, 3, 10 + i % 2)); // something to draw anew
        reference->render(&target);
    });

    // The calendar's own drawing: a day change inside the month (two cells) against a full
    // repaint, each ending with the pixels in the screen image.
    const double partial = timeOf(iterations, [&](int i) { calendar->setDay(i % 2 ? 20 : 10); });
    const double full = timeOf(iterations, [&](int) { calendar->Refresh(); });

    std::printf("Painting at %dx%d, device pixel ratio %.2f, %d iterations\n", size.width(), size.height(), ratio,
                iterations);
    std::printf("  Calendar, full paint + render   %8.3f ms\n", ours);
    std::printf("  QCalendarWidget, render         %8.3f ms\n", theirs);
    std::printf("  ratio Calendar / QCalendarWidget %7.2f\n", ours / theirs);
    std::printf("  Calendar, day change (partial)  %8.3f ms\n", partial);
    std::printf("  Calendar, Refresh (full)        %8.3f ms\n", full);
    std::printf("  ratio partial / full            %8.2f\n", partial / full);
    return 0;
}

#pragma once

#include <QApplication>
#include <QTest>

namespace TestSupport {

// Pins what the machine would otherwise decide: the locale (English, United Kingdom), so
// that day and month names are fixed. Call before any widget is created.
void pinEnvironment();

// After the application object exists: the font faces the forms ask for.
void pinFonts();

} // namespace TestSupport

// QTEST_MAIN with the pinned environment.
#define VANTLE_TEST_MAIN(TestClass)                                                                \
    int main(int argc, char **argv)                                                                \
    {                                                                                              \
        TestSupport::pinEnvironment();                                                             \
        QApplication app(argc, argv);                                                              \
        TestSupport::pinFonts();                                                                   \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

#pragma once

#include <QApplication>
#include <QTest>

namespace TestSupport {

// Pins what the machine would otherwise decide: the locale (English, United Kingdom), so
// that day and month names are fixed. Call before any widget is created.
void pinEnvironment();

// After the application object exists: the font faces the forms ask for.
void pinFonts();

// A path below the test's data folder (tests/<folder>/data), which ctest names in the
// environment: a path compiled in would differ between clones and defeat the compiler cache.
QString testDataPath(const QString &relative);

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

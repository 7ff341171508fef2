// Entry point of every test executable: the environment's defaults, the application object, then
// GoogleTest. Built three times: with a QApplication (offscreen) for tests of widgets, with
// TYPORIA_TEST_NO_WIDGETS a QGuiApplication (offscreen) for libraries that draw without widgets,
// and with TYPORIA_TEST_NO_DISPLAY a QCoreApplication for the libraries that have no window, which
// so run without any display.
#ifdef TYPORIA_TEST_NO_DISPLAY
#include <QCoreApplication>
using TTestApplication = QCoreApplication;
#elif defined(TYPORIA_TEST_NO_WIDGETS)
#include <QGuiApplication>
using TTestApplication = QGuiApplication;
#else
#include <QApplication>
using TTestApplication = QApplication;
#endif
#include <QTemporaryDir>
#include <cstring>
#include <gtest/gtest.h>

namespace {

// The build lists the cases (for CTest) where there is no display and none of the tests'
// environment: the list needs no application.
bool OnlyListing(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

// Tests and the programs they start read the folders from the environment; a value given there
// wins over the one compiled in.
void SetDefault(const char* name, const char* value) {
    if (qEnvironmentVariableIsEmpty(name))
        qputenv(name, value);
}

} // namespace

int main(int argc, char** argv) {
    SetDefault("TYPORIA_PROGRAM_DIR", TYPORIA_DEFAULT_PROGRAM_DIR);
    SetDefault("TYPORIA_SOURCE_DIR", TYPORIA_DEFAULT_SOURCE_DIR);
    if (OnlyListing(argc, argv)) {
        ::testing::InitGoogleTest(&argc, argv);
        return RUN_ALL_TESTS();
    }
    // Qt wants a private runtime folder; without one it warns on every start.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    TTestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

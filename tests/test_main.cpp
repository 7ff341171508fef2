// Entry point of every test executable: the environment's defaults, a QApplication (offscreen),
// then GoogleTest.
#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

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
    // Qt wants a private runtime folder; without one it warns on every start.
    QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR") && runtime.isValid())
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Checks how names written in the Windows manner, with backslashes and any letter case, are turned
 * into real paths below the program folder. The fixture makes a small tree with mixed-case names
 * and sets it as the program folder; the tests then compare ProgramFolderPath's answers with the
 * spelling on disk. Letter case matters in these comparisons, even where the lookup ignores it.
 */
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

void Touch(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

struct ProgramFolderTest : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Courses/Full")));
        Touch(dir.path() + QStringLiteral("/Courses/Full/L_01.TXT"));
        Touch(dir.path() + QStringLiteral("/interface.zlb"));
        SetProgramFolder(dir.path());
    }
    // The program folder is shared state, so it is cleared before the temporary tree is deleted.
    void TearDown() override { SetProgramFolder(QString()); }
};

} // namespace

TEST_F(ProgramFolderTest, ExactNamesAndBackslashes) {
    // ProgramFolder() ends in a slash, so names are appended directly.
    const QString root = dir.path() + QLatin1Char('/');
    EXPECT_EQ(ProgramFolder(), root);
    EXPECT_EQ(ProgramFolderPath(QStringLiteral("interface.zlb")), root + QStringLiteral("interface.zlb"));
    EXPECT_EQ(ProgramFolderPath(QStringLiteral("Courses\\Full\\L_01.TXT")),
              root + QStringLiteral("Courses/Full/L_01.TXT"));
}

TEST_F(ProgramFolderTest, CaseInsensitiveMatchGivesTheRealName) {
    const QString root = dir.path() + QLatin1Char('/');
    EXPECT_EQ(ProgramFolderPath(QStringLiteral("courses\\full\\l_01.txt")),
              root + QStringLiteral("Courses/Full/L_01.TXT"));
    EXPECT_EQ(ProgramFolderPath(QStringLiteral("INTERFACE.ZLB")), root + QStringLiteral("interface.zlb"));
    // A mask keeps its wildcard part; the folders before it are still resolved.
    EXPECT_EQ(ProgramFolderPath(QStringLiteral("courses\\full\\l_*.txt")),
              root + QStringLiteral("Courses/Full/l_*.txt"));
    // A name that matches nothing is kept as written from there on.
    EXPECT_EQ(ProgramFolderPath(QStringLiteral("courses\\poems\\PM_01.txt")),
              root + QStringLiteral("Courses/poems/PM_01.txt"));
}

#include "ProgramRun.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(Program, StartsOnAFreshFolderCreatesTheDatabaseAndEndsCleanly) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Start();
    ASSERT_TRUE(run.StaysUp(3000)) << run.Output().toStdString();
    EXPECT_TRUE(QFile::exists(run.File(QStringLiteral("data/typoria.db"))));
    EXPECT_EQ(run.Terminate(), 0) << run.Output().toStdString();
}

// A start-up step that fails shows its message and the program ends with an error code; it never
// runs a message loop without a frame, and the database is not touched.
TEST(Program, AMissingInterfaceArchiveEndsTheStart) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    ASSERT_TRUE(QFile::remove(run.File(QStringLiteral("interface.zlb"))));
    run.Start();
    run.StaysUp(2000); // the error report waits for the user
    EXPECT_EQ(run.Terminate(), 1) << run.Output().toStdString();
    EXPECT_FALSE(QFile::exists(run.File(QStringLiteral("data/typoria.db"))));
}

TEST(Program, AMissingDatabaseFolderEndsTheStart) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    QFile ini(run.File(QStringLiteral("typoria.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[DbOptions]\nDBLocal=0\nDBPath=no/such/folder\n");
    ini.close();
    run.Start();
    run.StaysUp(2000);
    EXPECT_EQ(run.Terminate(), 1) << run.Output().toStdString();
}

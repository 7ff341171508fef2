#include "ProgramRun.h"

#include <QFile>
#include <QStringList>
#include <QVariant>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(Program, StartsOnAFreshFolderCreatesTheDatabaseAndEndsCleanly) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Start();
    ASSERT_TRUE(run.WaitForWindow()) << run.Output();
    EXPECT_TRUE(QFile::exists(run.File(QStringLiteral("data/typoria.db"))));
    EXPECT_EQ(run.Terminate(), 0) << run.Output();
}

// A start-up step that fails shows its message and the program ends with an error code; it never
// runs a message loop without a frame, and the database is not touched.
TEST(Program, AMissingInterfaceArchiveEndsTheStart) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    ASSERT_TRUE(QFile::remove(run.File(QStringLiteral("interface.zlb"))));
    run.Start();
    ASSERT_TRUE(run.WaitForWindow()) << run.Output(); // the error report waits for the user
    EXPECT_EQ(run.Terminate(), 1) << run.Output();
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
    ASSERT_TRUE(run.WaitForWindow()) << run.Output(); // the error report
    EXPECT_EQ(run.Terminate(), 1) << run.Output();
}

// Without the students window at start-up, the last student is logged on again by himself; the
// session ends with the program.
TEST(Program, LogsTheLastStudentOnAgainWhenTheStudentsWindowIsNotWanted) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    run.Start(); // creates the database; the students window waits for a student
    ASSERT_TRUE(run.WaitForWindow()) << run.Output();
    ASSERT_EQ(run.Terminate(), 0) << run.Output();
    run.Query(QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") "
                             "VALUES (-1, 'Ala', -1, 'W')"));
    const QStringList ids = run.Query(QStringLiteral("SELECT \"ID_STUDENT\" FROM \"student\""));
    ASSERT_EQ(ids.size(), 1);
    QFile ini(run.File(QStringLiteral("typoria.ini")));
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write(QStringLiteral("[Options]\nShowLogonAtStartup=0\nLastID_STUDENT=%1\nLastID_GROUP=-1\n")
                  .arg(ids.front())
                  .toUtf8());
    ini.close();

    run.Start();
    const QString menu = QString::fromUtf8("menu główne");
    bool loggedOn = false;
    for (int i = 0; i < 500 && !loggedOn; ++i) {
        loggedOn = run.Query(QStringLiteral("SELECT \"INFO1\" FROM \"SESSIONS\" WHERE \"ID_STUDENT\" = ?"),
                             {ids.front().toInt()}) == QStringList{menu};
        if (!loggedOn) {
            ASSERT_TRUE(run.StaysUp(20)) << run.Output();
        }
    }
    EXPECT_TRUE(loggedOn);
    EXPECT_EQ(run.Terminate(), 0) << run.Output();
    EXPECT_TRUE(run.Query(QStringLiteral("SELECT \"ID_SESSION\" FROM \"SESSIONS\"")).isEmpty());
}

// A settings file that is a FIFO used to hang the start in open() with no window: it is not even
// opened now, the program starts on defaults and ends cleanly, and the FIFO is left as it was.
TEST(Program, SettingsFileThatIsAFifoDoesNotHangTheStart) {
    ProgramRun run;
    ASSERT_TRUE(run.Valid());
    const QString ini = run.File(QStringLiteral("typoria.ini"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(ini).constData(), 0644), 0);
    run.Start();
    ASSERT_TRUE(run.WaitForWindow()) << run.Output();
    EXPECT_TRUE(QFile::exists(run.File(QStringLiteral("data/typoria.db"))));
    EXPECT_EQ(run.Terminate(), 0) << run.Output();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(ini).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The session protocol between workstations, with the second workstation a real process.
#include "StoreFixture.h"
#include "common/Clock.h"
#include "support/FakeClock.h"
#include "support/RawSql.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace {

// Counts the rows of all workstations, not just this one's. The name goes into the SQL in double
// quotes, so its case has to match the table's: "locks" but "SESSIONS". COUNT(*) gives one row
// even for an empty table, so front() has something to read.
int Rows(TDM& dm, const char* table) {
    return TRawSql(dm)
        .Select(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(QLatin1String(table)))
        .front()
        .value(0)
        .toInt();
}

} // namespace

// Starts each test with an open database, two students outside any group (group -1) and nobody
// logged on. The second workstation is a TPeer on the same program folder.
class SessionTest : public BothBackends {
protected:
    void SetUp() override {
        BothBackends::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function. Without
        // this check the code would go on to Open() with no server database behind it.
        if (HasFatalFailure() || IsSkipped())
            return;
        Open();
        Ala = AddStudent(QStringLiteral("Ala"));
        Ola = AddStudent(QStringLiteral("Ola"));
    }
    // Numbers go to the peer as command-line text.
    QString N(int v) const { return QString::number(v); }
    int Ala = 0, Ola = 0;
};

TEST_P(SessionTest, LogonWritesOwnRowsAndLogoffRemovesThem) {
    // Logon returns 0 when it succeeds and -1 when it is refused. The peer prints the same result
    // after the word "logon".
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    EXPECT_NE(Dm->SessionId(), -1);
    EXPECT_EQ(Dm->LoggedStudent(), Ala);
    EXPECT_TRUE(Dm->SessionTimer.isActive());
    const TRecord& s = TRawSql(*Dm).OwnSession().Current();
    EXPECT_EQ(s.AsInteger(QStringLiteral("ID_SESSION")), Dm->SessionId());
    EXPECT_EQ(s.AsText(QStringLiteral("INFO1")), QStringLiteral("logowanie"));
    EXPECT_EQ(s.AsText(QStringLiteral("COMPUTER_NAME")), WorkstationName());
    EXPECT_EQ(s.AsText(QStringLiteral("USER_NAME")), AccountUserName());
    EXPECT_EQ(TRawSql(*Dm).OwnLocks().Current().AsInteger(QStringLiteral("ID_STUDENT")), Ala);

    Dm->UpdateSession(true, QStringLiteral("Wyniki"), QStringLiteral("a"), QStringLiteral("b"));
    TRawSql(*Dm).OwnSession().Refresh();
    EXPECT_EQ(TRawSql(*Dm).OwnSession().Current().AsText(QStringLiteral("INFO1")), QStringLiteral("Wyniki"));
    EXPECT_EQ(TRawSql(*Dm).OwnSession().Current().AsText(QStringLiteral("INFO3")), QStringLiteral("b"));

    // Our own live session survives the purges.
    Dm->PurgeDeadLocks();
    Dm->PurgeDeadSessions();
    EXPECT_EQ(Rows(*Dm, "locks"), 1);
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 1);

    // Logoff undoes all three parts of a logon: the id goes back to -1, the timer stops and the
    // rows leave both tables.
    Dm->Logoff();
    EXPECT_EQ(Dm->SessionId(), -1);
    EXPECT_FALSE(Dm->SessionTimer.isActive());
    EXPECT_EQ(Rows(*Dm, "locks"), 0);
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 0);
}

TEST_P(SessionTest, SecondLogonOnOneCopyRemovesTheFirstSession) {
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    const int first = Dm->SessionId();
    // There is no Logoff in between: this second Logon itself has to take away Ala's session and
    // lock rows, so that one row is left in each table.
    ASSERT_EQ(Dm->Logon(-1, Ola), 0);
    EXPECT_NE(Dm->SessionId(), first);
    const auto rows = TRawSql(*Dm).Select(QStringLiteral("SELECT \"ID_STUDENT\" FROM \"SESSIONS\""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toInt(), Ola);
    EXPECT_EQ(Rows(*Dm, "locks"), 1);
    // And Ala is free again for anyone.
    TPeer peer(Dir.path(), {QStringLiteral("logon-once"), N(-1), N(Ala)});
    EXPECT_EQ(peer.ReadLine(), QStringLiteral("logon 0"));
}

TEST_P(SessionTest, RefusedLogonsReturnMinusOne) {
    EXPECT_EQ(Dm->Logon(-1, 9999), -1); // no such student
    // Ala was added with group -1, so asking for her in group 7 does not match.
    EXPECT_EQ(Dm->Logon(7, Ala), -1);   // the student is not in that group
    EXPECT_EQ(Dm->SessionId(), -1);
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 0);
}

TEST_P(SessionTest, UpdateSessionBeforeLogonChangesNothing) {
    const int before = Rows(*Dm, "SESSIONS");
    Dm->UpdateSession(true, QStringLiteral("x"), QString(), QString());
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), before);
    // An equal row count would miss a row that was overwritten in place, so the text itself is
    // searched for too.
    EXPECT_EQ(TRawSql(*Dm)
                  .Select(QStringLiteral("SELECT COUNT(*) FROM \"SESSIONS\" WHERE \"INFO1\" = 'x'"))
                  .front()
                  .value(0)
                  .toInt(),
              0);
}

TEST_P(SessionTest, StudentLoggedOnElsewhereIsRefusedUntilThatProcessDies) {
    TPeer peer(Dir.path(), {QStringLiteral("logon"), N(-1), N(Ala)});
    // Waiting for this line makes sure the peer already holds Ala before our own attempt;
    // otherwise the two logons would race.
    ASSERT_EQ(peer.ReadLine(), QStringLiteral("logon 0"));
    EXPECT_EQ(Dm->Logon(-1, Ala), -1);
    EXPECT_EQ(Dm->Logon(-1, Ola), 0); // another student is fine
    // With Ola's rows removed here, the one session row counted after the kill can only be the
    // peer's.
    Dm->Logoff();

    peer.Kill(); // its rows stay behind, but its lock is gone with it
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 1);
    // This Logon both succeeds and clears the dead peer's rows: the one session row left carries
    // our new id.
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    const auto rows = TRawSql(*Dm).Select(QStringLiteral("SELECT \"ID_SESSION\" FROM \"SESSIONS\""));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].value(0).toInt(), Dm->SessionId());
    EXPECT_EQ(Rows(*Dm, "locks"), 1);
}

TEST_P(SessionTest, OurSessionBlocksTheOtherProcessAndLogoffFreesIt) {
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    {
        TPeer peer(Dir.path(), {QStringLiteral("logon-once"), N(-1), N(Ala)});
        EXPECT_EQ(peer.ReadLine(), QStringLiteral("logon -1"));
    }
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 1); // the peer's purge kept our live rows
    // The first peer was ended by its destructor at the closing brace, so just our own session
    // stood in the way of the next one.
    Dm->Logoff();
    TPeer peer(Dir.path(), {QStringLiteral("logon-once"), N(-1), N(Ala)});
    EXPECT_EQ(peer.ReadLine(), QStringLiteral("logon 0"));
}

TEST_P(SessionTest, LogoffReleasesItsLockEvenWhenItsRowsCannotBeDeleted) {
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    {
        // Another workstation holds the write lock: the deletes of Logoff fail after the busy wait.
        TPeer writer(Dir.path(), {QStringLiteral("hold"), QStringLiteral("1")});
        ASSERT_EQ(writer.ReadLine(), QStringLiteral("ready"));
        // Logoff may not throw here, and it has to forget the session and leave no transaction
        // open although its rows stay in the table.
        Dm->Logoff();
        EXPECT_EQ(Dm->SessionId(), -1);
        EXPECT_FALSE(Dm->InTransaction());
        // Ends the write lock, so that the peer started below can write its own logon rows.
        writer.Kill();
    }
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 1); // left behind ...
    TPeer peer(Dir.path(), {QStringLiteral("logon-once"), N(-1), N(Ala)});
    EXPECT_EQ(peer.ReadLine(), QStringLiteral("logon 0")); // ... but not locking Ala out
}

TEST_P(SessionTest, CloseDatabaseStoresTheLoggedPairOnlyWhenLoggedOn) {
    // 4242 is no student's key here. It serves as a marker: closing without a logon must leave it
    // as it is.
    PrgReg->Write(OptKeys::LastID_STUDENT, 4242);
    Dm->CloseDatabase();
    EXPECT_EQ(PrgReg->Read(OptKeys::LastID_STUDENT), 4242);
    Open();
    ASSERT_EQ(Dm->Logon(-1, Ola), 0);
    TRawSql{*Dm}.Student().First(); // the cursor wanders off; the logged pair is what counts
    Dm->CloseDatabase();
    EXPECT_EQ(PrgReg->Read(OptKeys::LastID_STUDENT), Ola);
    EXPECT_EQ(PrgReg->Read(OptKeys::LastID_GROUP), -1);
    EXPECT_FALSE(Dm->Connected());
    Open();
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 0);
    // Nothing moved the cursor after Open(), so opening the database itself put it on the stored
    // student.
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(QStringLiteral("ID_STUDENT")), Ola);
}

TEST_P(SessionTest, RowsOfTheStudentGoToTheLoggedPairWhereverTheCursorIs) {
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    // Puts the cursor on Ola while Ala is logged on. The new practice row must still get Ala's
    // key, and afterwards the student cursor stands on Ala again.
    ASSERT_TRUE(TRawSql{*Dm}.Student().Locate({{QStringLiteral("ID_STUDENT"), Ola}}));
    TRecord p = TRawSql{*Dm}.Practice().NewRecord();
    p.SetFloat(QStringLiteral("CPM"), 99);
    EXPECT_EQ(TRawSql{*Dm}.Practice().Append(p).AsInteger(QStringLiteral("ID_STUDENT")), Ala);
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(QStringLiteral("ID_STUDENT")), Ala);

    // Another workstation deletes the logged-on student: the write fails instead of landing elsewhere.
    TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {Ala});
    // Moves the cursor to Ola, the one student left. A fallback to the cursor would give the new
    // row her key; NewRecord throws instead, and the count stays at the one row appended earlier.
    TRawSql{*Dm}.Student().First();
    EXPECT_THROW(TRawSql{*Dm}.Practice().NewRecord(), EDBError);
    EXPECT_EQ(
        TRawSql(*Dm).Select(QStringLiteral("SELECT COUNT(*) FROM \"practice\"")).front().value(0).toInt(), 1);
}

TEST_P(SessionTest, TimerTickSwallowsABusyDatabaseWhileAPageCallSeesIt) {
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    TPeer writer(Dir.path(), {QStringLiteral("hold"), QStringLiteral("1")});
    ASSERT_EQ(writer.ReadLine(), QStringLiteral("ready"));
    // A direct call runs the timer's handlers inside this statement, with no event loop and no
    // waiting, so an exception from them would surface here.
    EXPECT_NO_THROW(QMetaObject::invokeMethod(&Dm->SessionTimer, "timeout", Qt::DirectConnection));
    EXPECT_THROW(Dm->UpdateSession(true, QStringLiteral("Menu")), EDBError);
    writer.Kill();
    // The same call that just threw works once the writer is gone, and the session outlived both
    // failed writes.
    EXPECT_NO_THROW(Dm->UpdateSession(true, QStringLiteral("Menu")));
    EXPECT_NE(Dm->SessionId(), -1);
}

TEST_P(SessionTest, PingsTakeTheProgramClockAndOnlyALostLockEndsASession) {
    const QDateTime start(QDate(2026, 2, 9), QTime(7, 30));
    TFakeClock clock(start);
    // Has to stand before Logon, or LOGON_TIME would come from the real clock and not equal start.
    TClockOverride useClock(clock);
    ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    // Refresh rereads the row before each check. The plain auto return type hands back a copy of
    // the record, not a reference into the table.
    auto own = [&] {
        TRawSql(*Dm).OwnSession().Refresh();
        return TRawSql(*Dm).OwnSession().Current();
    };
    EXPECT_EQ(own().AsDateTime(QStringLiteral("LOGON_TIME")), start);
    EXPECT_EQ(own().AsDateTime(QStringLiteral("PING_TIME")), start);

    // The session timer's ping carries the clock's time; the logon time stays.
    clock.Advance(5000);
    QMetaObject::invokeMethod(&Dm->SessionTimer, "timeout", Qt::DirectConnection);
    // Advance counts in milliseconds: 5000 moves the clock from 7:30:00 to 7:30:05.
    EXPECT_EQ(own().AsDateTime(QStringLiteral("PING_TIME")), start.addSecs(5));
    EXPECT_EQ(own().AsDateTime(QStringLiteral("LOGON_TIME")), start);

    // A day without a ping does not end a session whose process lives and holds its lock: another
    // workstation's logon purges around it and is refused.
    clock.Advance(24 * 3600 * 1000);
    {
        TPeer peer(Dir.path(), {QStringLiteral("logon-once"), N(-1), N(Ala)});
        EXPECT_EQ(peer.ReadLine(), QStringLiteral("logon -1"));
    }
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 1);

    // A workstation that dies leaves rows with a fresh ping behind; the purge removes them at once.
    TPeer dying(Dir.path(), {QStringLiteral("logon"), N(-1), N(Ola)});
    ASSERT_EQ(dying.ReadLine(), QStringLiteral("logon 0"));
    dying.Kill();
    // Two rows: our live one and the one the killed peer left. The purges below must tell them
    // apart by the lock, since ours has the older ping.
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 2);
    Dm->PurgeDeadLocks();
    Dm->PurgeDeadSessions();
    EXPECT_EQ(Rows(*Dm, "SESSIONS"), 1);
    EXPECT_EQ(Rows(*Dm, "locks"), 1);
    EXPECT_EQ(own().AsInteger(QStringLiteral("ID_SESSION")), Dm->SessionId());
}

// Runs each test once per backend. BackendName supplies the ending of the test's name, such as
// /SQLite, so the two names must differ and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(, SessionTest, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

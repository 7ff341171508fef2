// What only a database server has: connection settings and libpq's password sources, a database
// that is not ours, and a server that restarts under a working classroom.
#include "StoreFixture.h"
#include "store/DatabaseCopy.h"
#include "support/RawSql.h"

#include <QFile>
#include <QSettings>
#include <sys/stat.h>

namespace {

class ServerTest : public StoreFixture {
protected:
    TBackend Backend() const override { return TBackend::PostgreSQL; }
    void TearDown() override {
        for (const char* name : {"PGPASSFILE", "PGSERVICEFILE"})
            qunsetenv(name);
        StoreFixture::TearDown();
    }
    // A role that must give a password, owning this test's database.
    void PasswordRole() {
        TTestServer::Admin({QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                           "'typoria_pw') THEN CREATE ROLE typoria_pw LOGIN; END IF; END $$"),
                            QStringLiteral("ALTER ROLE typoria_pw PASSWORD 'Tajne-123'"),
                            QStringLiteral("ALTER DATABASE %1 OWNER TO typoria_pw").arg(Database)});
    }
    // libpq's password file, private as libpq requires.
    void PasswordFile(const QString& password) {
        const QString name = Dir.path() + QStringLiteral("/pgpass");
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("*:*:*:typoria_pw:%1\n").arg(password).toUtf8());
        f.close();
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        qputenv("PGPASSFILE", QFile::encodeName(name));
    }
    EDBConnectFailed::TReason FailureOf() {
        Dm = std::make_unique<TDM>(PrgReg);
        try {
            Dm->OpenDatabase();
        } catch (const EDBConnectFailed& e) {
            EXPECT_FALSE(Dm->Connected());
            return e.Reason;
        }
        ADD_FAILURE() << "the database opened";
        return EDBConnectFailed::TReason::Other;
    }
};

using R = EDBConnectFailed::TReason;

TEST_F(ServerTest, ConnectionFailuresAreToldApartAndAPasswordComesOnlyFromLibpqSources) {
    if (HasFatalFailure() || IsSkipped())
        return;
    PasswordRole();
    UseServer(Database, QStringLiteral("typoria_pw"));
    qputenv("PGPASSFILE", QFile::encodeName(Dir.path() + QStringLiteral("/none"))); // no password anywhere
    EXPECT_EQ(FailureOf(), R::NoPassword);
    PasswordFile(QStringLiteral("wrong"));
    EXPECT_EQ(FailureOf(), R::BadPassword);
    PasswordFile(QStringLiteral("Tajne-123"));
    Open();
    EXPECT_TRUE(HasTable(QStringLiteral("student")));
    Dm.reset();

    Settings->Write(OptKeys::DBName, QStringLiteral("typoria_no_such_db"));
    EXPECT_EQ(FailureOf(), R::NoDatabase);
    UseServer(Database);
    Settings->Write(OptKeys::DBPort, TTestServer::Port() + 1); // nobody listens there
    EXPECT_EQ(FailureOf(), R::Unreachable);
    // A service name may not smuggle in options of its own, and the engine must be one we know.
    UseServer(Database);
    Settings->Write(OptKeys::DBService, QStringLiteral("x host=/tmp"));
    EXPECT_EQ(FailureOf(), R::BadSettings);
    Settings->Write(OptKeys::DBService, QString());
    Settings->Write(OptKeys::DBEngine, QStringLiteral("mysql"));
    EXPECT_EQ(FailureOf(), R::BadSettings);
}

TEST_F(ServerTest, AServiceFileNamesTheWholeConnection) {
    if (HasFatalFailure() || IsSkipped())
        return;
    const QString name = Dir.path() + QStringLiteral("/pg_service.conf");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QStringLiteral("[klasa]\nhost=%1\nport=%2\ndbname=%3\nuser=%4\n")
                .arg(TTestServer::Host())
                .arg(TTestServer::Port())
                .arg(Database, TTestServer::User())
                .toUtf8());
    f.close();
    qputenv("PGSERVICEFILE", QFile::encodeName(name));
    for (const auto* key : {&OptKeys::DBHost, &OptKeys::DBName, &OptKeys::DBUser})
        Settings->WriteString(QLatin1String(key->Section), QLatin1String(key->Name), QString());
    Settings->Write(OptKeys::DBPort, 0);
    Settings->Write(OptKeys::DBService, QStringLiteral("klasa"));
    // Without a DBName of its own the service's database counts.
    QSettings raw(Settings->FileName(), QSettings::IniFormat);
    raw.remove(QStringLiteral("DbOptions/DBName"));
    raw.sync();
    Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
    // libpq would read a FIFO or a device named as the service file for ever: refused first.
    const QString fifo = Dir.path() + QStringLiteral("/service.fifo");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    PrgReg = Settings.get();
    for (const QString& hostile : {fifo, QStringLiteral("/dev/zero")}) {
        qputenv("PGSERVICEFILE", QFile::encodeName(hostile));
        EXPECT_EQ(FailureOf(), R::BadSettings) << hostile.toStdString();
    }
    PrgReg = Settings.get();
    qputenv("PGSERVICEFILE", QFile::encodeName(name));
    Open();
    EXPECT_EQ(Dm->DBName, QString());
    EXPECT_TRUE(HasTable(QStringLiteral("student")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = current_database() AND "
                                   "datname = ?"),
                    {Database}),
              1);
}

// A classroom's role may read and write every table without owning any: it opens the database as
// it is. Only a schema that needs changing needs the owner, and the message names that role.
TEST_F(ServerTest, ARoleThatOnlyReadsAndWritesTheTablesWorksWithoutChangingThem) {
    if (HasFatalFailure() || IsSkipped())
        return;
    Open(); // the owner (the test's superuser) makes the tables
    Dm.reset();
    TTestServer::Admin({QStringLiteral("DO $$ BEGIN IF NOT EXISTS (SELECT FROM pg_roles WHERE rolname = "
                                       "'typoria_rw') THEN CREATE ROLE typoria_rw LOGIN; END IF; END $$")});
    ExecElsewhere(
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO typoria_rw"));
    UseServer(Database, QStringLiteral("typoria_rw"));
    ASSERT_NO_THROW(Open());
    const int id = AddStudent(QStringLiteral("Ala"));
    EXPECT_GT(id, 0);
    EXPECT_EQ(Dm->Logon(-1, id), 0);
    Dm.reset();

    // A missing index is the owner's to make: the other role is told who that is and changes nothing.
    ExecElsewhere(QStringLiteral("DROP INDEX \"practice_ID_LESSON\""));
    Dm = std::make_unique<TDM>(PrgReg);
    try {
        Dm->OpenDatabase();
        ADD_FAILURE() << "opened a database it cannot bring up to date";
    } catch (const EDBNeedsOwner& e) {
        EXPECT_EQ(e.Owner, TTestServer::User());
        EXPECT_EQ(e.User, QStringLiteral("typoria_rw"));
    }
    EXPECT_FALSE(Dm->Connected());
    Dm.reset();
    UseServer(Database);
    ASSERT_NO_THROW(Open());
    EXPECT_TRUE(HasIndex(QStringLiteral("practice_ID_LESSON")));
}

TEST_F(ServerTest, ADatabaseOfOtherTablesIsLeftAsItIs) {
    if (HasFatalFailure() || IsSkipped())
        return;
    ExecElsewhere(QStringLiteral("CREATE TABLE invoices (id INTEGER)"));
    Dm = std::make_unique<TDM>(PrgReg);
    EXPECT_THROW(Dm->OpenDatabase(), EDBForeign);
    EXPECT_FALSE(Dm->Connected());
    // Not a table of ours was added.
    ExecElsewhere(QStringLiteral("DO $$ BEGIN IF (SELECT COUNT(*) FROM information_schema.tables WHERE "
                                 "table_schema = 'public') <> 1 THEN RAISE 'changed'; END IF; END $$"));
}

TEST_F(ServerTest, ARestartMidSessionIsToldOnceAndLosesNoCommittedRow) {
    if (HasFatalFailure() || IsSkipped())
        return;
    Open();
    const int ala = AddStudent(QStringLiteral("Ala"));
    ASSERT_EQ(Dm->Logon(-1, ala), 0);
    const int session = Dm->SessionId();
    auto practice = [&](double cpm) {
        TRecord p = TRawSql{*Dm}.Practice().NewRecord();
        p.SetFloat(QStringLiteral("CPM"), cpm);
        return TRawSql{*Dm}.Practice().Append(p).AsInteger(QStringLiteral("ID_PRACTICE"));
    };
    {
        TTransactionGuard tx(*Dm);
        practice(100);
        tx.Commit();
    }
    // A save under way when the server goes down is lost as a whole, and says so.
    {
        TTransactionGuard tx(*Dm);
        practice(200);
        ASSERT_TRUE(TTestServer::Restart());
        EXPECT_THROW(
            {
                practice(300);
                tx.Commit();
            },
            EDBConnectionLost);
    }
    EXPECT_FALSE(Dm->InTransaction());
    // The next use connects again: what was committed is there, and the session is ours again.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"practice\"")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"practice\" WHERE \"CPM\" = 100")), 1);
    EXPECT_EQ(Dm->SessionId(), session);
    EXPECT_NO_THROW(Dm->UpdateSession(true, QStringLiteral("Menu")));
    {
        TPeer peer(Dir.path(), {QStringLiteral("logon-once"), QStringLiteral("-1"), QString::number(ala)});
        EXPECT_EQ(peer.ReadLine(), QStringLiteral("logon -1"));
    }
    // A restart while nothing is being written: the first statement after it tells, the next works.
    ASSERT_TRUE(TTestServer::Restart());
    EXPECT_THROW(Dm->UpdateSession(false), EDBConnectionLost);
    EXPECT_NO_THROW(Dm->UpdateSession(false));
    EXPECT_EQ(TRawSql{*Dm}.Practice().RecordCount(), 1);
}

} // namespace

namespace {

// Every row of every table the same on both sides, field by field, in the tables' order.
void ExpectSameRows(TDM& a, TDM& b) {
    for (const TTableDef* def : Schema::AllTables()) {
        TTable ta(a, *def), tb(b, *def);
        ta.Open();
        tb.Open();
        ta.First();
        tb.First();
        ASSERT_EQ(ta.RecordCount(), tb.RecordCount()) << def->Name;
        for (; !ta.Eof(); ta.Next(), tb.Next()) {
            const TRecord &ra = ta.Current(), &rb = tb.Current();
            for (const TFieldDef& f : def->Fields) {
                const QString n = QLatin1String(f.Name);
                const std::string where = std::string(def->Name) + "." + f.Name;
                ASSERT_EQ(ra.IsNull(n), rb.IsNull(n)) << where;
                switch (f.Type) {
                case TFieldType::Real:
                    EXPECT_EQ(ra.AsFloat(n), rb.AsFloat(n)) << where;
                    break;
                case TFieldType::Text:
                    EXPECT_EQ(ra.AsText(n), rb.AsText(n)) << where;
                    break;
                case TFieldType::Date:
                    EXPECT_EQ(ra.AsDate(n), rb.AsDate(n)) << where;
                    break;
                case TFieldType::Time:
                    EXPECT_EQ(ra.AsTime(n), rb.AsTime(n)) << where;
                    break;
                case TFieldType::DateTime:
                    EXPECT_EQ(ra.AsDateTime(n), rb.AsDateTime(n)) << where;
                    break;
                default:
                    EXPECT_EQ(ra.AsInteger(n), rb.AsInteger(n)) << where;
                }
            }
        }
    }
}

} // namespace

TEST_F(ServerTest, AClassroomFolderMovesToTheServerRowForRow) {
    if (HasFatalFailure() || IsSkipped())
        return;
    // The folder: a classroom with a deleted student (a gap in the keys), an exercise saved the way
    // the lesson window saves it, course progress, settings and a game score.
    TDM folder(PrgReg);
    folder.SetEngine(TDbEngine::SQLite);
    folder.DBLocal = false;
    folder.DBPath = DataFolder();
    folder.OpenDatabase();
    TRawSql raw(folder);
    raw.Write(QStringLiteral("INSERT INTO \"group\" (\"NAME\", \"DATE\") VALUES ('3b', '2026-09-01')"));
    const TStudentKey gone = folder.AddStudent(QStringLiteral("Usunięty"), QStringLiteral("M"), 1);
    const TStudentKey zofia = folder.AddStudent(QStringLiteral("Zofia Łęcka"), QStringLiteral("W"), 1);
    ASSERT_TRUE(folder.DeleteStudent(gone));
    {
        TTransactionGuard tx(folder);
        TRecord p(Schema::Practice());
        p.SetInteger(QStringLiteral("ID_STUDENT"), zofia.Student);
        p.SetInteger(QStringLiteral("ID_GROUP"), 1);
        p.SetFloat(QStringLiteral("CPM"), 123.456789012345);
        p.SetDate(QStringLiteral("DATE"), QDate(2026, 3, 4));
        p.SetString(QStringLiteral("DESC"), "Wiersz \xB9\xE6"); // cp1250
        const int practice = folder.AppendPractice(p);
        folder.StoreResults({1, zofia.Student, practice, QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12, 345)),
                             123.5, 2, 97.5, 61.25});
        folder.AppendStatCalc(practice, zofia.Student, {{97, 120, 99, 1, 10, 0.5, 0.25}});
        folder.AppendNetstat(zofia.Student, practice, {{97, 10, 120, 99}, {0xB9, 3, 80, 66.5}});
        tx.Commit();
    }
    folder.ChooseCourse(zofia.Student, 1);
    folder.MarkExerciseDone({zofia.Student, 1, 1, 2, "Ćwiczenie", "a b", "T"}, TDM::TCoursePosition{1, 3});
    raw.Write(QStringLiteral("INSERT INTO \"config\" (\"PARAM\", \"VALUE\") VALUES ('id_group', '1')"));
    folder.AppendScore(Schema::Gallery(), zofia.Student, 4200);

    Open(); // the server's empty database, schema made
    const auto counts = CopyDatabase(folder, *Dm);
    ASSERT_EQ(counts.size(), Schema::AllTables().size());
    for (const TTableCount& c : counts)
        EXPECT_EQ(c.Source, c.Target) << c.Table.toStdString();
    ExpectSameRows(folder, *Dm);
    EXPECT_EQ(Dm->PracticeTotals(zofia.Student).Count, 1);
    // New rows on the server continue after the copied keys.
    EXPECT_GT(Dm->AddStudent(QStringLiteral("Nowy"), QStringLiteral("M"), -1).Student, zofia.Student);

    // A target that holds rows is refused, and nothing is added to it.
    EXPECT_THROW(CopyDatabase(folder, *Dm), ECopyError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"practice\"")), 1);

    // A folder where a workstation is still logged on is not moved: its work would stay behind.
    ASSERT_EQ(folder.Logon(1, zofia.Student), 0);
    Dm.reset();
    TTestServer::DropDatabase(Database);
    Database = TTestServer::NewDatabase();
    UseServer(Database);
    Open();
    EXPECT_THROW(CopyDatabase(folder, *Dm), ECopyError);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\"")), 0);
}

// The database itself: schema, cursors, the pages' queries, transactions and start-up errors.
#include "StoreFixture.h"
#include "common/TextUtils.h"
#include "store/BulkInsert.h"
#include "store/Dialect.h"
#include "store/SessionLocks.h"
#include "support/FuzzReplay.h"
#include "support/RawSql.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <memory>
#include <sqlite3.h>
#include <unistd.h>

namespace {

using Schema::TMigration;
using Schema::TSchemaPlan;

// Key columns that link the tables. The helpers and tests below locate rows by them and read them
// back.
const QString kS = QStringLiteral("ID_STUDENT");
const QString kG = QStringLiteral("ID_GROUP");
const QString kP = QStringLiteral("ID_PRACTICE");

// One finished exercise as the lesson window stores it: a practice row and the student's results row.
int SaveExercise(TDM& dm, int group, int student, double cpm) {
    // Practice and results rows are reached through cursors that follow the current student, so
    // the right student has to be located before either is used.
    EXPECT_TRUE(TRawSql{dm}.Student().Locate({{kS, student}, {kG, group}}));
    // Both rows are written under one guard. If anything throws before Commit, the practice row
    // goes too, and no results row can point at a practice that was not kept.
    TTransactionGuard tx(dm);
    TRecord p = TRawSql{dm}.Practice().NewRecord();
    p.SetFloat(QStringLiteral("CPM"), cpm);
    p.SetDate(QStringLiteral("DATE"), QDate(2026, 3, 4));
    p.SetString(QStringLiteral("DESC"), "Lekcja \xB9\xE6"); // cp1250 "ąć"
    p.SetText(QStringLiteral("TYPE"), QStringLiteral("1"));
    p.SetInteger(QStringLiteral("COUNT"), 80);
    // Append returns the stored row, and the key the database gave it is read from there; the
    // results row needs it below.
    const int practice = TRawSql{dm}.Practice().Append(p).AsInteger(kP);
    TRecord r;
    // A student has one results row in a group. The first save finds none and starts a new record,
    // a later save loads the existing row and changes it.
    if (TRawSql{dm}.Results().Locate({{kG, group}, {kS, student}})) {
        r = TRawSql{dm}.Results().Current();
    } else {
        r = TRawSql{dm}.Results().NewRecord();
    }
    r.SetInteger(kP, practice);
    r.SetFloat(QStringLiteral("CPM"), cpm);
    r.SetDateTime(QStringLiteral("DATE"), QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)));
    // A record that was loaded has a row id and is posted over its old row; a new one has 0 and is
    // appended. Saving 100 and then 150 therefore leaves one row that holds 150.
    if (r.RowId() != 0)
        TRawSql{dm}.Results().Post(r);
    else
        TRawSql{dm}.Results().Append(r);
    tx.Commit();
    return practice;
}

void AddNetstat(TDM& dm, int student, int practice, int key, double cpm, double acc) {
    TRecord n = TRawSql(dm).Netstat().NewRecord();
    n.SetInteger(kS, student);
    n.SetInteger(kP, practice);
    n.SetInteger(QStringLiteral("KEY"), key);
    // The key code is stored as a single cp1250 byte, so 0xB9 becomes a one-character name that is
    // not valid UTF-8 by itself.
    n.SetString(QStringLiteral("KEY_NAME"), std::string(1, char(key)));
    // The count is the same in every row, so the order of the profile queries can come only from
    // the key, the speed and the accuracy.
    n.SetInteger(QStringLiteral("CNT"), 10);
    n.SetFloat(QStringLiteral("CPM"), cpm);
    n.SetFloat(QStringLiteral("ACC"), acc);
    TRawSql(dm).Netstat().Append(n);
}

} // namespace

TEST_P(BothBackends, NewFolderGetsEveryTableAndReopeningKeepsRows) {
    Open();
    for (const TTableDef* t : Schema::AllTables())
        EXPECT_TRUE(HasTable(QString::fromLatin1(t->Name))) << t->Name;
    for (const char* ix : {"netstat_netstat", "practice_ID_STUDENT", "student_PK"})
        EXPECT_TRUE(HasIndex(QString::fromLatin1(ix))) << ix;
    // Count reads the first value of the result, here the version itself and not a number of rows.
    EXPECT_EQ(Count(QStringLiteral("SELECT \"VERSION\" FROM \"schema_version\"")), Schema::kSchemaVersion);
    if (!OnServer()) {
        EXPECT_EQ(TRawSql(*Dm).Select(QStringLiteral("PRAGMA journal_mode")).front().value(0).toString(),
                  QStringLiteral("delete"));
    }

    // The accented letters show that text survives both the write and a reopening of the database.
    const int id = AddStudent(QStringLiteral("Zażółć"));
    // A table that went missing is made again; the rows of the others stay.
    TRawSql(*Dm).Write(QStringLiteral("DROP TABLE \"bomber\""));
    Reopen();
    EXPECT_TRUE(HasTable(QStringLiteral("bomber")));
    // Reopening must find the existing version row and not add a second one.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"schema_version\"")), 1);
    ASSERT_TRUE(TRawSql{*Dm}.Student().Locate({{kS, id}}));
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsText(QStringLiteral("NAME")), QStringLiteral("Zażółć"));
}

TEST_P(BothBackends, LocalStudentKeepsGroupAndCourseMinusOneAndTextIsCutToWidth) {
    Open();
    // Sixty characters go into a column that is 45 wide, so the last fifteen have to be dropped
    // without an error.
    const int id = AddStudent(QString(60, QLatin1Char('x')));
    EXPECT_GT(id, 0);
    const TRecord& s = TRawSql{*Dm}.Student().Current();
    EXPECT_EQ(s.AsInteger(kS), id);
    EXPECT_EQ(s.AsInteger(kG), -1);
    EXPECT_EQ(s.AsInteger(QStringLiteral("COURSE")), -1);
    EXPECT_EQ(s.AsText(QStringLiteral("NAME")).size(), 45);
    // An unknown field name throws, so a misspelt name cannot pass for a zero or an empty value.
    EXPECT_THROW(s.AsInteger(QStringLiteral("NO_SUCH")), EDBError);
    // Keys are never reused, even after the last row is deleted.
    TRawSql{*Dm}.Student().Delete();
    // SQLite gives out the highest key plus one unless the column is AUTOINCREMENT. Without that,
    // B would get the key of the student just deleted and inherit any rows still stored under it.
    EXPECT_GT(AddStudent(QStringLiteral("B")), id);
}

TEST_P(BothBackends, TwoExercisesGiveTwoPracticeRowsAndOneResultsRow) {
    Open();
    const int s = AddStudent(QStringLiteral("Ala"));
    const int p1 = SaveExercise(*Dm, -1, s, 100);
    const int p2 = SaveExercise(*Dm, -1, s, 150);
    EXPECT_NE(p1, p2);
    // Both figures are counted through the detail cursors, with the student still located by
    // SaveExercise.
    EXPECT_EQ(TRawSql{*Dm}.Practice().RecordCount(), 2);
    EXPECT_EQ(TRawSql{*Dm}.Results().RecordCount(), 1);
    // The results row now names the second practice, which shows that it was changed in place and
    // not left from the first save.
    EXPECT_EQ(TRawSql{*Dm}.Results().Current().AsInteger(kP), p2);
    EXPECT_DOUBLE_EQ(TRawSql{*Dm}.Results().Current().AsFloat(QStringLiteral("CPM")), 150);
    EXPECT_EQ(TRawSql{*Dm}.Results().Current().AsDateTime(QStringLiteral("DATE")),
              QDateTime(QDate(2026, 3, 4), QTime(10, 11, 12)));
    // Keyword columns and cp1250 text round-trip.
    const auto row = Dm->PracticeRow(s, p2);
    // Stops here if there is no row, because the lines below dereference the optional.
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->AsString(QStringLiteral("DESC")), std::string("Lekcja \xB9\xE6"));
    EXPECT_EQ(row->AsInteger(QStringLiteral("COUNT")), 80);
    EXPECT_EQ(row->AsDate(QStringLiteral("DATE")), QDate(2026, 3, 4));
    EXPECT_EQ(Dm->LatestPractice(s), p2);
    const TPracticeTotals totals = Dm->PracticeTotals(s);
    EXPECT_EQ(totals.Count, 2);
}

TEST_P(BothBackends, DetailCursorsFollowTheCurrentStudent) {
    Open();
    const int a = AddStudent(QStringLiteral("A"));
    const int b = AddStudent(QStringLiteral("B"));
    SaveExercise(*Dm, -1, a, 100);
    SaveExercise(*Dm, -1, a, 110);
    SaveExercise(*Dm, -1, b, 120);
    // Moving the student cursor is enough: the practice cursor is not told anything, yet has to
    // show the two rows of A and then the single row of B.
    ASSERT_TRUE(TRawSql{*Dm}.Student().Locate({{kS, a}}));
    EXPECT_EQ(TRawSql{*Dm}.Practice().RecordCount(), 2);
    TRawSql{*Dm}.Student().Next();
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(kS), b);
    EXPECT_EQ(TRawSql{*Dm}.Practice().RecordCount(), 1);
    EXPECT_EQ(TRawSql{*Dm}.Practice().Current().AsInteger(kS), b);
    TRawSql{*Dm}.Student().Next();
    // Running past the last row sets Eof but leaves the cursor's current record on B, which is why
    // the record can still be taken and changed below.
    EXPECT_TRUE(TRawSql{*Dm}.Student().Eof());
    // A course row links the student's COURSE to ID_COURSE.
    TRecord st = TRawSql{*Dm}.Student().Current();
    st.SetInteger(QStringLiteral("COURSE"), 3);
    TRawSql{*Dm}.Student().Post(st);
    TRecord c = TRawSql(*Dm).Course().NewRecord();
    // A new detail record comes with its link field already filled from the student, here the
    // course 3 that was posted just above.
    EXPECT_EQ(c.AsInteger(QStringLiteral("ID_COURSE")), 3);
    c.SetInteger(QStringLiteral("ID_LESSON"), 2);
    TRawSql(*Dm).Course().Append(c);
    EXPECT_EQ(TRawSql(*Dm).Course().RecordCount(), 1);
    // The first student still has course -1, so the row added for course 3 must disappear from the
    // detail cursor.
    TRawSql{*Dm}.Student().First();
    EXPECT_TRUE(TRawSql(*Dm).Course().IsEmpty());
}

// With no rows there must be neither an error nor a null to handle: totals are zero, the latest
// practice is -1, and lists and optionals are empty.
TEST_P(BothBackends, StudentWhoNeverTypedHasNoFigures) {
    Open();
    const int s = AddStudent(QStringLiteral("Nowy"));
    const TPracticeTotals totals = Dm->PracticeTotals(s);
    EXPECT_EQ(totals.Count, 0);
    EXPECT_EQ(totals.Duration, 0.0);
    EXPECT_EQ(Dm->LatestPractice(s), -1);
    EXPECT_EQ(Dm->LatestProfilePractice(s), -1);
    // The -1 that stands for no practice can be passed on as a practice number and matches
    // nothing.
    EXPECT_TRUE(TRawSql{*Dm}.Profile(s, -1).empty());
    EXPECT_TRUE(TRawSql{*Dm}.Results().IsEmpty());
    EXPECT_FALSE(Dm->PracticeRow(s, 1).has_value());
}

TEST_P(BothBackends, ProfileQueriesOrderAndFilter) {
    Open();
    const int s = AddStudent(QStringLiteral("A"));
    // The rows go in out of order, so a query that forgets to sort cannot pass by chance.
    AddNetstat(*Dm, s, 5, 'a', 200, 90);
    AddNetstat(*Dm, s, 5, 32, 100, 10);
    AddNetstat(*Dm, s, 5, 13, 100, 10);
    AddNetstat(*Dm, s, 5, 'b', 150, 90);
    AddNetstat(*Dm, s, 5, 0xB9, 300, 50);
    // A newer practice with a very weak key. It must become the latest profile practice and yet
    // stay out of the queries about practice 5.
    AddNetstat(*Dm, s, 7, 'c', 10, 1);
    // Another student's row with a higher practice number. If the query did not filter by student,
    // the latest practice would come out as 9 and not 7.
    AddNetstat(*Dm, s + 1, 9, 'd', 10, 1);
    EXPECT_EQ(Dm->LatestProfilePractice(s), 7);
    const auto weak = Dm->WeakestKeys(s, 5);
    // Keys 32 and 13 are left out although their accuracy of 10 is the lowest. The rest go by
    // accuracy, then by speed: 0xB9 with 50, then b with 90 at 150, then a with 90 at 200.
    ASSERT_EQ(weak.size(), 3u);
    EXPECT_EQ(weak[0].Key, 0xB9);
    EXPECT_EQ(weak[1].Key, 'b');
    EXPECT_EQ(weak[2].Key, 'a');
    const auto keys = Dm->ProfileKeys(5);
    // This query leaves no key out, so 13 and 32 are back, and it sorts by key code: 13 comes
    // first and 0xB9, which is 185, comes last.
    ASSERT_EQ(keys.size(), 5u);
    EXPECT_EQ(keys.front().Key, 13);
    EXPECT_EQ(keys.back().Key, 0xB9);
    const auto prev = TRawSql{*Dm}.Profile(s, 5);
    // The stored profile of one practice also holds all five rows, and the last one gives its name
    // back as the same single byte.
    ASSERT_EQ(prev.size(), 5u);
    EXPECT_EQ(prev.back().AsString(QStringLiteral("KEY_NAME")), std::string(1, '\xB9'));
}

TEST_P(BothBackends, TopListsJoinNamesBestFirst) {
    Open();
    const int a = AddStudent(QStringLiteral("Ala"));
    const int b = AddStudent(QStringLiteral("Bożena"));
    Dm->AppendScore(Schema::Gallery(), a, 10);
    Dm->AppendScore(Schema::Gallery(), b, 30);
    // A score in the other game's table, which must not show up in the first list.
    Dm->AppendScore(Schema::Bomber(), a, 5);
    const auto top = Dm->TopList(Schema::Gallery());
    ASSERT_EQ(top.size(), 2u);
    // Names come back in cp1250, where the letter ż is the byte BF. The literal is split because
    // the letter e is a hex digit and would otherwise be read as part of the escape.
    EXPECT_EQ(top[0].Name, std::string("Bo\xBF"
                                       "ena"));
    EXPECT_EQ(top[0].Score, 30);
    EXPECT_EQ(Dm->TopList(Schema::Bomber()).size(), 1u);
    // Only score tables can be asked for a top list; any other table is refused with an exception.
    EXPECT_THROW(Dm->TopList(Schema::Student()), EDBError);
}

TEST_P(BothBackends, ConfigIsReadAfreshWithDefaults) {
    Open();
    // The table has no such row yet, so the default given by the caller comes back.
    EXPECT_EQ(Dm->ReadConfig(QStringLiteral("allow_edit"), QStringLiteral("1")), QStringLiteral("1"));
    // Another workstation's change is seen at the next read.
    ExecElsewhere(QStringLiteral("INSERT INTO config (\"PARAM\", \"VALUE\") VALUES ('allow_edit', '0')"));
    EXPECT_EQ(Dm->ReadConfig(QStringLiteral("allow_edit"), QStringLiteral("1")), QStringLiteral("0"));
    // A value is never spliced into the statement.
    EXPECT_EQ(Dm->ReadConfig(QStringLiteral("x' OR '1'='1"), QStringLiteral("none")), QStringLiteral("none"));
}

TEST_P(BothBackends, GuardRollsBackUnlessCommitted) {
    Open();
    EXPECT_FALSE(Dm->InTransaction());
    try {
        TTransactionGuard tx(*Dm);
        EXPECT_TRUE(Dm->InTransaction());
        AddStudent(QStringLiteral("Ghost"));
        throw std::runtime_error("failed post");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(Dm->InTransaction());
    // The cursor was left on the row that the rollback took away, so it is moved to the start
    // before it is asked whether any row remains.
    TRawSql{*Dm}.Student().First();
    EXPECT_TRUE(TRawSql{*Dm}.Student().IsEmpty());
    {
        TTransactionGuard tx(*Dm);
        AddStudent(QStringLiteral("Real"));
        tx.Commit();
    }
    EXPECT_FALSE(Dm->InTransaction());
    // Reads from a fresh connection, so the row is found only if the commit really reached the
    // database.
    Reopen();
    EXPECT_EQ(TRawSql{*Dm}.Student().RecordCount(), 1);
}

TEST_P(BothBackends, DeletedLastStudentLeavesCursorOnFirst) {
    Open();
    const int a = AddStudent(QStringLiteral("A"));
    AddStudent(QStringLiteral("B"));
    const int c = AddStudent(QStringLiteral("C"));
    // The last student is remembered in the workstation's settings, not in the database, so the
    // next opening starts on C.
    PrgReg->Write(OptKeys::LastID_STUDENT, c);
    Reopen();
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(kS), c);
    TRawSql{*Dm}.Student().Delete();
    Reopen();
    // The remembered student is gone. The cursor then goes to the first row, not to B, which was
    // the neighbour of the deleted one.
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(kS), a);
}

TEST_P(BothBackends, SharedDatabaseShowsTheConfiguredOrFirstGroup) {
    // Switches to shared mode but keeps the fixture's own folder, so the test covers the choice of
    // a group and not another location.
    Settings->Write(OptKeys::DBLocal, false);
    Settings->Write(OptKeys::DBPath, DataFolder());
    Open();
    for (const char* name : {"1a", "2b"})
        TRawSql(*Dm).Write(QStringLiteral("INSERT INTO \"group\" (\"NAME\") VALUES (?)"),
                           {QString::fromLatin1(name)});
    // The keys are read back and not assumed to be 1 and 2, because they are given out by the
    // database.
    const auto groups =
        TRawSql(*Dm).Select(QStringLiteral("SELECT \"ID_GROUP\" FROM \"group\" ORDER BY \"ID_GROUP\""));
    const int g1 = groups[0].value(0).toInt(), g2 = groups[1].value(0).toInt();
    TRawSql(*Dm).Write(
        QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"SEX\") VALUES (?, 'X', "
                       "'M'), (?, 'Y', 'W'), (?, 'Z', 'W')"),
        {g1, g2, g2});
    Reopen(); // no "id_group" row
    // Without a configured group the first one is shown, and the student cursor is limited to it:
    // X alone, not the two students of the other group.
    EXPECT_EQ(TRawSql{*Dm}.Group().Current().AsInteger(kG), g1);
    EXPECT_EQ(TRawSql{*Dm}.Student().RecordCount(), 1);
    TRawSql(*Dm).Write(QStringLiteral("INSERT INTO \"config\" (\"PARAM\", \"VALUE\") VALUES ('id_group', ?)"),
                       {QString::number(g2)});
    Reopen();
    // The id_group row now names the second group, so Y and Z are shown and X is not.
    EXPECT_EQ(TRawSql{*Dm}.Student().RecordCount(), 2);
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(kG), g2);
    // A student added through the cursor joins the shown group.
    AddStudent(QStringLiteral("W"), g2);
    EXPECT_EQ(TRawSql{*Dm}.Student().RecordCount(), 3);
}

TEST_F(StoreFixture, MissingSharedFolderFailsWithErr002ShowingThePath) {
    TTranslations table;
    // The message is a template whose %s takes the path that was looked for, so the user sees
    // which folder is missing.
    table.LoadFromLines({QStringLiteral("ERR002=Nie można znaleźć bazy danych: %s")});
    Translations = &table;
    Settings->Write(OptKeys::DBLocal, false);
    Settings->Write(OptKeys::DBPath, QStringLiteral("/nonexistent/typoria-share"));
    Dm = std::make_unique<TDM>(PrgReg);
    try {
        Dm->OpenDatabase();
        FAIL() << "opened a missing folder";
    } catch (const EDBNotExists& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Nie można znaleźć bazy danych: /nonexistent/typoria-share"));
    }
    EXPECT_FALSE(Dm->Connected());
    // Opening must not create the missing folders, or a mistyped path would quietly become a new
    // empty database.
    EXPECT_FALSE(QDir(QStringLiteral("/nonexistent")).exists());
}

TEST_F(StoreFixture, ForeignOrDamagedFileIsReportedAndNeverOverwritten) {
    const QString file = DataFolder() + QStringLiteral("/typoria.db");
    // A real database of ours whose schema page is then overwritten in the middle.
    Open();
    AddStudent(QStringLiteral("A"));
    // The connection is closed before the file is read, so the bytes are those of a finished
    // database.
    Dm.reset();
    QByteArray damaged;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        damaged = f.readAll();
    }
    ASSERT_GT(damaged.size(), 4096);
    // SQLite's file header takes the first 100 bytes. It stays intact here, so the file still
    // looks like a database by its signature while the schema page behind it is ruined.
    damaged.replace(100, 3000, QByteArray(3000, '\xA5'));
    const QByteArray foreign = QByteArray("This is not a database at all. ").repeated(200);
    // Someone else's SQLite database: valid, not empty, without our schema version.
    const QString otherFile = Dir.path() + QStringLiteral("/other.db");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(otherFile);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO notes (body) VALUES ('keep me')")));
        q.finish();
        other.close();
    }
    // Qt wants a connection removed only when no QSqlDatabase or QSqlQuery uses it any more, which
    // is why both were kept inside the block above.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QByteArray sqliteForeign;
    {
        QFile f(otherFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        sqliteForeign = f.readAll();
    }
    // Makes sure that the third content really is a SQLite file; otherwise the loop would only
    // test plain garbage twice.
    ASSERT_TRUE(sqliteForeign.startsWith("SQLite format 3"));

    for (const QByteArray& content : {foreign, damaged, sqliteForeign}) {
        {
            QFile f(file);
            // The file object lives in its own block, so the content is flushed and closed before
            // the program opens it.
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        Dm = std::make_unique<TDM>(PrgReg);
        try {
            Dm->OpenDatabase();
            FAIL() << "opened a foreign or damaged file";
        } catch (const EDBError& e) {
            // The message has to name the file, since the user must know which one to restore or
            // move away.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("typoria.db"))) << e.what();
        }
        EXPECT_FALSE(Dm->Connected());
        // Closes everything before the bytes are compared, so that a write made on closing would
        // be noticed too.
        Dm.reset();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // Byte for byte: not a table, not the journal mode added.
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256),
                  QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    }
}

// Damage SQLite can see is refused whole, and a file that only looks like ours keeps every byte.
TEST_F(StoreFixture, DamagedOrLookalikeDatabaseIsRefusedAndKeepsEveryByte) {
    const QString file = DataFolder() + QStringLiteral("/typoria.db");
    Open();
    // Enough rows to spread the database over more than eight pages, so that there are pages to
    // damage well away from the schema page.
    for (int i = 0; i < 300; ++i)
        AddStudent(QStringLiteral("Uczeń %1").arg(i));
    Dm.reset();
    QByteArray ours;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ours = f.readAll();
    }
    constexpr int kPage = 4096;
    // Bytes 16 and 17 of the header hold the page size with the high byte first: 0x10 and 0x00
    // make 4096. The offsets below are right only for that size.
    ASSERT_EQ(QByteArray::fromRawData(ours.constData() + 16, 2), QByteArray("\x10\x00", 2)); // 4 KB pages
    ASSERT_GT(ours.size(), 8 * kPage);
    // Page 3's b-tree header: one bit of its page type flipped.
    QByteArray flipped = ours;
    // Pages are numbered from 1, so page 3 starts at byte 8192, and its first byte is the page
    // type. The valid types are 2, 5, 10 and 13; flipping the lowest bit gives 3, 4, 11 or 12,
    // none of which is valid.
    flipped[2 * kPage] = char(flipped[2 * kPage] ^ 0x01);
    // The student table's last page filled with noise.
    QByteArray noise = ours;
    // A fixed seed and arithmetic that wraps at 32 bits give the same noise on every run, so a
    // failure can be repeated.
    std::uint32_t x = 12345;
    // Covers the last but one page of the file and nothing else. In a file of 12 pages the loop
    // runs from byte 40960 up to, but not including, 45056.
    for (int i = ours.size() - 2 * kPage; i < ours.size() - kPage; ++i) {
        x = x * 1103515245u + 12345u;
        noise[i] = char(x >> 24);
    }
    // The file is then no longer a whole number of pages and is shorter than its header says.
    const QByteArray cut = ours.left(ours.size() - 1000);
    // Someone else's database that merely has a table named schema_version.
    const QString otherFile = Dir.path() + QStringLiteral("/other.db");
    {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
        other.setDatabaseName(otherFile);
        ASSERT_TRUE(other.open());
        QSqlQuery q(other);
        for (const char* sql :
             {"CREATE TABLE schema_version (VERSION INTEGER)", "INSERT INTO schema_version VALUES (1)",
              "CREATE TABLE invoices (id INTEGER PRIMARY KEY, total REAL)",
              "INSERT INTO invoices (total) VALUES (9.5)"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql;
        q.finish();
        other.close();
    }
    // Query and connection have gone out of scope above, as Qt requires before the name is
    // removed.
    QSqlDatabase::removeDatabase(QStringLiteral("other"));
    QByteArray lookalike;
    {
        QFile f(otherFile);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        lookalike = f.readAll();
    }
    const struct {
        const char* Case;
        QByteArray Content;
        bool Corrupt; // refused as damaged (restore it), not as someone else's file
    } cases[] = {
        {"a flipped bit", flipped, true},
        {"a page of noise", noise, true},
        {"1000 bytes cut off", cut, true},
        {"a foreign file with schema_version", lookalike, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.Content);
        }
        const QByteArray before = QCryptographicHash::hash(c.Content, QCryptographicHash::Sha256);
        Dm = std::make_unique<TDM>(PrgReg);
        try {
            Dm->OpenDatabase();
            // Records the failure without leaving the test, so the remaining cases still run.
            ADD_FAILURE() << "opened it";
        } catch (const EDBDamaged& e) {
            // EDBCorrupt is a kind of EDBDamaged. One handler therefore takes both, and the cast
            // tells a file of ours to be restored from a file that belongs to someone else.
            EXPECT_EQ(dynamic_cast<const EDBCorrupt*>(&e) != nullptr, c.Corrupt) << e.what();
            EXPECT_TRUE(e.File.endsWith(QStringLiteral("typoria.db"))) << e.File.toStdString();
        }
        EXPECT_FALSE(Dm->Connected());
        Dm.reset();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256), before);
        // A journal left beside a refused file would mean that a write had been started, and
        // SQLite could later try to roll it back into that file.
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-journal")));
    }
    // The undamaged file still opens: the check refuses nothing of ours.
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(ours);
    }
    Open();
    EXPECT_TRUE(Dm->Connected());
}

TEST_F(StoreFixture, DoubleQuotedNameOfNoColumnIsAnErrorInOurWords) {
    Open();
    AddStudent(QStringLiteral("Ala"));
    EXPECT_EQ(
        TRawSql(*Dm).Select(QStringLiteral("SELECT \"NAME\" FROM \"student\"")).front().value(0).toString(),
        QStringLiteral("Ala"));
    try {
        // SQLite can read a double-quoted name that matches no column as a text constant. The
        // query would then return the word NAMEE for each row and no error would show.
        TRawSql(*Dm).Select(QStringLiteral("SELECT \"NAMEE\" FROM \"student\""));
        FAIL() << "a misspelt column read as a text constant";
    } catch (const EDBError& e) {
        // SQLite's own words; the page that shows the error puts the message table's words first.
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("NAMEE"))) << e.what();
    }
    // In a statement that writes as well.
    EXPECT_THROW(TRawSql(*Dm).Write(QStringLiteral("UPDATE \"student\" SET \"NAME\" = \"NAMEE\"")), EDBError);
    // The refused update must leave the name as it was; read as a constant, it would have renamed
    // the student.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\" WHERE \"NAME\" = 'Ala'")), 1);
}

// Many rows a statement with their texts bound from one buffer: every text comes back exactly, an
// empty one as empty (not NULL, also as the only text of the first statement), a long one cut to the
// column's width, in statements of 64, 8 and 1 rows (73 rows here) and when a statement of the same
// shape runs again.
TEST(BulkInsert, RowsKeepTheirTextsInEveryStatementSize) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Closes the database on every way out, also when an ASSERT returns early.
    const std::unique_ptr<sqlite3, int (*)(sqlite3*)> closer(db, sqlite3_close);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE \"probe\" (\"N\" INTEGER, \"T\" VARCHAR(4))", nullptr, nullptr,
                           nullptr),
              SQLITE_OK);
    // The T column is four characters wide, here and in the CREATE TABLE above. SQLite does not
    // enforce that width, so the cutting has to be done by the insert.
    const TTableDef probe{"probe", {{"N", TFieldType::Integer, 0, false}, {"T", TFieldType::Text, 4, false}},
                          {},      {},
                          {},      false};
    // One text for each edge: null, short, exactly four characters, too long with six, and one
    // whose first character takes two UTF-16 units.
    const QStringList texts{QString(), QStringLiteral("a"), QStringLiteral("żółć"), QStringLiteral("zażółć"),
                            QStringLiteral("\U0001F600x")};
    {
        // The inserter ends with this block, before the rows are read and before the connection is
        // closed.
        TBulkInsert bulk(db);
        // The batch of 73 splits into 64, 8 and 1. The single rows before and after it run the
        // one-row statement again with other texts, which would show a binding left over from
        // earlier.
        for (const int rows : {1, 73, 1}) {
            std::vector<TSqlValue> values;
            for (int i = 0; i < rows; ++i)
                values.insert(values.end(), {qint64(i), texts[i % texts.size()]});
            bulk.Append(probe, {"N", "T"}, values);
        }
    }
    sqlite3_stmt* read = nullptr;
    // Rows are read in the order of insertion, so the row number in a failure message leads back
    // to the batch.
    ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT \"N\", \"T\" FROM \"probe\" ORDER BY rowid", -1, &read, nullptr),
              SQLITE_OK);
    int rows = 0;
    while (sqlite3_step(read) == SQLITE_ROW) {
        const int n = sqlite3_column_int(read, 0);
        // A null QString must be stored as empty text. Read as a string, NULL would look the same,
        // so the column type is checked first.
        ASSERT_EQ(sqlite3_column_type(read, 1), SQLITE_TEXT) << "row " << rows;
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(read, 1)),
                                               sqlite3_column_bytes(read, 1));
        // N restarts at 0 in each batch and equals the index used to pick the text, so N modulo 5
        // finds the expected one: row 8 of the large batch has texts[3], cut to four characters.
        EXPECT_EQ(text, LeftCharacters(texts[n % texts.size()], 4)) << "row " << rows;
        ++rows;
    }
    // The statement is finalized before the connection closes, because sqlite3_close refuses while
    // a statement is still open.
    sqlite3_finalize(read);
    // 1, 73 and 1 rows together.
    EXPECT_EQ(rows, 75);
    EXPECT_EQ(LeftCharacters(texts[3], 4), QStringLiteral("zażó"));
    EXPECT_EQ(LeftCharacters(texts[4], 4), texts[4]); // a surrogate pair counts as one character
}

TEST_F(StoreFixture, FolderWithoutWritePermissionIsReported) {
    const QFileDevice::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                              QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                                              QFileDevice::ReadOther | QFileDevice::ExeOther;
    QString message;
    // Permission bits do not stop root, so removing them proves something only when the test runs
    // as an ordinary user.
    if (::geteuid() != 0) {
        QFile::setPermissions(DataFolder(), readOnly);
        Dm = std::make_unique<TDM>(PrgReg);
        try {
            Dm->OpenDatabase();
        } catch (const EDBError& e) {
            message = QString::fromUtf8(e.what());
        }
        // The write permission is given back so that the temporary folder can be deleted
        // afterwards.
        QFile::setPermissions(DataFolder(), readOnly | QFileDevice::WriteOwner);
    } else {
        // Root may write anywhere: the workstation without the right is a peer on another account.
        // The program folder stays writable for it (from a folder it may not write, the program
        // would take the user's own database folder instead): only the database folder is not.
        QFile::setPermissions(Dir.path(), readOnly | QFileDevice::WriteOwner | QFileDevice::WriteOther);
        // The owner keeps the write permission while other accounts lose it, so the peer is
        // stopped but root's own cleanup is not affected.
        QFile::setPermissions(DataFolder(), readOnly | QFileDevice::WriteOwner);
        TPeer peer(Dir.path(), {QStringLiteral("open")}, true);
        // The peer prints either "open ok" or a line that starts with "error", and that line
        // carries the message checked below.
        message = peer.ReadLine();
        ASSERT_TRUE(message.startsWith(QStringLiteral("error"))) << message.toStdString();
    }
    EXPECT_TRUE(message.contains(DataFolder())) << message.toStdString();
    // A failed opening must not leave an empty database file behind.
    EXPECT_FALSE(QFile::exists(DataFolder() + QStringLiteral("/typoria.db")));
}

TEST_F(StoreFixture, ABusyStatementWaitsTheLockRetriesInGrowingPausesThenFails) {
    Open();
    const QString write = QStringLiteral("INSERT INTO \"config\" (\"PARAM\", \"VALUE\") VALUES ('a', 'b')");
    TPeer writer(Dir.path(), {QStringLiteral("hold"), QStringLiteral("1")});
    // The peer prints this only after its insert, so the write lock is certainly held when the
    // next statement runs.
    ASSERT_EQ(writer.ReadLine(), QStringLiteral("ready"));
    EXPECT_THROW(TRawSql(*Dm).Write(write), EDBBusy);
    // The whole wait of the lock retries, slept in SQLite's own schedule of short pauses first.
    EXPECT_EQ(Sleeper.SleptMs(), TSessionLocks::kLockRetries * TSessionLocks::kLockWaitMs);
    // SQLite's schedule has twelve growing steps and then repeats the last one. More than twelve
    // pauses shows that the wait went through all of them and did not sleep in a few long
    // stretches.
    EXPECT_GT(Sleeper.Pauses(), 12);
    // The statement that gave up must not leave a transaction open on this connection.
    EXPECT_FALSE(Dm->InTransaction());
    writer.Kill();
    // The lock goes with the killed process, so the same statement now succeeds on the same
    // connection without reopening.
    EXPECT_NO_THROW(TRawSql(*Dm).Write(write));
}

TEST_P(BothBackends, ProcessKilledInsideTransactionLeavesNoRows) {
    Open();
    // Closes this side first, so the peer is alone with the database while it writes and is
    // killed.
    Dm.reset();
    TPeer peer(Dir.path(), {QStringLiteral("hold"), QStringLiteral("5000")});
    // The peer reports after all 5000 inserts but never commits, so the kill lands inside a full
    // transaction.
    ASSERT_EQ(peer.ReadLine(), QStringLiteral("ready"));
    peer.Kill();
    Open();
    // In SQLite the next opening rolls back whatever journal was left; a server drops the
    // transaction together with the connection. Either way no row may remain.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"netstat\"")), 0);
    EXPECT_EQ(TRawSql(*Dm).Netstat().RecordCount(), 0);
}

namespace {

// A later program's schema: a column added to a table that holds rows, then a new table filled
// from the old rows.
const TMigration kAddNote{2,
                          {QStringLiteral("ALTER TABLE \"student\" ADD COLUMN \"NOTE\" TEXT"),
                           QStringLiteral("UPDATE \"student\" SET \"NOTE\" = 'v2'")}};
// Reads the NOTE column that the step to version 2 adds and fills, so it works only after that
// step. For the student Ala it stores "Alav2".
const TMigration kAddNames{
    3,
    {QStringLiteral("CREATE TABLE \"names\" (\"NAME\" TEXT)"),
     QStringLiteral("INSERT INTO \"names\" SELECT \"NAME\" || \"NOTE\" FROM \"student\"")}};

// Gives an empty hash when the file cannot be opened. That is the expected result on a server,
// where no such file exists.
QByteArray FileHash(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

} // namespace

TEST_P(BothBackends, OlderDatabaseIsMigratedOneStepAtATime) {
    // A database of this program's version 1, with a student in it.
    Open();
    AddStudent(QStringLiteral("Ala"));
    Dm.reset();

    // A program of version 3 whose last step fails half-way: the first step stays done, nothing of
    // the failed one remains, and the database is not opened.
    Dm = std::make_unique<TDM>(
        PrgReg,
        TSchemaPlan{
            3,
            {kAddNote,
             {3, {QStringLiteral("CREATE TABLE \"names\" (\"NAME\" TEXT)"), QStringLiteral("NOT SQL")}}}});
    // The CREATE TABLE of the last step succeeds and its second statement fails, so the whole step
    // has to be undone, the new table included.
    EXPECT_THROW(Dm->OpenDatabase(), EDBError);
    EXPECT_FALSE(Dm->Connected());
    // Opens with a plan that ends at version 2. That works only if the failed step left the
    // version at 2, because a higher one would be refused as newer.
    Dm = std::make_unique<TDM>(PrgReg, TSchemaPlan{2, {kAddNote}});
    Dm->OpenDatabase();
    EXPECT_EQ(Count(QStringLiteral("SELECT \"VERSION\" FROM \"schema_version\"")), 2);
    EXPECT_FALSE(HasTable(QStringLiteral("names")));
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\" WHERE \"NOTE\" = 'v2'")), 1);

    // The program of version 3 takes only the step that is left.
    Dm = std::make_unique<TDM>(PrgReg, TSchemaPlan{3, {kAddNote, kAddNames}});
    Dm->OpenDatabase();
    // A migration changes the version row in place. A second row would make the version read at
    // the next opening ambiguous.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"schema_version\"")), 1);
    EXPECT_EQ(Count(QStringLiteral("SELECT \"VERSION\" FROM \"schema_version\"")), 3);
    // The text joins the name with the note from the earlier step, which shows that the steps ran
    // in order on the same rows.
    EXPECT_EQ(
        TRawSql(*Dm).Select(QStringLiteral("SELECT \"NAME\" FROM \"names\"")).front().value(0).toString(),
        QStringLiteral("Alav2"));
    EXPECT_FALSE(Dm->InTransaction());
    // Opening again changes nothing more.
    Dm = std::make_unique<TDM>(PrgReg, TSchemaPlan{3, {kAddNote, kAddNames}});
    Dm->OpenDatabase();
    // Had the last step run again, its CREATE TABLE would have failed or the name would be there
    // twice.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"names\"")), 1);
}

TEST_P(BothBackends, NewerDatabaseIsRefusedAndLeftUntouched) {
    Open();
    AddStudent(QStringLiteral("Ala"));
    // One version above what this program knows is enough to have the database refused.
    TRawSql(*Dm).Write(QStringLiteral("UPDATE \"schema_version\" SET \"VERSION\" = ?"),
                       {Schema::kSchemaVersion + 1});
    // A newer program's table this one does not know.
    TRawSql(*Dm).Write(QStringLiteral("DROP TABLE \"bomber\""));
    Dm.reset();
    const QString file = DataFolder() + QStringLiteral("/typoria.db");
    const QByteArray before = FileHash(file);
    // The hash must be empty on a server and not empty with SQLite. Without this check, two empty
    // hashes would compare equal below and prove nothing.
    ASSERT_NE(before.isEmpty(), !OnServer());

    Dm = std::make_unique<TDM>(PrgReg);
    try {
        Dm->OpenDatabase();
        FAIL() << "opened a newer database";
    } catch (const EDBNewer& e) {
        // The exception carries both versions, the one found and the highest one this program
        // knows, so that a message can show them.
        EXPECT_EQ(e.Found, Schema::kSchemaVersion + 1);
        EXPECT_EQ(e.Known, Schema::kSchemaVersion);
        // On a server the database name takes the place of the file name.
        EXPECT_TRUE(e.File.endsWith(OnServer() ? Database : QStringLiteral("typoria.db"))) << e.what();
    }
    EXPECT_FALSE(Dm->Connected());
    Dm.reset();
    // A server has no file to compare, so a block of SQL raises an error if the dropped table is
    // back or the version has changed.
    if (OnServer()) {
        // No table made again, no version written.
        ExecElsewhere(QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM information_schema.tables WHERE "
                                     "table_name = 'bomber') OR (SELECT MAX(\"VERSION\") FROM "
                                     "\"schema_version\") <> %1 THEN RAISE 'changed'; END IF; END $$")
                          .arg(Schema::kSchemaVersion + 1));
    } else {
        // Byte for byte: no table made again, no journal mode or version written.
        EXPECT_EQ(FileHash(file), before);
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal")));
    }
}

TEST_P(BothBackends, AddingAStudentNeverJoinsOrCommitsAnotherTransaction) {
    Open();
    const TStudentKey ala = Dm->AddStudent(QStringLiteral("Ala"), QStringLiteral("W"), -1);
    EXPECT_EQ(ala.Group, -1);
    // After the addition the cursor already stands on the new student, so the caller need not
    // locate it.
    EXPECT_EQ(TRawSql{*Dm}.Student().Current().AsInteger(kS), ala.Student);
    EXPECT_FALSE(Dm->InTransaction());

    // A transaction left open with a half-done write: the addition is refused, and that write is
    // neither committed nor rolled back by it.
    TRawSql(*Dm).Begin();
    TRawSql(*Dm).Write(
        QStringLiteral("INSERT INTO \"config\" (\"PARAM\", \"VALUE\") VALUES ('half', 'done')"));
    // Had the addition joined the open transaction, its own commit would also have made the
    // half-done write permanent.
    EXPECT_THROW(Dm->AddStudent(QStringLiteral("Ola"), QStringLiteral("W"), -1), EDBError);
    EXPECT_TRUE(Dm->InTransaction());
    // Counted on the same connection, which sees its own uncommitted row; the row is still there,
    // so nothing was rolled back.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"config\" WHERE \"PARAM\" = 'half'")), 1);
    TRawSql(*Dm).Rollback();
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"config\" WHERE \"PARAM\" = 'half'")), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM \"student\"")), 1);

    // Starts at -1, so the 0 expected below can only come from ListStudents, which reports the
    // position of the current student in the list.
    int current = -1;
    const auto list = Dm->ListStudents(&current);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, QStringLiteral("Ala"));
    EXPECT_EQ(current, 0);
    EXPECT_TRUE(Dm->DeleteStudent(ala));
    // The second call finds no such student and says so by its result, without an exception.
    EXPECT_FALSE(Dm->DeleteStudent(ala));
}

// Runs each test of the suite once for each engine. The prefix is empty, so the names carry only
// the backend.
INSTANTIATE_TEST_SUITE_P(, BothBackends, ::testing::Values(TBackend::SQLite, TBackend::PostgreSQL),
                         BackendName);

// The column types each engine is given: the ones where the engines differ, and the shared ones.
TEST(DialectTypes, EachEngineGetsItsOwnTypesWhereTheyDiffer) {
    using F = TFieldType;
    struct Case {
        F Type;
        int Size;
        const char* SQLite;
        const char* PostgreSQL;
    };
    // A text of size 0 has no limit and becomes TEXT, while a size of 30 becomes VARCHAR(30). The
    // engines differ in the keys they number themselves, in real numbers, and in times, where
    // PostgreSQL is also given a precision.
    const Case cases[] = {
        {F::AutoInc, 0, "INTEGER PRIMARY KEY AUTOINCREMENT",
         "INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"},
        {F::Integer, 0, "INTEGER", "INTEGER"},
        {F::SmallInt, 0, "SMALLINT", "SMALLINT"},
        {F::Text, 30, "VARCHAR(30)", "VARCHAR(30)"},
        {F::Text, 0, "TEXT", "TEXT"},
        {F::Real, 0, "REAL", "DOUBLE PRECISION"},
        {F::Date, 0, "DATE", "DATE"},
        {F::Time, 0, "TIME", "TIME(0)"},
        {F::DateTime, 0, "DATETIME", "TIMESTAMP(3)"},
    };
    // Both dialects are made without a connection, so the PostgreSQL types are checked even where
    // no server runs.
    const auto sqlite = MakeDialect(TDbEngine::SQLite);
    const auto postgres = MakeDialect(TDbEngine::PostgreSQL);
    for (const Case& c : cases) {
        const TFieldDef field{"F", c.Type, c.Size, false};
        EXPECT_EQ(sqlite->ColumnType(field), QLatin1String(c.SQLite));
        EXPECT_EQ(postgres->ColumnType(field), QLatin1String(c.PostgreSQL));
    }
}

// Names the function that the test below runs over the stored inputs.
TYPORIA_FUZZ_ENTRY(ReplayTopTen);

// The inputs kept from fuzzing top-list rows (long and foreign names, scores beyond the int range,
// not a number, text, null) keep the reader's rules.
TEST(ScoreRows, InputsKeptFromFuzzingKeepTheTopListRules) {
    // The folder of inputs comes from a macro, and a new input placed there needs no change here.
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_TOPTEN), ReplayTopTen);
}

// Saving one exercise: the practice, results, statcalc and netstat rows, written together or not at all.
#include "common/Clock.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "stats/ExerciseSave.h"
#include "store/DataModule.h"
#include "support/FakeClock.h"
#include "support/RawSql.h"
#include "support/StudentDatabase.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>

namespace {

// One netstat row without its key code, which Profile uses as the map index instead.
struct TNetRow {
    int Cnt;
    double Cpm;
    double Acc;
    std::string KeyName;
};

// Each test gets its own empty database in a temporary folder with two students. Ala is logged on
// and owns what is saved; Ola is the control whose tables must stay empty, or, in the last test,
// receives the reference rows. The tests save a TStatList and then read the tables back through
// TRawSql.
class SaveResultsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
        Db.OpenEmpty(Dir.path());
        Ala = AddStudent(QStringLiteral("Ala"));
        Ola = AddStudent(QStringLiteral("Ola"));
        // The -1 is the group, and it comes back as ID_GROUP in the saved rows; 0 means the logon
        // succeeded.
        ASSERT_EQ(Dm->Logon(-1, Ala), 0);
    }
    // The database is closed before the program folder is cleared. That folder is a process-wide
    // setting and must not go on naming a directory that is about to be removed.
    void TearDown() override {
        Db.Close();
        SetProgramFolder(QString());
    }
    int AddStudent(const QString& name) { return Db.AddStudent(name, QStringLiteral("W")); }
    // Counts straight in the table, so the result does not depend on where a cursor stands. A
    // table name cannot be bound as a parameter, so it is put into the SQL text, while the student
    // is bound. COUNT(*) returns one row even for an empty table, which makes front() valid.
    int Count(const char* table, int student) {
        return TRawSql(*Dm)
            .Select(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"ID_STUDENT\" = ?")
                        .arg(QLatin1String(table)),
                    {student})
            .front()
            .value(0)
            .toInt();
    }
    // Reads the profile stored under one practice, indexed by key code. Two rows for the same key
    // would fall together in the map, so the size checks in the tests count distinct keys.
    std::map<int, TNetRow> Profile(int student, int practice) {
        std::map<int, TNetRow> out;
        for (const TRecord& r : TRawSql{*Dm}.Profile(student, practice))
            out[r.AsInteger("KEY")] = {r.AsInteger("CNT"), r.AsFloat("CPM"), r.AsFloat("ACC"),
                                       r.AsString("KEY_NAME")};
        return out;
    }
    // `n` keystrokes of `key` at a steady `interval`, `wrong` of them mistyped, after one uncounted item.
    static void Type(TStatList& list, uint8_t key, int n, int interval, int wrong = 0) {
        // The first `wrong` strokes are the mistyped ones. The first item of a list never counts
        // for speed, so when Type starts a list, n strokes give n - 1 counted ones; tests that
        // need round figures add a separate item first.
        for (int i = 0; i < n; ++i)
            list.AddKey(key, i < wrong ? uint8_t('#') : key, interval);
    }

    // Dir is declared before Db and so outlives it: the folder is removed only after the database
    // object is gone.
    QTemporaryDir Dir;
    TStudentDatabase Db;
    std::unique_ptr<TDM>& Dm = Db.Dm;
    int Ala = 0, Ola = 0;
};

} // namespace

// Follows one exercise into all four tables. Three keys with different speeds make the totals
// differ from the figures of any single key, so a mix-up between them would show.
TEST_F(SaveResultsTest, FirstExerciseWritesAllFourTables) {
    // The 7 is stored as ID_LESSON and the 1 as TYPE; the three texts go to PARAMETERS, FILENAME
    // and DESC in this order.
    TStatList list(7, 1, "Opis pierwszy", "l_01.txt", "Opis drugi");
    list.AddKey('x', 'x', 4000); // no speed: judged only
    Type(list, 'a', 20, 200, 2); // 300 cpm, 90 %
    Type(list, '\xb9', 5, 400);  // "ą": 150 cpm
    Type(list, 13, 1, 1000);     // Enter typed once: speed only
    ASSERT_TRUE(SaveResults(list, *Dm));

    const TRecord& p = TRawSql{*Dm}.Practice().Current();
    const int practice = p.AsInteger("ID_PRACTICE");
    EXPECT_EQ(p.AsInteger("ID_STUDENT"), Ala);
    EXPECT_EQ(p.AsInteger("ID_GROUP"), -1);
    EXPECT_EQ(p.AsInteger("ID_LESSON"), 7);
    EXPECT_EQ(p.AsText("TYPE"), QStringLiteral("1"));
    EXPECT_EQ(p.AsString("PARAMETERS"), "Opis pierwszy");
    EXPECT_EQ(p.AsString("FILENAME"), "l_01.txt");
    EXPECT_EQ(p.AsString("DESC"), "Opis drugi");
    EXPECT_EQ(p.AsDate("DATE"), QDate::currentDate());
    // 20 + 5 + 1 keystrokes; the leading 'x' has no speed and is left out.
    EXPECT_EQ(p.AsInteger("COUNT"), 26);
    EXPECT_DOUBLE_EQ(p.AsFloat("ERRORS"), 2);
    // 20 * 0.2 s, 5 * 0.4 s and 1 s. The 4 s before 'x' are not part of the duration.
    EXPECT_DOUBLE_EQ(p.AsFloat("DURATION"), 4 + 2 + 1);
    EXPECT_DOUBLE_EQ(p.AsFloat("CPM"), 26 * 60 / 7.0);
    // Accuracy counts one keystroke more than COUNT does: 'x' is judged too, so 25 of 27 are
    // right, about 92.59 %.
    EXPECT_DOUBLE_EQ(p.AsFloat("ACCURACY"), 25 * 100 / 27.0);
    EXPECT_GT(p.AsFloat("STDEV"), 0);
    EXPECT_GT(p.AsFloat("AVERR"), 0);
    EXPECT_GT(p.AsFloat("AVIDX"), 0);

    // The results row is found by group and student together, and it points to the practice row
    // just written.
    ASSERT_TRUE(TRawSql{*Dm}.Results().Locate({{"ID_GROUP", -1}, {"ID_STUDENT", Ala}}));
    const TRecord& r = TRawSql{*Dm}.Results().Current();
    EXPECT_EQ(r.AsInteger("ID_PRACTICE"), practice);
    EXPECT_DOUBLE_EQ(r.AsFloat("CPM"), p.AsFloat("CPM"));
    EXPECT_DOUBLE_EQ(r.AsFloat("ACCURACY"), p.AsFloat("ACCURACY"));
    EXPECT_DOUBLE_EQ(r.AsFloat("DURATION"), 7);
    EXPECT_DOUBLE_EQ(r.AsFloat("ERRORS"), 2);
    EXPECT_EQ(r.AsDateTime("DATE").date(), QDate::currentDate());

    // 'x' gets no row here, because it has no counted keystroke.
    ASSERT_EQ(TRawSql{*Dm}.StatCalc().RecordCount(), 3);
    std::map<int, TRecord> calc;
    for (TRawSql{*Dm}.StatCalc().First(); !TRawSql{*Dm}.StatCalc().Eof(); TRawSql{*Dm}.StatCalc().Next())
        calc[TRawSql{*Dm}.StatCalc().Current().AsInteger("KEY")] = TRawSql{*Dm}.StatCalc().Current();
    // With the record count checked above, this shows that the three rows belong to three
    // different keys.
    ASSERT_EQ(calc.size(), 3u);
    EXPECT_EQ(calc['a'].AsInteger("ID_PRACTICE"), practice);
    EXPECT_EQ(calc['a'].AsInteger("ID_STUDENT"), Ala);
    EXPECT_DOUBLE_EQ(calc['a'].AsFloat("CPM"), 300);
    EXPECT_DOUBLE_EQ(calc['a'].AsFloat("ACCURACY"), 90);
    EXPECT_DOUBLE_EQ(calc['a'].AsFloat("COUNT"), 20);
    EXPECT_DOUBLE_EQ(calc['a'].AsFloat("ERRORS"), 2);
    EXPECT_DOUBLE_EQ(calc[0xb9].AsFloat("CPM"), 150);
    EXPECT_DOUBLE_EQ(calc[13].AsFloat("CPM"), 60);
    EXPECT_EQ(calc[13].AsFloat("ACCURACY"), 100); // typed once, right
    // A single interval has no spread, so both values must be exactly 0 and not the outcome of a
    // division by zero.
    EXPECT_EQ(calc[13].AsFloat("VARIANCE"), 0);
    EXPECT_EQ(calc[13].AsFloat("STDEV"), 0);

    // The first profile is this exercise's figures, with the uncapped counts.
    const auto net = Profile(Ala, practice);
    ASSERT_EQ(net.size(), 3u);
    EXPECT_EQ(net.at('a').Cnt, 20);
    EXPECT_DOUBLE_EQ(net.at('a').Cpm, 300);
    EXPECT_DOUBLE_EQ(net.at('a').Acc, 90);
    EXPECT_EQ(net.at('a').KeyName, "a");
    // The name is the key's single byte in the program's code page, here the one for "ą", not its
    // UTF-8 form.
    EXPECT_EQ(net.at(0xb9).KeyName, "\xb9");
    EXPECT_EQ(net.at(13).KeyName, "\r");
    EXPECT_EQ(Count("practice", Ola) + Count("netstat", Ola) + Count("statcalc", Ola), 0);
}

// Shows what a second save does to each table: practice gains a row, results keeps one row per
// student, and netstat gains a whole new profile under the new practice.
TEST_F(SaveResultsTest, NextExerciseReplacesResultsAndBlendsProfile) {
    TStatList first(0, 2, "asdf jkl", "", "Litery");
    // This item takes the place of the uncounted first one, so all 100 strokes of 'a' count.
    first.AddKey('x', 'x', 0);
    Type(first, 'a', 100, 200); // 300 cpm, 100 %
    Type(first, 's', 30, 300);  // 200 cpm
    ASSERT_TRUE(SaveResults(first, *Dm));
    const int p1 = TRawSql{*Dm}.Practice().Current().AsInteger("ID_PRACTICE");

    TStatList second(0, 3, "asdf jkl", "", "Litery");
    second.AddKey('x', 'x', 0);
    Type(second, 'a', 20, 400, 4); // 150 cpm, 80 %
    ASSERT_TRUE(SaveResults(second, *Dm));
    const int p2 = TRawSql{*Dm}.Practice().Current().AsInteger("ID_PRACTICE");
    EXPECT_NE(p1, p2);
    EXPECT_EQ(TRawSql{*Dm}.Practice().Current().AsText("TYPE"), QStringLiteral("3"));

    EXPECT_EQ(Count("practice", Ala), 2);
    EXPECT_EQ(Count("results", Ala), 1);
    ASSERT_TRUE(TRawSql{*Dm}.Results().Locate({{"ID_GROUP", -1}, {"ID_STUDENT", Ala}}));
    // The one results row has moved on to the second practice.
    EXPECT_EQ(TRawSql{*Dm}.Results().Current().AsInteger("ID_PRACTICE"), p2);
    EXPECT_NEAR(TRawSql{*Dm}.Results().Current().AsFloat("CPM"), 150, 1e-9);

    const auto net = Profile(Ala, p2);
    ASSERT_EQ(net.size(), 2u);
    // 20 new keystrokes weigh 0.4, the history 0.6; the count is the plain total.
    EXPECT_EQ(net.at('a').Cnt, 120);
    // 0.4 * 150 + 0.6 * 300 = 240. Weighting by plain counts, 20 against 100, would give 275, so
    // this tells the two rules apart.
    EXPECT_NEAR(net.at('a').Cpm, 0.4 * 150 + 0.6 * 300, 1e-9);
    // 0.4 * 80 + 0.6 * 100 = 92 %.
    EXPECT_NEAR(net.at('a').Acc, 0.4 * 80 + 0.6 * 100, 1e-9);
    // A key not typed this time is carried forward under the new practice.
    EXPECT_EQ(net.at('s').Cnt, 30);
    EXPECT_DOUBLE_EQ(net.at('s').Cpm, 200);
    EXPECT_EQ(Profile(Ala, p1).size(), 2u); // the earlier profile stays as it was
}

TEST_F(SaveResultsTest, ExerciseWithoutCountedKeystrokesCarriesTheProfile) {
    TStatList first(0, 1, "", "", "");
    // Type starts the list here, so only 9 of the 10 strokes count; the carried profile below must
    // show that 9.
    Type(first, 'q', 10, 250);
    ASSERT_TRUE(SaveResults(first, *Dm));

    TStatList empty(0, 1, "", "", "");
    empty.AddKey('q', 'w', 300); // the only keystroke: no speed, but its error stays
    ASSERT_TRUE(SaveResults(empty, *Dm));
    const TRecord& p = TRawSql{*Dm}.Practice().Current();
    const int practice = p.AsInteger("ID_PRACTICE");
    // There is no counted keystroke to divide by. The figures must be plain zeros, and a NaN would
    // fail this comparison as well.
    for (const char* f : {"CPM", "ACCURACY", "DURATION", "VARIANCE", "STDEV", "AVERR", "AVIDX"})
        EXPECT_EQ(p.AsFloat(f), 0) << f;
    EXPECT_EQ(p.AsFloat("ERRORS"), 1);
    EXPECT_EQ(p.AsInteger("COUNT"), 0);
    // The row the first exercise wrote for 'q' stays in the table, since saves add to statcalc.
    // The zero therefore means that this data set shows only the latest practice.
    EXPECT_EQ(TRawSql{*Dm}.StatCalc().RecordCount(), 0);
    const auto net = Profile(Ala, practice);
    ASSERT_EQ(net.size(), 1u);
    // Count and speed come over unchanged from the first exercise, 60000 / 250 = 240 cpm; the lone
    // mistyped stroke does not alter them.
    EXPECT_EQ(net.at('q').Cnt, 9);
    EXPECT_DOUBLE_EQ(net.at('q').Cpm, 240);
}

// Moves the student cursor to Ola while Ala stays logged on. The save must take the student from
// the logon, or one student's figures would land under another.
TEST_F(SaveResultsTest, RowsGoToTheLoggedOnStudentWhereverTheCursorStands) {
    ASSERT_TRUE(TRawSql{*Dm}.Student().Locate({{"ID_STUDENT", Ola}}));
    TStatList list(0, 1, "", "", "");
    Type(list, 'a', 5, 200);
    ASSERT_TRUE(SaveResults(list, *Dm));
    EXPECT_EQ(Count("practice", Ala), 1);
    EXPECT_EQ(Count("results", Ala), 1);
    EXPECT_EQ(Count("statcalc", Ala), 1);
    // One row, because only one key was typed.
    EXPECT_EQ(Count("netstat", Ala), 1);
    EXPECT_EQ(Count("practice", Ola) + Count("results", Ola) + Count("netstat", Ola), 0);
}

// Renaming netstat makes the last write fail, so the test can see whether the three earlier writes
// are undone with it.
TEST_F(SaveResultsTest, FailureWritesNothingAndLeavesCursorsOnRealRows) {
    TStatList first(0, 1, "", "", "");
    Type(first, 'a', 10, 200);
    ASSERT_TRUE(SaveResults(first, *Dm));
    const int p1 = TRawSql{*Dm}.Practice().Current().AsInteger("ID_PRACTICE");

    // The last of the four writes fails, after the other three were made.
    TRawSql(*Dm).Write(QStringLiteral("ALTER TABLE \"netstat\" RENAME TO \"netstat_away\""));
    // A different key from the first exercise, so it would leave its own statcalc row if the
    // rollback missed anything.
    TStatList second(0, 1, "", "", "");
    Type(second, 'b', 10, 200);
    EXPECT_FALSE(SaveResults(second, *Dm));
    // A transaction left open would also take in the rename below and the saves that follow.
    EXPECT_FALSE(Dm->InTransaction());
    // The table gets its name back before the checks, because Count reads netstat under that name.
    TRawSql(*Dm).Write(QStringLiteral("ALTER TABLE \"netstat_away\" RENAME TO \"netstat\""));

    EXPECT_EQ(Count("practice", Ala), 1);
    EXPECT_EQ(Count("statcalc", Ala), 1);
    EXPECT_EQ(Count("netstat", Ala), 1);
    ASSERT_TRUE(TRawSql{*Dm}.Results().Locate({{"ID_GROUP", -1}, {"ID_STUDENT", Ala}}));
    EXPECT_EQ(TRawSql{*Dm}.Results().Current().AsInteger("ID_PRACTICE"), p1);
    // The practice cursor must be back on the first exercise. If it kept the number of the undone
    // row, later reads would look for a practice that does not exist.
    EXPECT_EQ(TRawSql{*Dm}.Practice().Current().AsInteger("ID_PRACTICE"), p1);
}

// Uses SaveExercise rather than SaveResults because the test needs the status, the message and the
// figures, not just success or failure.
TEST_F(SaveResultsTest, StudentDeletedElsewhereGetsAMessageAndNoRows) {
    // Another workstation deletes Ala while she types here; this cursor still holds her row.
    TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {Ala});
    TStatList list(0, 1, "", "", "");
    Type(list, 'a', 10, 200, 2); // the first keystroke has no speed; its error counts
    const TSaveOutcome out = SaveExercise(list, *Dm);
    EXPECT_EQ(out.Status, TSaveStatus::StudentGone);
    EXPECT_TRUE(out.Message.startsWith(QStringLiteral("Wyniki nie zostały zapisane")))
        << out.Message.toStdString();
    // The figures are still there to be shown.
    EXPECT_EQ(out.Practice.AsInteger("COUNT"), 9);
    // Both mistyped strokes are at the start of the list, so one of them is the stroke without
    // speed; errors include it although COUNT does not.
    EXPECT_DOUBLE_EQ(out.Practice.AsFloat("ERRORS"), 2);
    for (const char* table : {"practice", "results", "statcalc", "netstat"})
        EXPECT_EQ(Count(table, Ala), 0) << table;
    EXPECT_FALSE(Dm->InTransaction());
}

// The store's technical words are introduced in the interface's language, never left bare after
// a message in another one.
TEST_F(SaveResultsTest, TheTechnicalLineIsIntroducedInTheInterfacesLanguage) {
    // Holds just the two messages this path needs, in a language other than the one the other
    // tests expect, so a text that bypasses the table would be noticed.
    TTranslations english;
    english.LoadFromLines({QStringLiteral("ResultsStudentGone=The results were NOT saved."),
                           QStringLiteral("ResultsNotSavedDetail=Technical details: %s")});
    Translations = &english;
    TRawSql(*Dm).Write(QStringLiteral("DELETE FROM \"student\" WHERE \"ID_STUDENT\" = ?"), {Ala});
    TStatList list(0, 1, "", "", "");
    Type(list, 'a', 10, 200);
    const TSaveOutcome out = SaveExercise(list, *Dm);
    // The global points to a local object, so it is cleared before that object goes away, and
    // before the ASSERT below, which could leave the test early.
    Translations = nullptr;
    const QStringList lines = out.Message.split(QLatin1Char('\n'));
    // Exactly two lines: the message for the student, then the introduced technical detail. The
    // detail must also name the student's number.
    ASSERT_EQ(lines.size(), 2) << out.Message.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("The results were NOT saved."));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Technical details: "))) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains(QString::number(Ala))) << lines[1].toStdString();
}

TEST_F(SaveResultsTest, NothingIsSavedWithoutALoggedOnStudent) {
    Dm->Logoff();
    TStatList list(0, 1, "", "", "");
    Type(list, 'a', 10, 200);
    EXPECT_FALSE(SaveResults(list, *Dm));
    // Counts the whole table instead of one student's rows, so a row saved without an owner would
    // be found too.
    EXPECT_EQ(
        TRawSql(*Dm).Select(QStringLiteral("SELECT COUNT(*) FROM \"practice\"")).front().value(0).toInt(), 0);
}

namespace {

// 1,500 keystrokes over `keys` different characters (from "!" on), 80 to 600 ms apart, one in
// twenty wrong; the same for the same seed.
TStatList WideExercise(int keys, unsigned seed) {
    // The engine is seeded afresh on each call and shares no state between calls, so exercises can
    // be built in any order.
    std::mt19937 rng(seed);
    // `keys` may be at most 223, because codes start at 33 and must fit in a byte; the 200 used
    // below end at 232.
    std::uniform_int_distribution<int> key(0, keys - 1), interval(80, 600), wrong(0, 19);
    TStatList list(3, 1, "Szeroko", "wide.txt", "Klawiatura");
    for (int i = 0; i < 1500; ++i) {
        const auto k = uint8_t(33 + key(rng));
        // One draw in twenty puts '#' in place of the right key. For code 35, which is '#' itself,
        // the stroke stays correct.
        list.AddKey(k, wrong(rng) == 0 ? uint8_t('#') : k, interval(rng));
    }
    return list;
}

// The save as the program wrote it with one statement per row and the previous profile always read
// back from the table: the rows the bulk appends must reproduce exactly.
void SaveRowByRow(TDM& dm, const TStatList& list, int group, int student) {
    // Takes its figures from the same ComputeKeyStats and MergeNetStats that other tests use, so a
    // difference from the bulk save points to how the rows are written, not to the arithmetic.
    const TRawSql sql(dm);
    const TKeyStats stats = ComputeKeyStats(list.Items);
    // Element 0 holds the figures of the whole exercise; elements 1 to 255 belong to the single
    // key codes.
    const TKeyStat& all = stats[0];
    // One time stamp for the whole save: results store it in full, practice only its first ten
    // characters.
    const QString t = Clock().Now().toString(QString::fromLatin1(Schema::kDateTimeFormat));
    const auto results = sql.Select(
        QStringLiteral(
            "SELECT \"ID_PRACTICE\" FROM \"results\" WHERE \"ID_GROUP\" = ? AND \"ID_STUDENT\" = ?"),
        {group, student});
    // Without an earlier result, -1 matches no practice, so `previous` stays all zeros and the
    // profile is this exercise alone.
    const int previousPractice = results.empty() ? -1 : results.front().value(0).toInt();
    TNetKeyStats previous{};
    for (const QSqlRecord& r :
         sql.Select(QStringLiteral("SELECT \"KEY\", \"CNT\", \"CPM\", \"ACC\" FROM \"netstat\" WHERE "
                                   "\"ID_STUDENT\" = ? AND \"ID_PRACTICE\" = ?"),
                    {student, previousPractice}))
        previous[size_t(r.value(0).toInt())] = {r.value(1).toInt(), r.value(2).toDouble(),
                                                r.value(3).toDouble()};
    // The old profile has to be found through the results row before that row is changed below to
    // name the new practice.
    const TNetKeyStats profile = MergeNetStats(stats, previous);

    TTransactionGuard tx(dm);
    // The number the database gives this row is needed by the three tables that follow, so
    // practice must be written first.
    const qint64 practice =
        sql.Write(QStringLiteral(
                      "INSERT INTO \"practice\" (\"CPM\", \"DATE\", \"ID_GROUP\", \"ID_STUDENT\", "
                      "\"PARAMETERS\", \"TYPE\", \"ID_LESSON\", \"COUNT\", \"ACCURACY\", \"VARIANCE\", "
                      "\"ERRORS\", \"STDEV\", \"FILENAME\", \"DURATION\", \"AVERR\", \"AVIDX\", \"DESC\") "
                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {all.Cpm, t.left(10), group, student, QString::fromStdString(list.Parameters),
                   QString::number(list.ExerciseType), list.LessonId, qlonglong(all.Count), all.Accuracy,
                   all.Variance, all.Errors, all.Stdev, QString::fromStdString(list.FileName), all.Duration,
                   all.Averr, all.Avidx, QString::fromStdString(list.Description)})
            .LastId;
    // Group and student stand last because the UPDATE needs them in its WHERE clause; the INSERT
    // lists its columns in the same order, so one vector serves both.
    const std::vector<QVariant> result{practice,     t,     all.Cpm, all.Errors, all.Accuracy,
                                       all.Duration, group, student};
    // No row changed means this is the student's first exercise in the group, and only then is a
    // results row inserted.
    if (sql.Write(QStringLiteral("UPDATE \"results\" SET \"ID_PRACTICE\" = ?, \"DATE\" = ?, \"CPM\" = ?, "
                                 "\"ERRORS\" = ?, \"ACCURACY\" = ?, \"DURATION\" = ? "
                                 "WHERE \"ID_GROUP\" = ? AND \"ID_STUDENT\" = ?"),
                  result)
            .Rows == 0)
        sql.Write(
            QStringLiteral(
                "INSERT INTO \"results\" (\"ID_PRACTICE\", \"DATE\", \"CPM\", \"ERRORS\", "
                "\"ACCURACY\", \"DURATION\", \"ID_GROUP\", \"ID_STUDENT\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            result);
    // Starts at 1 because element 0 is the total and must not be stored as a key.
    for (int k = 1; k < 256; ++k) {
        const TKeyStat& s = stats[size_t(k)];
        if (s.Count > 0)
            sql.Write(
                QStringLiteral("INSERT INTO \"statcalc\" (\"ID_PRACTICE\", \"KEY\", \"CPM\", \"ACCURACY\", "
                               "\"ERRORS\", \"COUNT\", \"STDEV\", \"VARIANCE\", \"ID_STUDENT\") "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {practice, k, s.Cpm, s.Accuracy, s.Errors, s.Count, s.Stdev, s.Variance, student});
    }
    for (int k = 1; k < 256; ++k) {
        const TNetKeyStat& n = profile[size_t(k)];
        // Tests the merged count, not the one of this exercise, so a key typed only in earlier
        // exercises is still written under the new practice.
        if (n.Cnt <= 0)
            continue;
        // The key is a raw code page byte; passing it through a netstat record turns it into the
        // text form that is bound to the statement.
        TRecord name(Schema::Netstat());
        name.SetString("KEY_NAME", std::string(1, char(k)));
        sql.Write(QStringLiteral("INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\", "
                                 "\"KEY_NAME\", \"CNT\", \"CPM\", \"ACC\") VALUES (?, ?, ?, ?, ?, ?, ?)"),
                  {student, practice, k, name.AsText("KEY_NAME"), n.Cnt, n.Cpm, n.Acc});
    }
    tx.Commit();
}

// Every row of `table` that belongs to `student`, in a fixed order, without the columns that
// name the student or his practice (they differ between two students by nature).
std::vector<std::vector<QVariant>> RowsOf(TDM& dm, const TTableDef& def, int student) {
    // The column list comes from the table definition, so a column added there is compared without
    // a change here.
    QStringList columns;
    for (const TFieldDef& f : def.Fields)
        if (QLatin1String(f.Name) != QLatin1String("ID_STUDENT") &&
            QLatin1String(f.Name) != QLatin1String("ID_PRACTICE"))
            columns << Schema::Quote(f.Name);
    std::vector<std::vector<QVariant>> out;
    // Sorting by rowid gives the order of insertion, so the comparison also covers the order in
    // which the save writes its rows.
    for (const QSqlRecord& r :
         TRawSql(dm).Select(QStringLiteral("SELECT %1 FROM %2 WHERE \"ID_STUDENT\" = ? ORDER BY rowid")
                                .arg(columns.join(QStringLiteral(", ")), Schema::Quote(def.Name)),
                            {student})) {
        std::vector<QVariant> row;
        for (int i = 0; i < r.count(); ++i)
            row.push_back(r.value(i));
        out.push_back(row);
    }
    return out;
}

} // namespace

// Gives Ala the real save and Ola the reference one, then compares the four tables value by value.
TEST_F(SaveResultsTest, WholeKeyboardSavesTheSameRowsAsOneStatementPerRow) {
    // With the clock standing still, both saves of a round carry the same time, so the date
    // columns can be compared as well.
    TFakeClock clock(QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10)));
    const TClockOverride useClock(clock);
    // Two exercises each, the second blending into the first one's profile; Ala through the save,
    // Ola row by row.
    for (const unsigned seed : {11u, 12u}) {
        const TStatList list = WideExercise(200, seed);
        // The save works on its own copy, so both sides start from the same keystrokes whatever
        // happens to the list.
        TStatList copy = list;
        ASSERT_TRUE(SaveResults(copy, *Dm));
        // Ola is not logged on, so she is passed explicitly, with the group -1 that Ala has,
        // because ID_GROUP is among the compared columns.
        SaveRowByRow(*Dm, list, -1, Ola);
        // One minute between the rounds gives the exercises different times, so a results row
        // still holding the first one would differ.
        clock.Advance(60000);
    }
    for (const TTableDef* def :
         {&Schema::Practice(), &Schema::Results(), &Schema::StatCalc(), &Schema::Netstat()}) {
        const auto saved = RowsOf(*Dm, *def, Ala);
        const auto expected = RowsOf(*Dm, *def, Ola);
        // Must be fatal: the loops below use the same index in both lists.
        ASSERT_EQ(saved.size(), expected.size()) << def->Name;
        // Guards against comparing too little: results needs at least its one row, the other
        // tables at least two, since each exercise adds to them.
        EXPECT_GT(saved.size(), def == &Schema::Results() ? 0u : 1u) << def->Name;
        for (size_t i = 0; i < saved.size(); ++i)
            for (size_t c = 0; c < saved[i].size(); ++c) {
                // Exactly equal, reals included.
                if (saved[i][c].typeId() == QMetaType::Double)
                    EXPECT_EQ(saved[i][c].toDouble(), expected[i][c].toDouble()) << def->Name << " row " << i;
                else
                    EXPECT_EQ(saved[i][c].toString(), expected[i][c].toString()) << def->Name << " row " << i;
            }
    }
    // 1,500 strokes over 200 keys average 7.5 per key, so a key could be missed by chance. As one
    // exercise can give at most 200 rows, a total of 400 shows that both covered all the keys.
    EXPECT_EQ(RowsOf(*Dm, Schema::StatCalc(), Ala).size(), 2u * 200u);
}

/*
 * Describes the database's tables as data and turns them into the SQL that creates them. Each
 * table's accessor fills its own static on the first call and then returns a reference to it, so a
 * pointer to a definition, such as the one a TRecord keeps, stays valid while the program runs.
 * CreateStatements walks AllTables and asks the dialect for the engine's column types. The order
 * of the fields matters beyond the SQL: RecordFrom takes field i from column i + 1 of a fetched
 * row.
 */
#include "Schema.h"

#include "Dialect.h"

#include <QStringList>

namespace {

using F = TFieldType;

// Text widths the table definitions leave open.
constexpr int kDescSize = 255;
constexpr int kConfigSize = 255;
constexpr int kNameSize = 64;
constexpr int kInfoSize = 255;

// DATE is a text of 10 characters here, unlike the DATE columns of the other tables, so the codec
// neither parses nor formats it.
TTableDef MakeGroup() {
    return {"group",
            {{"ID_GROUP", F::AutoInc, 0, false}, {"NAME", F::Text, 40, false}, {"DATE", F::Text, 10, false}},
            {"ID_GROUP"},
            {},
            {"ID_GROUP"},
            true};
}

// The key pairs the auto-increment ID_STUDENT with ID_GROUP, so CreateStatements makes it a unique
// index, student_PK, and not a PRIMARY KEY clause. ID_GROUP, NAME and SEX must be given on insert:
// they are NOT NULL.
TTableDef MakeStudent() {
    return {"student",
            {{"ID_STUDENT", F::AutoInc, 0, true},
             {"ID_GROUP", F::Integer, 0, true},
             {"NAME", F::Text, 45, true},
             {"COURSE", F::Integer, 0, false},
             {"SEX", F::Text, 1, true}},
            {"ID_STUDENT", "ID_GROUP"},
            {{"student_ID_GROUP", {"ID_GROUP"}, false}},
            {"ID_GROUP", "ID_STUDENT"},
            // A classroom may hold any number of students: read by key, never whole for a look-up.
            false};
}

// The index on ID_STUDENT and ID_GROUP also serves a search by student alone, since ID_STUDENT
// comes first. DATE holds a day without a time, so it cannot order two practices of the same day;
// ID_PRACTICE can tell them apart.
TTableDef MakePractice() {
    return {"practice",
            {{"ID_PRACTICE", F::AutoInc, 0, false},
             {"CPM", F::Real, 0, false},
             {"DATE", F::Date, 0, false},
             {"ID_GROUP", F::Integer, 0, false},
             {"ID_STUDENT", F::Integer, 0, false},
             {"PARAMETERS", F::Text, 200, false},
             {"TYPE", F::Text, 1, false},
             {"ID_LESSON", F::Integer, 0, false},
             {"COUNT", F::Integer, 0, false},
             {"ACCURACY", F::Real, 0, false},
             {"VARIANCE", F::Real, 0, false},
             {"ERRORS", F::Real, 0, false},
             {"STDEV", F::Real, 0, false},
             {"FILENAME", F::Text, 25, false},
             {"COMPLETED", F::Real, 0, false},
             {"DURATION", F::Real, 0, false},
             {"AVERR", F::Real, 0, false},
             {"AVIDX", F::Real, 0, false},
             {"DESC", F::Text, kDescSize, false}},
            {"ID_PRACTICE"},
            {{"practice_ID_STUDENT", {"ID_STUDENT", "ID_GROUP"}, false},
             {"practice_ID_LESSON", {"ID_LESSON"}, false}},
            {"ID_STUDENT", "ID_GROUP"},
            false};
}

// The key allows one row for a student within a group, so a second insert for the same pair fails.
// DATE carries the time as well, unlike practice's.
TTableDef MakeResults() {
    return {"results",
            {{"ID_GROUP", F::Integer, 0, false},
             {"ID_STUDENT", F::Integer, 0, false},
             {"ID_PRACTICE", F::Integer, 0, false},
             {"CPM", F::Real, 0, false},
             {"DATE", F::DateTime, 0, false},
             {"ACCURACY", F::Real, 0, false},
             {"ERRORS", F::Real, 0, false},
             {"DURATION", F::Real, 0, false}},
            {"ID_GROUP", "ID_STUDENT"},
            {},
            {"ID_GROUP", "ID_STUDENT"},
            true};
}

// No key is declared and the index is not unique, so the database itself does not stop two rows
// for the same practice and KEY.
TTableDef MakeStatCalc() {
    return {"statcalc",
            {{"ID_PRACTICE", F::Integer, 0, false},
             {"KEY", F::SmallInt, 0, false},
             {"CPM", F::Real, 0, false},
             {"ACCURACY", F::Real, 0, false},
             {"ERRORS", F::Real, 0, false},
             {"COUNT", F::Real, 0, false},
             {"STDEV", F::Real, 0, false},
             {"VARIANCE", F::Real, 0, false},
             {"ID_STUDENT", F::Integer, 0, false}},
            {},
            {{"statcalc_ID_PRACTICE", {"ID_PRACTICE"}, false}},
            {"ID_PRACTICE"},
            false};
}

TTableDef MakeNetstat() {
    return {"netstat",
            {{"ID_STUDENT", F::Integer, 0, false},
             {"ID_PRACTICE", F::Integer, 0, false},
             {"KEY", F::SmallInt, 0, false},
             {"KEY_NAME", F::Text, 2, false},
             {"CNT", F::Integer, 0, false},
             {"CPM", F::Real, 0, false},
             {"ACC", F::Real, 0, false}},
            {},
            {{"netstat_netstat", {"ID_STUDENT", "ID_PRACTICE"}, false},
             // the charts read one practice's profile without naming the student
             {"netstat_ID_PRACTICE", {"ID_PRACTICE"}, false}},
            {"ID_STUDENT", "ID_PRACTICE"},
            false};
}

// COURSE is part of the key, so student 7 can have a lesson 3 in each of two courses. It is text
// here, while ID_COURSE in the course table is an integer.
TTableDef MakeLesson() {
    return {"lesson",
            {{"ID_STUDENT", F::Integer, 0, false},
             {"ID_LESSON", F::Integer, 0, false},
             {"NAME", F::Text, 40, false},
             {"DATE", F::Date, 0, false},
             {"TIME", F::Time, 0, false},
             {"STATE", F::Text, 1, false},
             {"COURSE", F::Text, 10, true}},
            {"ID_STUDENT", "ID_LESSON", "COURSE"},
            {{"lesson_ID_STUDENT", {"ID_STUDENT"}, false}},
            {"ID_STUDENT"},
            false};
}

// The key begins with ID_EXERCISE, which is little help in finding all exercises of a student's
// lesson; exercise_SK1 begins with the student and covers that search.
TTableDef MakeExercise() {
    return {"exercise",
            {{"ID_STUDENT", F::Integer, 0, false},
             {"ID_LESSON", F::Integer, 0, false},
             {"ID_EXERCISE", F::Integer, 0, false},
             {"NAME", F::Text, 40, false},
             {"NUMBER", F::Text, 10, false},
             {"PARAMETERS", F::Text, 50, false},
             {"TYPE", F::Text, 8, false},
             {"DATE", F::Date, 0, false},
             {"TIME", F::Time, 0, false},
             {"STATE", F::Text, 1, false},
             {"COURSE", F::Text, 10, false}},
            {"ID_EXERCISE", "ID_STUDENT", "ID_LESSON", "COURSE"},
            {{"exercise_SK1", {"ID_STUDENT", "ID_LESSON"}, false}},
            {"ID_EXERCISE", "ID_STUDENT", "ID_LESSON", "COURSE"},
            false};
}

// One row for each student and course, holding a lesson and an exercise number; a student without
// a row for a course has not chosen it yet.
TTableDef MakeCourse() {
    return {"course",
            {{"ID_STUDENT", F::Integer, 0, false},
             {"ID_COURSE", F::Integer, 0, false},
             {"ID_LESSON", F::Integer, 0, false},
             {"ID_EXERCISE", F::Integer, 0, false}},
            {"ID_STUDENT", "ID_COURSE"},
            {},
            {"ID_STUDENT", "ID_COURSE"},
            true};
}

// The auto-increment column stands last here. HasAutoInc looks through all the fields, so its
// place does not matter there, but moving it would change the column order.
TTableDef MakeStatistics() {
    return {"statistics",
            {{"KEY", F::SmallInt, 0, false},
             {"ID_PRACTICE", F::Integer, 0, false},
             {"MISSED_KEY", F::SmallInt, 0, false},
             {"DELAY", F::Real, 0, false},
             {"ID_STATISTICS", F::AutoInc, 0, false}},
            {"ID_STATISTICS"},
            {{"statistics_ID_PRACTICE", {"ID_PRACTICE"}, false}},
            {"ID_PRACTICE"},
            false};
}

// The index on PARAM only speeds up the look-up: it is not unique, so the database accepts a
// second row with the same name.
TTableDef MakeConfig() {
    return {"config", {{"PARAM", F::Text, kConfigSize, false}, {"VALUE", F::Text, kConfigSize, false}},
            {},       {{"config_PARAM", {"PARAM"}, false}},
            {},       true};
}

// The name is in capitals and gets quoted. PostgreSQL compares quoted names with their letter
// case, so SQL for this table must spell it the same way.
TTableDef MakeSessions() {
    return {"SESSIONS",
            {{"ID_SESSION", F::AutoInc, 0, false},
             {"ID_GROUP", F::Integer, 0, false},
             {"ID_STUDENT", F::Integer, 0, false},
             {"LOGON_TIME", F::DateTime, 0, false},
             {"PING_TIME", F::DateTime, 0, false},
             {"COMPUTER_NAME", F::Text, kNameSize, false},
             {"USER_NAME", F::Text, kNameSize, false},
             {"INFO1", F::Text, kInfoSize, false},
             {"INFO2", F::Text, kInfoSize, false},
             {"INFO3", F::Text, kInfoSize, false}},
            {"ID_SESSION"},
            {{"SESSIONS_STUDENT", {"ID_GROUP", "ID_STUDENT"}, false}},
            {"ID_SESSION"},
            true};
}

TTableDef MakeLocks() {
    return {"locks",
            {{"ID_SESSION", F::Integer, 0, false}, {"ID_STUDENT", F::Integer, 0, false}},
            {},
            {{"locks_ID_SESSION", {"ID_SESSION"}, false}},
            {"ID_SESSION"},
            true};
}

// Both score tables have this shape. The index name is passed in because SQLite and PostgreSQL do
// not let two indexes of one schema share a name; with IF NOT EXISTS the second would be skipped
// without an error. Without a key, a student can have any number of scores.
TTableDef MakeScores(const char* name, const char* index) {
    return {name, {{"ID_STUDENT", F::Integer, 0, false}, {"SCORE", F::Integer, 0, false}},
            {},   {{index, {"ID_STUDENT"}, false}},
            {},   false};
}

QString QuotedList(const std::vector<const char*>& names) {
    QStringList out;
    for (const char* n : names)
        out << Schema::Quote(n);
    return out.join(QStringLiteral(", "));
}

bool HasAutoInc(const TTableDef& t) {
    for (const TFieldDef& f : t.Fields)
        if (f.Type == F::AutoInc)
            return true;
    return false;
}

} // namespace

// Letter case is ignored, so two fields of one table must differ in more than case, or the second
// is never found. An unknown name gives -1, which TRecord turns into an EDBError.
int TTableDef::FieldIndex(const QString& name) const {
    for (size_t i = 0; i < Fields.size(); ++i)
        if (name.compare(QLatin1String(Fields[i].Name), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

namespace Schema {

const TTableDef& Group() {
    static const TTableDef def = MakeGroup();
    return def;
}

const TTableDef& Student() {
    static const TTableDef def = MakeStudent();
    return def;
}

const TTableDef& Practice() {
    static const TTableDef def = MakePractice();
    return def;
}

const TTableDef& Results() {
    static const TTableDef def = MakeResults();
    return def;
}

const TTableDef& StatCalc() {
    static const TTableDef def = MakeStatCalc();
    return def;
}

const TTableDef& Netstat() {
    static const TTableDef def = MakeNetstat();
    return def;
}

const TTableDef& Lesson() {
    static const TTableDef def = MakeLesson();
    return def;
}

const TTableDef& Exercise() {
    static const TTableDef def = MakeExercise();
    return def;
}

const TTableDef& Course() {
    static const TTableDef def = MakeCourse();
    return def;
}

const TTableDef& Statistics() {
    static const TTableDef def = MakeStatistics();
    return def;
}

const TTableDef& Config() {
    static const TTableDef def = MakeConfig();
    return def;
}

const TTableDef& Sessions() {
    static const TTableDef def = MakeSessions();
    return def;
}

const TTableDef& Locks() {
    static const TTableDef def = MakeLocks();
    return def;
}

const TTableDef& Gallery() {
    static const TTableDef def = MakeScores("gallery", "gallery_ID_STUDENT");
    return def;
}

const TTableDef& Bomber() {
    static const TTableDef def = MakeScores("bomber", "bomber_ID_STUDENT");
    return def;
}

// CreateStatements makes the tables listed here, in this order; a definition with an accessor but
// no entry here would get no table.
const std::vector<const TTableDef*>& AllTables() {
    static const std::vector<const TTableDef*> all{
        &Group(),  &Student(),    &Practice(), &Results(),  &StatCalc(), &Netstat(), &Lesson(), &Exercise(),
        &Course(), &Statistics(), &Config(),   &Sessions(), &Locks(),    &Gallery(), &Bomber()};
    return all;
}

QString Quote(const char* identifier) {
    return Quote(QString::fromLatin1(identifier));
}

// Names are always quoted because some, such as group and DESC, are SQL keywords. A quote inside a
// name is doubled, so a"b becomes "a""b".
QString Quote(const QString& identifier) {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

// ConnectSQLite refuses a database whose stored version is above the plan's version.
const TSchemaPlan& CurrentPlan() {
    static const TSchemaPlan plan{kSchemaVersion, {}};
    return plan;
}

std::vector<QString> CreateStatements(int version) {
    return CreateStatements(*MakeDialect(TDbEngine::SQLite), version);
}

// The statements can run at every connection: what already exists is left alone. For the same
// reason a column added to a definition does not reach a table that is already there;
// ConnectSQLite calls Migrate before running them.
std::vector<QString> CreateStatements(const TSqlDialect& dialect, int version) {
    std::vector<QString> out;
    for (const TTableDef* t : AllTables()) {
        QStringList cols;
        for (const TFieldDef& f : t->Fields) {
            QString c = Quote(f.Name) + QLatin1Char(' ') + dialect.ColumnType(f);
            // An auto-increment column gets no NOT NULL even when marked required: of student's
            // columns ID_GROUP gets it, ID_STUDENT does not.
            if (f.Required && f.Type != F::AutoInc)
                c += QStringLiteral(" NOT NULL");
            cols << c;
        }
        if (const QString extra = dialect.ExtraColumns(*t); !extra.isEmpty())
            cols << extra;
        const bool autoInc = HasAutoInc(*t);
        // With an auto-increment column the key column is the row identity; a wider declared key
        // becomes a unique index below.
        if (!autoInc && !t->PrimaryKey.empty())
            cols << QStringLiteral("PRIMARY KEY (%1)").arg(QuotedList(t->PrimaryKey));
        out.push_back(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)")
                          .arg(Quote(t->Name), cols.join(QStringLiteral(", "))));
        // Of the tables here this concerns student alone; the other auto-increment tables have a
        // key of one column. The index keeps the declared pair known to the database as unique.
        if (autoInc && t->PrimaryKey.size() > 1)
            out.push_back(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                              .arg(Quote(QString::fromLatin1(t->Name) + QStringLiteral("_PK")),
                                   Quote(t->Name), QuotedList(t->PrimaryKey)));
        // Indexes follow their table's own statement, since an index can only be made on a table
        // that exists.
        for (const TIndexDef& ix : t->Indexes)
            out.push_back(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2 ON %3 (%4)")
                              .arg(ix.Unique ? QStringLiteral("UNIQUE ") : QString(), Quote(ix.Name),
                                   Quote(t->Name), QuotedList(ix.Columns)));
    }
    out.push_back(
        QStringLiteral("CREATE TABLE IF NOT EXISTS \"schema_version\" (\"VERSION\" INTEGER NOT NULL)"));
    // Writes the version only while the table is empty. A new database gets the number passed in;
    // one that already holds a version keeps it, even when the number here is higher.
    out.push_back(QStringLiteral("INSERT INTO \"schema_version\" (\"VERSION\") SELECT %1 "
                                 "WHERE NOT EXISTS (SELECT 1 FROM \"schema_version\")")
                      .arg(version));
    return out;
}

} // namespace Schema

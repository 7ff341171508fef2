// The tables of the students' database: columns, keys and indexes, and creating whatever is missing.
#pragma once

#include <QString>
#include <vector>

class TSqlDialect;

enum class TFieldType { AutoInc, Integer, SmallInt, Text, Real, Date, Time, DateTime };

struct TFieldDef {
    const char* Name;
    TFieldType Type;
    int Size; // characters of a text column; 0 = no declared limit
    bool Required;
};

struct TIndexDef {
    const char* Name; // unique within the database file: prefixed with the table's name
    std::vector<const char*> Columns;
    bool Unique;
};

struct TTableDef {
    const char* Name;
    std::vector<TFieldDef> Fields;
    std::vector<const char*> PrimaryKey; // empty: the row identity only
    std::vector<TIndexDef> Indexes;
    std::vector<const char*> Order; // the cursor's order (row identity breaks ties)
    bool Small;                     // small enough for a cursor to read the whole table at once

    // Field number by name, letter case ignored; -1 when there is none.
    int FieldIndex(const QString& name) const;
};

namespace Schema {

inline constexpr int kSchemaVersion = 1;

// How dates and times are stored: ISO text, which sorts in time order.
inline constexpr const char* kDateFormat = "yyyy-MM-dd";
inline constexpr const char* kTimeFormat = "HH:mm:ss";
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss.zzz";

const TTableDef& Group();
const TTableDef& Student();
const TTableDef& Practice();
const TTableDef& Results();
const TTableDef& StatCalc();
const TTableDef& Netstat();
const TTableDef& Lesson();
const TTableDef& Exercise();
const TTableDef& Course();
const TTableDef& Statistics();
const TTableDef& Config();
const TTableDef& Sessions();
const TTableDef& Locks();
const TTableDef& Gallery();
const TTableDef& Bomber();

const std::vector<const TTableDef*>& AllTables();

// An identifier in double quotes: every table and column name goes through here, since several of
// them (group, DESC, KEY, COUNT, DATE, TIME, TYPE, VALUE) are SQL keywords.
QString Quote(const char* identifier);
QString Quote(const QString& identifier);

// The statements that create every missing table and index and, when it has none, the schema
// version row with `version`; existing tables and rows are left alone.
std::vector<QString> CreateStatements(int version = kSchemaVersion); // SQLite's
std::vector<QString> CreateStatements(const TSqlDialect& dialect, int version = kSchemaVersion);

// One step of an older database towards the schema this program knows: the statements that bring
// a database of version `To` - 1 to version `To`, run in one transaction with the version row.
struct TMigration {
    int To;
    std::vector<QString> Statements;
};

// The schema version this program writes and the steps that bring an older database to it, oldest
// first. Version 1 is the first one there is.
struct TSchemaPlan {
    int Version;
    std::vector<TMigration> Steps;
};
inline constexpr int kFirstSchemaVersion = 1;
const TSchemaPlan& CurrentPlan();

} // namespace Schema

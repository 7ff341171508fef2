// TDM, the data module: the one owner of the students' database. It opens the database folder,
// holds the cursors the pages stand on, runs every query with bound values, and keeps the session
// protocol that stops one student from working on two workstations at once.
#pragma once

#include "Dialect.h"
#include "Schema.h"

#include <QDate>
#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <QTime>
#include <QTimer>
#include <QVariant>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class TBulkInsert;
class TDM;
class TSessionLocks;
class TAdvisorySessionLocks;
struct sqlite3;
struct pg_conn;

// The database folder does not exist (message "ERR002").
class EDBNotExists : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// A logon refused inside Logon (message "ERR001"); Logon itself only ever returns -1.
class ELogonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Any other failure of the database: cannot open, damaged, busy, a missing field, a lost row. The
// text is the technical detail (SQLite's own words, a file name); the page that shows the failure
// words it through the message table, by the exception's type.
class EDBError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Another workstation held the database's lock for longer than we waited.
class EDBBusy : public EDBError {
public:
    using EDBError::EDBError;
};
// The logged-on student's row was deleted (at another workstation) while he worked here.
class EStudentGone : public EDBError {
public:
    using EDBError::EDBError;
};
// The database server cannot be reached or does not let us in; nothing was opened.
class EDBConnectFailed : public EDBError {
public:
    enum class TReason {
        Unreachable, // no server answers there, or it is starting or stopping
        NoPassword,  // the server wants a password and libpq's sources have none for us
        BadPassword, // the password from libpq's sources was refused
        NoDatabase,  // the server answers but has no such database (or we may not connect to it)
        BadSettings, // the connection settings in typoria.ini are not usable
        NoDriver,    // Qt's PostgreSQL driver is not installed
        Other,
    };
    EDBConnectFailed(TReason reason, const QString& server, const QString& user, const QString& database,
                     const QString& detail)
        : EDBError(detail.toStdString()), Reason(reason), Server(server), User(user), Database(database) {}
    TReason Reason;
    QString Server;   // as the settings name it: host and port, or the service
    QString User;     // empty: the account's own name
    QString Database; // empty: the default one
};
// The connection to the database server broke (the server restarted or the network failed). What
// was committed before is kept; the statement that failed and its transaction were not. The next
// use connects again.
class EDBConnectionLost : public EDBError {
public:
    using EDBError::EDBError;
};
// The database on the server holds tables but is not one of ours; it was left as it was.
class EDBForeign : public EDBError {
public:
    explicit EDBForeign(const QString& server) : EDBError(server.toStdString()), Server(server) {}
    QString Server;
};
// The database file is not one of ours or is damaged; it was left as it was.
class EDBDamaged : public EDBError {
public:
    explicit EDBDamaged(const QString& file, const QString& detail = QString())
        : EDBError((file + (detail.isEmpty() ? QString() : QStringLiteral(": ") + detail)).toStdString()),
          File(file) {}
    QString File;
};
// The file is a database of ours but fails SQLite's own check: it is refused whole, never written,
// and has to be restored from a copy.
class EDBCorrupt : public EDBDamaged {
public:
    using EDBDamaged::EDBDamaged;
};
// The server's database needs a schema change (missing tables or indexes, an older version) that
// only the role owning its tables may make; nothing was changed.
class EDBNeedsOwner : public EDBError {
public:
    EDBNeedsOwner(const QString& server, const QString& database, const QString& user, const QString& owner)
        : EDBError(QStringLiteral("%1/%2: the schema must be brought up to date by %3, not %4")
                       .arg(server, database, owner, user)
                       .toStdString()),
          Server(server), Database(database), User(user), Owner(owner) {}
    QString Server;
    QString Database;
    QString User;  // the role we connected as
    QString Owner; // the role that must run the program once
};
// The database folder (or file) cannot be written.
class EDBReadOnly : public EDBError {
public:
    explicit EDBReadOnly(const QString& folder) : EDBError(folder.toStdString()), Folder(folder) {}
    QString Folder;
};
// The database was written by a newer program, with a schema version this one does not know; it
// was left as it was.
class EDBNewer : public EDBError {
public:
    EDBNewer(const QString& file, int found, int known)
        : EDBError(QStringLiteral("%1: schema version %2, this program knows %3")
                       .arg(file)
                       .arg(found)
                       .arg(known)
                       .toStdString()),
          File(file), Found(found), Known(known) {}
    QString File;
    int Found;
    int Known;
};

// One row of a table. Fields are named as in the table, letter case ignored; an unknown name throws
// EDBError. Text is the program's cp1250 bytes, cut to the column's width when stored.
class TRecord {
public:
    TRecord() = default;
    explicit TRecord(const TTableDef& def);

    const TTableDef* Def() const { return Def_; }
    qint64 RowId() const { return RowId_; }

    bool IsNull(const QString& field) const;
    int AsInteger(const QString& field) const; // 0 when null
    double AsFloat(const QString& field) const;
    std::string AsString(const QString& field) const; // cp1250
    QString AsText(const QString& field) const;       // the same as Unicode
    QDate AsDate(const QString& field) const;
    QTime AsTime(const QString& field) const;
    QDateTime AsDateTime(const QString& field) const;

    void SetInteger(const QString& field, int value);
    void SetFloat(const QString& field, double value);
    void SetString(const QString& field, const std::string& cp1250);
    void SetText(const QString& field, const QString& text);
    void SetDate(const QString& field, const QDate& value);
    void SetTime(const QString& field, const QTime& value);
    void SetDateTime(const QString& field, const QDateTime& value);
    void SetNull(const QString& field);

private:
    friend class TTable;
    friend class TDM;
    int Index(const QString& field) const;

    const TTableDef* Def_ = nullptr;
    std::vector<QVariant> Values_;
    qint64 RowId_ = 0;
};

using TFieldValues = std::vector<std::pair<QString, QVariant>>;

// A cursor over one table, in the table's order, optionally restricted as the detail of a master
// cursor. Rows are read completely and the statement finished at once, so a cursor never holds the
// database's read lock; call Refresh (or First) to see other workstations' changes.
class TTable {
public:
    TTable(TDM& dm, const TTableDef& def);

    const TTableDef& Def() const { return *Def_; }
    void Open();
    void Close();
    bool Active() const { return Active_; }

    void Refresh(); // re-reads, staying on the same row when it still exists
    void First();   // re-reads and goes to the first row
    void Next();
    void Prior();
    void Last();
    void MoveBy(int distance);
    bool Eof() const;
    bool Bof() const;
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const; // 0-based; -1 when empty

    // The row the cursor stands on; EDBError when there is none.
    const TRecord& Current() const;
    int FieldAsInteger(const QString& field) const { return Current().AsInteger(field); }

    // Moves to the first row (in order) whose fields equal the values; false (cursor unmoved) when
    // none does. Values compare exactly. On a table too large to read at once the cursor then
    // holds the matching rows only; First widens it again.
    bool Locate(const TFieldValues& values);

    // A new row with the link fields of a detail cursor already taken from its master.
    TRecord NewRecord() const;
    // Stores a new row (auto-increment fields left null are assigned) and moves onto it.
    const TRecord& Append(TRecord rec);
    // Stores the changed fields of a row read from this table (the row must still exist).
    void Post(const TRecord& rec);
    // Deletes the current row; the cursor moves to the next one (or the new last one).
    void Delete();

    // Forgets the rows read so far (the table was written behind the cursor's back); the next use
    // reads again and stands on the row `keepRow` (a rowid) when it is there.
    void Invalidate(qint64 keepRow = 0);

    // Makes this cursor a detail of `master`: it shows only rows whose `links` (detail field,
    // master field) equal the master's current row, and nothing while the master is empty.
    void SetMaster(TTable* master, std::vector<std::pair<const char*, const char*>> links);
    void ClearMaster();

private:
    friend class TDM;
    void Load(const TFieldValues& narrow = {}, qint64 keepRow = 0, int keepIndex = 0);
    void EnsureLoaded() const;
    void MasterMoved();
    void Moved();
    bool RangeValues(TFieldValues& out) const; // false: the master has no row
    QString SelectText(const TFieldValues& where, bool rowOnly, bool limitOne) const;

    TDM* DM_;
    const TTableDef* Def_;
    bool Active_ = false;
    mutable bool Stale_ = true;
    qint64 PendingRow_ = 0;
    std::vector<TRecord> Rows_;
    int Pos_ = 0;
    bool Eof_ = false;
    bool Bof_ = false;
    TTable* Master_ = nullptr;
    std::vector<std::pair<const char*, const char*>> Links_;
    std::vector<TTable*> Details_;
};

// Rolls back the database's transaction unless Commit was called: no transaction is ever left
// open, since an open write transaction stops every workstation's writes.
// Called while a write waits for another workstation's lock, with the milliseconds waited so far.
using TWaitCallback = std::function<void(int)>;

// While one lives, every statement the data module runs outside a transaction (the reads before a
// save) waits for another workstation's lock as BEGIN and COMMIT of a waiting transaction do: up
// to `maxWaitMs` each, with `waiting` called between the tries. Without one a statement gives up
// after the usual lock retries.
class TBusyWaitScope {
public:
    TBusyWaitScope(TDM& dm, int maxWaitMs, TWaitCallback waiting);
    ~TBusyWaitScope();
    TBusyWaitScope(const TBusyWaitScope&) = delete;
    TBusyWaitScope& operator=(const TBusyWaitScope&) = delete;

private:
    TDM& DM_;
};

class TTransactionGuard {
public:
    explicit TTransactionGuard(TDM& dm); // starts the transaction (BEGIN IMMEDIATE)
    // The same, waiting up to `maxWaitMs` for another workstation's write lock (and again for the
    // commit), `waiting` called between the tries.
    TTransactionGuard(TDM& dm, int maxWaitMs, TWaitCallback waiting);
    ~TTransactionGuard();
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;
    void Commit();

private:
    TDM& DM_;
    bool Done_ = false;
    int MaxWaitMs_ = -1;
    TWaitCallback Waiting_;
};

struct TKeyFigures {
    int Key;
    double Cpm;
    double Acc;
};

struct TPracticeTotals {
    int Count;
    double Duration;
};

struct TScoreRow {
    std::string Name; // cp1250
    int Score;
};
// A top-list row from the name and score a query fetched (the name cut to the student table's width).
// None for a score beyond the int range (or not a number at all when stored as one): the program
// never writes one, and such a row of a shared database is left out rather than shown wrapped.
std::optional<TScoreRow> ScoreRowFrom(const QVariant& name, const QVariant& score);

struct TStudentKey {
    int Student = -1;
    int Group = -1;
};

struct TStudentEntry {
    TStudentKey Key;
    QString Name;
};

// One key's `statcalc` row of an exercise.
struct TStatCalcRow {
    int Key;
    double Cpm;
    double Accuracy;
    double Errors;
    double Count;
    double Stdev;
    double Variance;
};

// One key of a per-key profile (`netstat`); KEY_NAME is the key's own character.
struct TNetstatRow {
    int Key;
    int Cnt;
    double Cpm;
    double Acc;
};

// A student's `results` row.
struct TResultsRow {
    int Group;
    int Student;
    int Practice;
    QDateTime Date;
    double Cpm;
    double Errors;
    double Accuracy;
    double Duration;
};

class TDM : public QObject {
    Q_OBJECT
public:
    // Reads "DBLocal" and "DBPath" from the settings store. The database is brought to `plan`'s
    // schema when it opens.
    TDM();
    explicit TDM(Schema::TSchemaPlan plan);
    ~TDM() override;

    bool DBLocal = true;
    QString DBPath;
    // The engine ("DBEngine": "sqlite" or "postgresql") and, for a server, where it is and whom
    // to log on as. The password never comes from the settings: libpq reads it from the password
    // file (~/.pgpass or PGPASSFILE) or the service file.
    TDbEngine Engine = TDbEngine::SQLite;
    QString DBHost, DBName, DBUser, DBService;
    int DBPort = 0; // 0: libpq's default
    // The server as a person would name it in a message: host:port/database, or the service.
    QString ServerDescription() const;
    const TSqlDialect& Dialect() const { return *Dialect_; }
    // Chooses the engine in place of the settings' "DBEngine" (before OpenDatabase).
    void SetEngine(TDbEngine engine);
    // Lock tries that failed and were repeated (semaphores and session locks) since the database opened.
    long long LockRetries() const;

    // The database folder: the local one (LocalDatabaseFolder: the program's "data" folder, or the
    // user's own for an installed program), or DBPath (relative to the program folder). Throws
    // EDBNotExists when it does not exist.
    QString DatabaseFolder() const;
    // The database file inside the folder.
    static QString DatabaseFileName() { return QStringLiteral("typoria.db"); }

    void OpenDatabase();
    void CloseDatabase();
    bool Connected() const;

    // The config value `name`, read afresh from the database; `def` when there is no such row.
    QString ReadConfig(const QString& name, const QString& def);

    // Session protocol; only 0 (logged on) or -1 comes out of Logon.
    int Logon(int group, int student);
    void Logoff();
    void UpdateSession(bool withInfo, const QString& info1 = QString(), const QString& info2 = QString(),
                       const QString& info3 = QString());
    void PurgeDeadLocks();
    void PurgeDeadSessions();
    int SessionId() const { return SessionId_; }
    int LoggedStudent() const { return LoggedStudent_; }
    int LoggedGroup() const { return LoggedGroup_; }
    // While a student is logged on, puts TbStudent back on that student's row before a row of his is
    // written (another page may have moved it); EDBError when the row was deleted meanwhile.
    void FollowLoggedStudent();
    QTimer SessionTimer;

    // Whether a transaction is open on the database (writes that belong together run in a
    // TTransactionGuard, which never leaves one open).
    bool InTransaction() const;

    // The queries of the pages, each a prepared statement with bound values.
    // "select * from netstat where id_student = ? and id_practice = ?"
    std::vector<TRecord> PreviousProfile(int student, int practice);
    // "select max(id_practice) from netstat where id_student = ?"; -1 when the student has none.
    int LatestProfilePractice(int student);
    // That profile's keys without Enter and space, weakest first (by accuracy, then speed).
    std::vector<TKeyFigures> WeakestKeys(int student, int practice);
    // "select max(id_practice) from practice where id_student = ?"; -1 when none.
    int LatestPractice(int student);
    // "select * from practice where id_student = ? and id_practice = ?"
    std::optional<TRecord> PracticeRow(int student, int practice);
    // "select count(*), sum(duration) from practice where id_student = ?"
    TPracticeTotals PracticeTotals(int student);
    // The per-key profile of one practice in key order (the charts).
    std::vector<TKeyFigures> ProfileKeys(int practice);
    // The top list of "gallery" or "bomber": student name and score, best first.
    std::vector<TScoreRow> TopList(const TTableDef& scores);
    // Appends one score row to "gallery" or "bomber".
    void AppendScore(const TTableDef& scores, int student, int score);

    // The students window: the students of the student cursor in its order (`current`: the index of
    // the row the cursor stands on, -1 when there is none), moving the cursor onto one of them,
    // the group a new student joins (-1 in a single-workstation database; in a shared one the
    // configured group, or -2 when none is configured or it does not exist), adding a student in
    // a transaction of its own (the cursor then stands on the new row), and deleting one student's
    // row (false when it was already gone). Failures are EDBError.
    std::vector<TStudentEntry> ListStudents(int* current = nullptr);
    bool SelectStudent(const TStudentKey& key);
    int NewStudentGroup();
    TStudentKey AddStudent(const QString& name, const QString& sex, int group);
    bool DeleteStudent(const TStudentKey& key);

    // The save of an exercise, inside the caller's TTransactionGuard. Appends never read back
    // what they wrote.
    // ID_PRACTICE of the student's results row; -1 when he has none.
    int ResultsPractice(int group, int student);
    bool StudentExists(int group, int student);
    // The per-key profile stored with `practice`; the one this module wrote last comes from memory.
    std::vector<TNetstatRow> ProfileRows(int student, int practice);
    // Appends a `practice` row (ID_PRACTICE left empty is assigned); returns its ID_PRACTICE.
    int AppendPractice(const TRecord& practice);
    // Replaces the student's one `results` row, or appends it when he has none.
    void StoreResults(const TResultsRow& row);
    void AppendStatCalc(int practice, int student, const std::vector<TStatCalcRow>& rows);
    void AppendNetstat(int student, int practice, const std::vector<TNetstatRow>& rows);

private:
    // The raw door, for this module's own operations and cursors: statements built here
    // (identifiers from the schema only) with bound values. A select is read completely and
    // finished before it returns.
    friend class TTable;
    friend class TTransactionGuard;
    friend class TRawSql; // the tests' own statements
    friend std::vector<struct TTableCount> CopyDatabase(TDM& source, TDM& target);
    struct TWriteResult {
        int Rows;
        qint64 LastId;
    };
    std::vector<QSqlRecord> Select(const QString& sql, const std::vector<QVariant>& values = {});
    TWriteResult Write(const QString& sql, const std::vector<QVariant>& values = {});
    // Appends a record to its table without moving any cursor; returns the new rowid (the value
    // of the table's auto-increment key).
    qint64 InsertRecord(const TRecord& rec);
    // Transactions on DB (write transactions: BEGIN IMMEDIATE), through TTransactionGuard only.
    void StartTransaction();
    void Commit();
    void Rollback();
    // BEGIN IMMEDIATE and COMMIT that wait for another workstation's lock with growing pauses for up
    // to `maxWaitMs` instead of the usual retries; `waiting` runs between the tries, so the caller's
    // window stays painted. EDBBusy when the lock never came.
    void StartTransactionWaiting(int maxWaitMs, const TWaitCallback& waiting);
    void CommitWaiting(int maxWaitMs, const TWaitCallback& waiting);
    void Committed();

    // The version of the open database's schema, and the steps from an older one (each in its own
    // transaction, the version row moved with it).
    int StoredVersion();
    void CheckIntact(const QString& shownFile);
    void OurObjectNames(QStringList& tables, QStringList& indexes) const;
    bool HoldsOnlyOurObjects();
    bool ServerSchemaNeedsChange();
    // The owner of our tables when this connection's role may not act as it (and so may not change
    // them); empty when it may.
    QString ServerSchemaOwnerIfNotUs();
    QString CurrentServerUser();
    void Migrate();

    Schema::TSchemaPlan Plan_;
    QSqlDatabase DB;
    std::unique_ptr<TBulkInsert> Bulk_; // while connected
    // The profile appended in the open transaction, and the last one committed.
    struct TProfile {
        int Student = -1;
        int Practice = -1;
        std::vector<TNetstatRow> Rows;
    };
    std::optional<TProfile> PendingProfile_, LastProfile_;

public:
    TTable TbGroup, TbStudent, TbPractice, TbStatistics, TbLesson, TbExercise, TbStatCalc, TbNetstat,
        TbCourse, TbConfig, TbSessions1, TbSessions2, TbLocks1, TbLocks2, TbResults;

private:
    void Connect();
    void Disconnect();
    std::vector<TTable*> OpenOrder();
    void SessionTick();
    void ResetSession();
    QSqlQuery& Prepared(const QString& sql);
    // Executes the statement with its values; the query is a cached prepared one or `direct`.
    QSqlQuery& Run(const QString& sql, const std::vector<QVariant>& values, std::optional<QSqlQuery>& direct);
    [[noreturn]] void Fail(const QSqlError& error);
    void ConnectSQLite();
    void ConnectPostgreSQL();
    // After the server connection broke: connects again and takes the live session back (or,
    // when its rows were purged meanwhile, logs the same student on again).
    void Reconnect();
    // The server's answer to why the connection failed (a second, plain libpq try).
    EDBConnectFailed::TReason DiagnoseConnect() const;
    void PrepareServerConnection();
    void CheckCommittable();
    void RefuseNested();
    struct TSemaphoreRelease {
        TDM& Dm;
        ~TSemaphoreRelease();
    };
    bool ConnectionBroken() const;
    pg_conn* PgHandle() const; // null unless connected to a server
    // The columns a cursor reads: the row identity, then the fields in order.
    QString Columns(const TTableDef& def) const;
    void SetBusyTimeout(int ms);
    sqlite3* Handle() const; // null when not connected
    // Runs `statement` (BEGIN IMMEDIATE or COMMIT) until it gets the lock or `maxWaitMs` has passed.
    void WriteWaiting(const QString& statement, int maxWaitMs, const TWaitCallback& waiting);
    // Tries `attempt` until it throws no EDBBusy or `maxWaitMs` has passed, with growing pauses in
    // which `waiting` runs; each try gives up at once.
    void RetryWhileBusy(const std::function<void()>& attempt, int maxWaitMs, const TWaitCallback& waiting);
    // What a TBusyWaitScope set: statements outside a transaction wait so long.
    struct TBusyWait {
        int MaxMs = 0;
        TWaitCallback Waiting;
    };
    std::optional<TBusyWait> BusyWait_;
    friend class TBusyWaitScope;

    QString ConnectionName_;
    int SessionId_ = -1;
    int LoggedStudent_ = -1;
    int LoggedGroup_ = -1;
    std::unique_ptr<TSqlDialect> Dialect_;
    std::unique_ptr<TSessionLocks> Locks_;
    TAdvisorySessionLocks* Advisory_ = nullptr; // Locks_ on a server
    QString EngineName_;
    bool Lost_ = false; // the server connection broke
    bool Reconnecting_ = false;
    QElapsedTimer ReconnectFailed_; // since the last failed try to connect again
    long long RetriesBefore_ = 0;   // lock retries of connections closed since the database opened
    std::unordered_map<QString, QSqlQuery> Statements_; // prepared once, finished after each use

    // ---- The course: where each student stands in each course and which exercises he has done
    // (tables course, lesson and exercise). Every write runs in one transaction that is rolled back
    // when any part of it fails.
public:
    struct TCoursePosition {
        int Lesson = 1;
        int Exercise = 1;
    };
    // One exercise done, with what the scenario says about it (cp1250; cut to the column widths).
    struct TExerciseMark {
        int Student = 0;
        int Course = 0;
        int Lesson = 0;   // 1-based position in the course
        int Exercise = 0; // 1-based position in the lesson
        std::string Name, Parameters, Type;
    };
    // The student's row in course for `course`; none when he has not chosen that course yet.
    std::optional<TCoursePosition> CoursePosition(int student, int course);
    // The student follows `course` from now on: his COURSE is set and, for a course new to him, his
    // position row (lesson 1, exercise 1) is created; a course begun before keeps its position.
    void ChooseCourse(int student, int course);
    // The 1-based exercise positions of one lesson that carry a done mark.
    std::vector<int> DoneExercises(int student, int course, int lesson);
    // Marks the exercise done (its lesson row is added on the lesson's first mark, its exercise row
    // added or refreshed) and, with `advanceTo`, moves the position there: all or nothing.
    void MarkExerciseDone(const TExerciseMark& mark, const std::optional<TCoursePosition>& advanceTo);
    // Moves the student's position in `course`.
    void AdvancePosition(int student, int course, const TCoursePosition& to);

private:
    void WriteCoursePosition(int student, int course, const TCoursePosition& to);
    void CourseTablesChanged();

public:
    // Statistics window and class report
    struct TPracticePoint {
        int Practice;
        QDate Date; // invalid when the row has none
        double Cpm;
        double Accuracy;
    };
    struct TProfileKey {
        int Key;
        int Cnt;
        double Cpm;
        double Acc;
    };
    struct TStudentRow {
        int Student;
        int Group;
        QString Name;
        int Course;
    };
    // Every practice of the student in the order done: its id, day, speed and accuracy.
    std::vector<TPracticePoint> PracticeHistory(int student);
    // Every practice row of the student, whole, in the order done.
    std::vector<TRecord> PracticeRecords(int student);
    // The student's latest per-key profile with its keystroke counts, in key order; empty when none.
    std::vector<TProfileKey> LatestProfile(int student);
    // The students of a group, by name.
    std::vector<TStudentRow> GroupStudents(int group);
    // The group's NAME; empty when there is no such group.
    QString GroupName(int group);
};

// The program-wide data module, created by the program body after the settings store.
extern TDM* DM;

// The workstation's network name and the account's user name, as stored in SESSIONS.
QString WorkstationName();
QString AccountUserName();

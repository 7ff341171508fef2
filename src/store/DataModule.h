// TDM, the data module: the one owner of the students' database. It opens the database folder,
// holds the cursors the pages stand on, runs every query with bound values, and keeps the session
// protocol that stops one student from working on two workstations at once.
#pragma once

#include "Schema.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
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

class TDM;
class TSharedLockFile;
struct sqlite3;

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
// text of a failure reported by SQLite is a message of the message table, then the technical detail
// on a second line.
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

class TDM : public QObject {
    Q_OBJECT
public:
    // Reads "DBLocal" and "DBPath" from the settings store.
    TDM();
    ~TDM() override;

    bool DBLocal = true;
    QString DBPath;

    // The database folder: the program's "data" folder, or DBPath (relative to the program
    // folder). Throws EDBNotExists when it does not exist.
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

    // Transactions on DB (write transactions: BEGIN IMMEDIATE).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;
    // BEGIN IMMEDIATE and COMMIT that wait for another workstation's lock with growing pauses for up
    // to `maxWaitMs` instead of the usual retries; `waiting` runs between the tries, so the caller's
    // window stays painted. EDBBusy when the lock never came.
    void StartTransactionWaiting(int maxWaitMs, const TWaitCallback& waiting);
    void CommitWaiting(int maxWaitMs, const TWaitCallback& waiting);

    // Appends a record to its table without moving any cursor; returns the new rowid (the value
    // of the table's auto-increment key).
    qint64 InsertRecord(const TRecord& rec);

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

    // Statements built by this module (identifiers from the schema only) with bound values. A
    // select is read completely and finished before it returns.
    struct TWriteResult {
        int Rows;
        qint64 LastId;
    };
    std::vector<QSqlRecord> Select(const QString& sql, const std::vector<QVariant>& values = {});
    TWriteResult Write(const QString& sql, const std::vector<QVariant>& values = {});

    QSqlDatabase DB;

    TTable TbGroup, TbStudent, TbPractice, TbStatistics, TbLesson, TbExercise, TbStatCalc, TbNetstat,
        TbCourse, TbConfig, TbSessions1, TbSessions2, TbLocks1, TbLocks2, TbResults;

private:
    void Connect();
    void Disconnect();
    std::vector<TTable*> OpenOrder();
    void SessionTick();
    void ResetSession();
    QSqlQuery& Prepared(const QString& sql);
    [[noreturn]] void Fail(const QSqlError& error) const;
    void SetBusyTimeout(int ms);
    sqlite3* Handle() const; // null when not connected
    // Runs `statement` (BEGIN IMMEDIATE or COMMIT) until it gets the lock or `maxWaitMs` has passed.
    void WriteWaiting(const QString& statement, int maxWaitMs, const TWaitCallback& waiting);

    QString ConnectionName_;
    int SessionId_ = -1;
    int LoggedStudent_ = -1;
    int LoggedGroup_ = -1;
    std::unique_ptr<TSharedLockFile> Semaphores_;
    std::unique_ptr<TSharedLockFile> RecordLocks_;
    std::unordered_map<QString, QSqlQuery> Statements_; // prepared once, finished after each use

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
    struct TCoursePosition {
        bool Found = false;
        int Lesson = -1;
        int Exercise = -1;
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
    // Where the student stands in a course (the `course` row of that student and course).
    TCoursePosition CoursePosition(int student, int course);
};

// The program-wide data module, created by the program body after the settings store.
extern TDM* DM;

// The workstation's network name and the account's user name, as stored in SESSIONS.
QString WorkstationName();
QString AccountUserName();

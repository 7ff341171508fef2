// TDM, the data module: the one owner of the students' database. It opens the database folder,
// holds its cursors, runs every query with bound values, hands its clients the narrow interfaces
// they use, and keeps the session protocol that stops one student from working on two
// workstations at once.
#pragma once

#include "Cursor.h"
#include "Dialect.h"
#include "ICourseStore.h"
#include "IExerciseSaveStore.h"
#include "IScoreStore.h"
#include "IStatisticsStore.h"
#include "IStudentStore.h"
#include "Record.h"
#include "Schema.h"
#include "StoreErrors.h"
#include "StoreRows.h"
#include "StoreTransactions.h"
#include "Workstation.h"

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
class TPrgReg;
class TDM;
class TSessionLocks;
class TAdvisorySessionLocks;
struct sqlite3;
struct pg_conn;

class TDM : public QObject,
            public IExerciseSaveStore,
            public IStudentStore,
            public IStatisticsStore,
            public ICourseStore,
            public IScoreStore {
    Q_OBJECT
public:
    // The rows' names as the pages first knew them.
    using TCoursePosition = ::TCoursePosition;
    using TExerciseMark = ::TExerciseMark;
    using TPracticePoint = ::TPracticePoint;
    using TStudentRow = ::TStudentRow;
    // Takes "DBLocal", "DBPath", "DBEngine" and the server's settings from `settings` (their
    // defaults without one); the student cursor starts on its "LastID_STUDENT", and the pair logged
    // on is written back there when the database closes. The database is brought to `plan`'s
    // schema when it opens.
    explicit TDM(TPrgReg* settings, Schema::TSchemaPlan plan = Schema::CurrentPlan());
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

    // The database file inside the folder.
    static QString DatabaseFileName() { return QStringLiteral("typoria.db"); }

    void OpenDatabase();
    void CloseDatabase();
    bool Connected() const override;
    bool LocalDatabase() const override { return DBLocal; }

    QString ReadConfig(const QString& name, const QString& def) override;

    // The session protocol (IStudentStore), and the purges a logon runs.
    int Logon(int group, int student) override;
    void Logoff() override;
    void UpdateSession(bool withInfo, const QString& info1 = QString(), const QString& info2 = QString(),
                       const QString& info3 = QString()) override;
    void PurgeDeadLocks();
    void PurgeDeadSessions();
    int SessionId() const override { return SessionId_; }
    int LoggedStudent() const override { return LoggedStudent_; }
    int LoggedGroup() const override { return LoggedGroup_; }
    void FollowLoggedStudent() override;
    std::optional<TStudentRow> CurrentStudent() override;
    QTimer SessionTimer;

    bool InTransaction() const override;

    // Statistics reads (IStatisticsStore).
    int LatestProfilePractice(int student) override;
    std::vector<TKeyFigures> WeakestKeys(int student, int practice) override;
    std::optional<TRecord> CurrentPractice() override;
    std::optional<TResultsRow> CurrentResults() override;
    TPracticeTotals PracticeTotals(int student) override;
    std::vector<TKeyFigures> ProfileKeys(int practice) override;
    std::vector<TPracticePoint> PracticeHistory(int student) override;
    std::vector<TRecord> PracticeRecords(int student) override;
    std::vector<TKeyFigures> LatestProfile(int student) override;
    std::vector<TStudentRow> GroupStudents(int group) override;
    QString GroupName(int group) override;

    // Game scores (IScoreStore).
    std::vector<TScoreRow> TopList(const TTableDef& scores) override;
    void AppendScore(const TTableDef& scores, int student, int score) override;

    // Students and groups (IStudentStore).
    std::vector<TStudentEntry> ListStudents(int* current = nullptr) override;
    bool SelectStudent(const TStudentKey& key) override;
    int NewStudentGroup() override;
    TStudentKey AddStudent(const QString& name, const QString& sex, int group) override;
    bool DeleteStudent(const TStudentKey& key) override;

    // The save of an exercise (IExerciseSaveStore), inside the caller's TTransactionGuard. Appends
    // never read back what they wrote.
    int ResultsPractice(int group, int student) override;
    bool StudentExists(int group, int student) override;
    std::vector<TKeyFigures> ProfileRows(int student, int practice) override;
    int AppendPractice(const TRecord& practice) override;
    void StoreResults(const TResultsRow& row) override;
    void AppendStatCalc(int practice, int student, const std::vector<TStatCalcRow>& rows) override;
    void AppendNetstat(int student, int practice, const std::vector<TKeyFigures>& rows) override;
    void PracticeSaved(int practice) override;

private:
    // One profile's keys in key order: what the save merges and the statistics window shows.
    std::vector<TKeyFigures> NetstatFigures(int student, int practice);

public:
    // The course (ICourseStore): where each student stands in each course and which exercises he
    // has done (tables course, lesson and exercise). Every write runs in one transaction that is
    // rolled back when any part of it fails.
    std::optional<TCoursePosition> CoursePosition(int student, int course) override;
    void ChooseCourse(int student, int course) override;
    std::vector<int> DoneExercises(int student, int course, int lesson) override;
    void MarkExerciseDone(const TExerciseMark& mark,
                          const std::optional<TCoursePosition>& advanceTo) override;
    void AdvancePosition(int student, int course, const TCoursePosition& to) override;
    int LatestPractice(int student) override;
    std::optional<TRecord> PracticeRow(int student, int practice) override;

private:
    // The raw door, for this module's own operations and cursors: statements built here
    // (identifiers from the schema only) with bound values. A select is read completely and
    // finished before it returns.
    friend class TTable;
    friend class TRawSql; // the tests' own statements
    friend std::vector<struct TTableCount> CopyDatabase(TDM& source, TDM& target);
    // The whole netstat rows of one profile (what the tests check a save against).
    std::vector<TRecord> PreviousProfile(int student, int practice);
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

    TPrgReg* Settings_; // may be null
    Schema::TSchemaPlan Plan_;
    QSqlDatabase DB;
    std::unique_ptr<TBulkInsert> Bulk_; // while connected
    // The profile appended in the open transaction, and the last one committed.
    struct TProfile {
        int Student = -1;
        int Practice = -1;
        std::vector<TKeyFigures> Rows;
    };
    std::optional<TProfile> PendingProfile_, LastProfile_;

    // The store's cursors: the groups, the student, his practices, statcalc and results, and the
    // store's own; the tests reach the ones they look at through TRawSql.
    TTable TbGroup, TbStudent, TbPractice, TbStatCalc, TbResults;
    TTable TbStatistics, TbLesson, TbExercise, TbNetstat, TbCourse, TbConfig, TbSessions1, TbSessions2,
        TbLocks1, TbLocks2;

    // The database folder: the local one (LocalDatabaseFolder: the program's "data" folder, or the
    // user's own for an installed program), or DBPath (relative to the program folder). Throws
    // EDBNotExists when it does not exist.
    QString DatabaseFolder() const;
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
    // Every statement's start: refused when no database is open, a lost server connection made again.
    void EnsureOpen();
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
    int BusyTimeoutMs_ = 0;  // what the busy handler waits for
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
    // IStoreTransactions: the guards' door.
    void GuardBegin(int maxWaitMs, const TWaitCallback& waiting) override;
    void GuardCommit(int maxWaitMs, const TWaitCallback& waiting) override;
    void GuardRollback() override;
    void BusyWaitBegin(int maxWaitMs, TWaitCallback waiting) override;
    void BusyWaitEnd() override;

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

private:
    void WriteCoursePosition(int student, int course, const TCoursePosition& to);
    void CourseTablesChanged();
};

// The program-wide data module, created by the program body after the settings store.
extern TDM* DM;

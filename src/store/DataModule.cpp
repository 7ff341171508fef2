// The data module itself: built from the settings, it opens and closes the database folder or
// server and keeps the one door (prepared statements with bound values) every operation goes through.
#include "DataModule.h"

#include "BulkInsert.h"
#include "SessionLocks.h"
#include "StoreInternal.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>

TDM* DM = nullptr;

using namespace storeimpl;

// The column list that RecordFrom and Load read by position: the row identity is column 0 and
// field i of the definition is column i + 1. A query whose rows go to RecordFrom has to select
// exactly this list.
QString TDM::Columns(const TTableDef& def) const {
    QStringList cols;
    cols << Dialect_->RowId(def);
    for (const TFieldDef& f : def.Fields)
        cols << Quote(f.Name);
    return cols.join(QStringLiteral(", "));
}

TDM::TDM(TPrgReg* settings, Schema::TSchemaPlan plan)
    : Settings_(settings), Plan_(std::move(plan)), TbGroup(*this, Schema::Group()),
      TbStudent(*this, Schema::Student()), TbPractice(*this, Schema::Practice()),
      TbStatCalc(*this, Schema::StatCalc()), TbResults(*this, Schema::Results()),
      TbStatistics(*this, Schema::Statistics()), TbLesson(*this, Schema::Lesson()),
      TbExercise(*this, Schema::Exercise()), TbNetstat(*this, Schema::Netstat()),
      TbCourse(*this, Schema::Course()), TbConfig(*this, Schema::Config()),
      TbSessions1(*this, Schema::Sessions()), TbSessions2(*this, Schema::Sessions()),
      TbLocks1(*this, Schema::Locks()), TbLocks2(*this, Schema::Locks()) {
    DBLocal = Settings_ ? Settings_->Read(OptKeys::DBLocal) : OptKeys::DBLocal.Default;
    DBPath = Settings_ ? Settings_->Read(OptKeys::DBPath) : QString::fromLatin1(OptKeys::DBPath.Default);
    if (Settings_) {
        EngineName_ = Settings_->Read(OptKeys::DBEngine).trimmed();
        DBHost = Settings_->Read(OptKeys::DBHost).trimmed();
        DBPort = Settings_->Read(OptKeys::DBPort);
        DBUser = Settings_->Read(OptKeys::DBUser).trimmed();
        DBService = Settings_->Read(OptKeys::DBService).trimmed();
        // With a service the database it names counts, unless the settings name one themselves.
        DBName =
            Settings_
                ->ReadString(QLatin1String(OptKeys::DBName.Section), QLatin1String(OptKeys::DBName.Name),
                             DBService.isEmpty() ? QString::fromLatin1(OptKeys::DBName.Default) : QString())
                .trimmed();
    } else {
        DBName = QString::fromLatin1(OptKeys::DBName.Default);
    }
    Engine = EngineName_.compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ||
                     EngineName_.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0
                 ? TDbEngine::PostgreSQL
                 : TDbEngine::SQLite;
    Dialect_ = MakeDialect(Engine);
    ConnectionName_ = QStringLiteral("typoria_dm_%1").arg(quintptr(this), 0, 16);

    TbPractice.SetMaster(&TbStudent, {{"ID_STUDENT", "ID_STUDENT"}, {"ID_GROUP", "ID_GROUP"}});
    TbResults.SetMaster(&TbStudent, {{"ID_GROUP", "ID_GROUP"}, {"ID_STUDENT", "ID_STUDENT"}});
    TbLesson.SetMaster(&TbStudent, {{"ID_STUDENT", "ID_STUDENT"}});
    TbCourse.SetMaster(&TbStudent, {{"ID_STUDENT", "ID_STUDENT"}, {"ID_COURSE", "COURSE"}});
    TbStatCalc.SetMaster(&TbPractice, {{"ID_PRACTICE", "ID_PRACTICE"}});
    TbStatistics.SetMaster(&TbPractice, {{"ID_PRACTICE", "ID_PRACTICE"}});

    SessionTimer.setInterval(5000);
    connect(&SessionTimer, &QTimer::timeout, this, &TDM::SessionTick);
}

// CloseDatabase may throw, for instance when the settings cannot be written. Disconnect follows in
// either case and does no harm when the connection is already closed.
TDM::~TDM() {
    try {
        CloseDatabase();
    } catch (...) {
    }
    Disconnect();
}

// Finds the folder of the SQLite file; the folder has to exist, as none is created here. The error
// names the path as it was set rather than the resolved one, so that the user recognises it.
QString TDM::DatabaseFolder() const {
    QString folder;
    QString shown;
    if (DBLocal) {
        folder = LocalDatabaseFolder();
        shown = folder;
    } else {
        QString path = DBPath;
        // Backslashes are turned before the test, because a path beginning with one would
        // otherwise count as relative and be looked up in the program folder.
        path.replace(QLatin1Char('\\'), QLatin1Char('/'));
        folder = QDir::isRelativePath(path) ? ProgramFolderPath(DBPath) : ResolvePathCase(path);
        shown = DBPath;
    }
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw EDBNotExists(ToStd(TranslateFormat(QStringLiteral("ERR002"), {shown})));
    return QDir::cleanPath(folder);
}

bool TDM::Connected() const {
    // A broken server connection still counts: the next statement connects again.
    return DB.isValid() && (DB.isOpen() || Lost_);
}

// Turns a driver error into the exception callers tell apart, and never returns. The connection is
// tested first, because repeating a statement on a broken one is useless: EDBConnectionLost calls
// for Reconnect, EDBBusy for another try.
[[noreturn]] void TDM::Fail(const QSqlError& error) {
    if (ConnectionBroken()) {
        // Whatever was open on the old connection is gone with it; the next use connects again.
        Lost_ = true;
        throw EDBConnectionLost(ToStd(error.text()));
    }
    if (IsBusy(Engine, error))
        throw EDBBusy(ToStd(error.text()));
    throw EDBError(ToStd(error.text()));
}

// Call this while disconnected: Prepared, PgHandle and Fail go by Engine at each call and would
// take an open connection for the other kind. EngineName_ changes along with it, because Connect
// checks the name.
void TDM::SetEngine(TDbEngine engine) {
    Engine = engine;
    EngineName_ = engine == TDbEngine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    Dialect_ = MakeDialect(engine);
}

// Disconnect throws the lock object away together with its count, so the retries of earlier
// connections are kept in RetriesBefore_ and added.
long long TDM::LockRetries() const {
    return RetriesBefore_ + (Locks_ ? Locks_->Retries() : 0);
}

// Writes only the fields that have a value and returns the identity of the new row. It does not
// touch the cursors; Append reloads its table afterwards.
qint64 TDM::InsertRecord(const TRecord& rec) {
    if (!rec.Def_)
        throw EDBError("record of no table");
    const TTableDef& def = *rec.Def_;
    QStringList cols, marks;
    std::vector<QVariant> values;
    for (size_t i = 0; i < def.Fields.size(); ++i) {
        const TFieldDef& f = def.Fields[i];
        // An AutoInc value of 0 counts as unset, like null. Another value is written as given, so
        // a row can keep a number it already had.
        if (f.Type == TFieldType::AutoInc && (rec.Values_[i].isNull() || rec.Values_[i].toLongLong() == 0))
            continue; // the engine assigns it
        if (rec.Values_[i].isNull())
            continue;
        cols << Quote(f.Name);
        marks << QStringLiteral("?");
        values.push_back(ToDb(f, rec.Values_[i]));
    }
    // SQL has no INSERT with an empty column list, so a record without values needs the DEFAULT
    // VALUES form.
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quote(def.Name))
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(Quote(def.Name), cols.join(QStringLiteral(", ")),
                                                  marks.join(QStringLiteral(", ")));
    // If the dialect adds a RETURNING clause, Write takes the identity from the returned row; on
    // SQLite without one it asks for the last inserted id.
    return Write(sql + Dialect_->Returning(def), values).LastId;
}

// Keeps one prepared query per SQL text. Values must therefore go in through placeholders: written
// into the text, they would add an entry for each new value. The queries belong to the open
// connection, so the cache has to be cleared before that is closed. A statement that fails to
// prepare is not kept.
QSqlQuery& TDM::Prepared(const QString& sql) {
    auto it = Statements_.find(sql);
    if (it == Statements_.end()) {
        QSqlQuery q(DB);
        // A forward-only result of Qt's PostgreSQL driver is fetched row by row and leaves the
        // connection busy after the last one, hiding whether a transaction is open: read at once.
        q.setForwardOnly(Engine != TDbEngine::PostgreSQL);
        if (!q.prepare(sql))
            Fail(q.lastError());
        it = Statements_.emplace(sql, std::move(q)).first;
    }
    return it->second;
}

QSqlQuery& TDM::Run(const QString& sql, const std::vector<QVariant>& values,
                    std::optional<QSqlQuery>& direct) {
    // A server prepares only plain statements (no SET, BEGIN or CREATE): a statement without values
    // runs as it is.
    const bool prepare = !values.empty() || Engine != TDbEngine::PostgreSQL;
    QSqlQuery* q = nullptr;
    // Preparing reads the schema, which another workstation's lock can hold up as well.
    const auto attempt = [&] {
        if (prepare) {
            q = &Prepared(sql);
            for (size_t i = 0; i < values.size(); ++i)
                q->bindValue(int(i), values[i]);
        } else if (!q) {
            direct.emplace(DB);
            direct->setForwardOnly(Engine != TDbEngine::PostgreSQL);
            q = &*direct;
        }
        if (!(prepare ? q->exec() : q->exec(sql))) {
            const QSqlError e = q->lastError();
            q->finish();
            Fail(e);
        }
    };
    // Inside a transaction a busy statement is not tried again: the engine may have rolled the
    // transaction back with it (BEGIN and COMMIT wait on their own).
    if (BusyWait_ && !InTransaction()) {
        const TBusyWait wait = *BusyWait_; // a copy: the retries set the scope's own aside
        RetryWhileBusy(attempt, wait.MaxMs, wait.Waiting);
    } else
        attempt();
    return *q;
}

void TDM::EnsureOpen() {
    if (!Connected())
        throw EDBError("the database is not open");
    if (Lost_)
        Reconnect();
}

std::vector<QSqlRecord> TDM::Select(const QString& sql, const std::vector<QVariant>& values) {
    EnsureOpen();
    std::optional<QSqlQuery> direct;
    QSqlQuery& q = Run(sql, values, direct);
    std::vector<QSqlRecord> rows;
    while (q.next())
        rows.push_back(q.record());
    const QSqlError e = q.lastError();
    // A statement left unfinished would keep the read lock and stall other workstations' commits.
    q.finish();
    if (e.isValid())
        Fail(e);
    return rows;
}

TDM::TWriteResult TDM::Write(const QString& sql, const std::vector<QVariant>& values) {
    EnsureOpen();
    std::optional<QSqlQuery> direct;
    QSqlQuery& q = Run(sql, values, direct);
    // An INSERT ... RETURNING hands the new row's identity back as its one row.
    // (Qt's PostgreSQL driver would ask the server for lastval(), an error that spoils the transaction.)
    qint64 last = 0;
    if (q.isSelect())
        last = q.next() ? q.value(0).toLongLong() : 0;
    else if (Engine == TDbEngine::SQLite)
        last = q.lastInsertId().toLongLong();
    TWriteResult r{q.numRowsAffected(), last};
    q.finish();
    return r;
}

// Lost_ is cleared first, because Select and Write would otherwise try to reconnect while the
// first connection is being set up.
void TDM::Connect() {
    Lost_ = false;
    if (Engine == TDbEngine::PostgreSQL)
        ConnectPostgreSQL();
    else if (!EngineName_.isEmpty() && EngineName_.compare(QLatin1String("sqlite"), Qt::CaseInsensitive) != 0)
        throw EDBConnectFailed(EDBConnectFailed::TReason::BadSettings, QString(), QString(), QString(),
                               QStringLiteral("DBEngine=%1").arg(EngineName_));
    else
        ConnectSQLite();
}

// Takes the connection down, whatever state it is in. The order matters: queries and the bulk
// insert go before the connection they use. Calling it without a connection does no harm.
void TDM::Disconnect() {
    try {
        // A server would refuse to drop the prepared statements inside a failed transaction.
        if (Engine == TDbEngine::PostgreSQL && InTransaction())
            Rollback();
    } catch (...) {
    }
    Statements_.clear();
    Bulk_.reset();
    PendingProfile_.reset();
    LastProfile_.reset();
    // The count has to be saved before the object is destroyed; LockRetries adds it in.
    if (Locks_)
        RetriesBefore_ += Locks_->Retries();
    Locks_.reset();
    // Locks_ owned the object, so the plain pointer would lead nowhere from here on.
    Advisory_ = nullptr;
    if (DB.isValid()) {
        DB.close();
        // Qt wants no QSqlDatabase object left on a connection when it is removed, so our own copy
        // is dropped first.
        DB = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName_);
    }
}

// Masters come before their details. TbGroup and TbConfig are missing on purpose, as OpenDatabase
// needs them open earlier. A table added here also belongs in the list in CloseDatabase.
std::vector<TTable*> TDM::OpenOrder() {
    return {&TbStudent, &TbPractice,  &TbStatistics, &TbLesson, &TbExercise, &TbStatCalc, &TbNetstat,
            &TbCourse,  &TbSessions1, &TbSessions2,  &TbLocks1, &TbLocks2,   &TbResults};
}

void TDM::OpenDatabase() {
    if (Connected()) {
        Logoff();
        for (TTable* t : OpenOrder())
            t->Close();
        TbGroup.Close();
        TbConfig.Close();
    }
    Disconnect();
    Connect();
    try {
        TbConfig.Open();
        TbGroup.Open();
        if (!DBLocal) {
            // A shared database shows the students of the configured group, or of the first group.
            try {
                const QString id = ReadConfig(QStringLiteral("id_group"), QString());
                bool ok = false;
                const int group = id.toInt(&ok);
                if (!id.isEmpty() && ok)
                    TbGroup.Locate({{QStringLiteral("ID_GROUP"), group}});
            } catch (const std::exception&) {
            }
            TbStudent.SetMaster(&TbGroup, {{"ID_GROUP", "ID_GROUP"}});
        } else {
            TbStudent.ClearMaster();
        }
        for (TTable* t : OpenOrder())
            t->Open();
    } catch (...) {
        for (TTable* t : OpenOrder())
            t->Close();
        TbGroup.Close();
        TbConfig.Close();
        Disconnect();
        throw;
    }
    const int last = Settings_ ? Settings_->Read(OptKeys::LastID_STUDENT) : -1;
    // Keyed: the cursor holds the one row it stands on, however many students there are.
    if (!TbStudent.Locate({{QStringLiteral("ID_STUDENT"), last}}) && !TbStudent.Locate({}))
        TbStudent.First();
    ResetSession();
}

void TDM::CloseDatabase() {
    if (!Connected())
        return;
    std::exception_ptr settingsError;
    if (SessionId_ != -1 && Settings_) {
        // The pair that logged on, not whatever row a cursor stands on.
        try {
            Settings_->Write(OptKeys::LastID_STUDENT, LoggedStudent_);
            Settings_->Write(OptKeys::LastID_GROUP, LoggedGroup_);
        } catch (...) {
            settingsError = std::current_exception();
        }
    }
    Logoff();
    for (TTable* t :
         {&TbResults, &TbLocks2, &TbLocks1, &TbSessions2, &TbSessions1, &TbCourse, &TbNetstat, &TbStatCalc,
          &TbExercise, &TbLesson, &TbStatistics, &TbPractice, &TbStudent, &TbGroup, &TbConfig})
        t->Close();
    if (InTransaction())
        Rollback();
    Disconnect();
    if (settingsError)
        std::rethrow_exception(settingsError);
}

// Asks the database directly, so the answer does not depend on where the TbConfig cursor stands. A
// parameter that is missing gives def; one whose VALUE is null gives empty text.
QString TDM::ReadConfig(const QString& name, const QString& def) {
    const auto rows =
        Select(QStringLiteral("SELECT \"VALUE\" FROM \"config\" WHERE \"PARAM\" = ? ORDER BY rowid LIMIT 1"),
               {name});
    // Brings the cursor's rows up to the state just read, without leaving its row.
    if (TbConfig.Active())
        TbConfig.Refresh();
    return rows.empty() ? def : rows.front().value(0).toString();
}

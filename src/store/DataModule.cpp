#include "DataModule.h"

#include "BulkInsert.h"
#include "PgLib.h"
#include "SessionLocks.h"
#include "common/Clock.h"
#include "common/Cp1250.h"
#include "common/KeyCodes.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/RegularFile.h"
#include "common/TextUtils.h"
#include "common/translations.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSysInfo>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <climits>
#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

TDM* DM = nullptr;

namespace {

using Schema::Quote;

constexpr int kSemaphoreLogon = 1;
constexpr int kBusyTimeoutMs = TSessionLocks::kLockRetries * TSessionLocks::kLockWaitMs;
using Schema::kDateFormat;
using Schema::kDateTimeFormat;
using Schema::kTimeFormat;

QString Text(const char* format) {
    return QString::fromLatin1(format);
}

std::string ToStd(const QString& s) {
    return s.toStdString();
}

bool IsDamage(const QSqlError& e) {
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_NOTADB || code == SQLITE_CORRUPT;
}

bool IsBusy(TDbEngine engine, const QSqlError& e) {
    if (engine == TDbEngine::PostgreSQL) {
        // SQLSTATE: a lock not had within lock_timeout, a deadlock, a serialization failure.
        const QString state = e.nativeErrorCode();
        return state == QLatin1String("55P03") || state == QLatin1String("40P01") ||
               state == QLatin1String("40001");
    }
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// The value as it is stored: text cut to the column's width, dates as ISO text, integers as integers.
QVariant ToDb(const TFieldDef& f, const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return QVariant();
    switch (f.Type) {
    case TFieldType::AutoInc:
    case TFieldType::Integer:
    case TFieldType::SmallInt:
        return QVariant(v.toLongLong());
    case TFieldType::Real:
        return QVariant(v.toDouble());
    case TFieldType::Text: {
        const QString s = v.toString();
        return f.Size > 0 ? LeftCharacters(s, f.Size) : s;
    }
    case TFieldType::Date:
        return v.toDate().toString(Text(kDateFormat));
    case TFieldType::Time:
        return v.toTime().toString(Text(kTimeFormat));
    case TFieldType::DateTime:
        return v.toDateTime().toString(Text(kDateTimeFormat));
    }
    return v;
}

QVariant FromDb(const TFieldDef& f, const QVariant& v) {
    if (v.isNull())
        return QVariant();
    switch (f.Type) {
    case TFieldType::AutoInc:
    case TFieldType::Integer:
    case TFieldType::SmallInt:
        return QVariant(v.toLongLong());
    case TFieldType::Real:
        return QVariant(v.toDouble());
    case TFieldType::Text:
        return QVariant(v.toString());
    case TFieldType::Date:
        // A server's date and time columns come typed; SQLite's hold ISO text.
        if (v.typeId() == QMetaType::QDate)
            return v.toDate();
        return QDate::fromString(v.toString(), Text(kDateFormat));
    case TFieldType::Time:
        if (v.typeId() == QMetaType::QTime)
            return v.toTime();
        return QTime::fromString(v.toString(), Text(kTimeFormat));
    case TFieldType::DateTime: {
        if (v.typeId() == QMetaType::QDateTime) {
            // stored without a zone: the wall-clock time it was written with
            const QDateTime t = v.toDateTime();
            return QDateTime(t.date(), t.time());
        }
        QDateTime dt = QDateTime::fromString(v.toString(), Text(kDateTimeFormat));
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        return dt;
    }
    }
    return v;
}

TRecord RecordFrom(const TTableDef& def, const QSqlRecord& row);

} // namespace

QString TDM::Columns(const TTableDef& def) const {
    QStringList cols;
    cols << Dialect_->RowId(def);
    for (const TFieldDef& f : def.Fields)
        cols << Quote(f.Name);
    return cols.join(QStringLiteral(", "));
}

// ---------------------------------------------------------------------------------------------
// TRecord

TRecord::TRecord(const TTableDef& def) : Def_(&def), Values_(def.Fields.size()) {}

int TRecord::Index(const QString& field) const {
    const int i = Def_ ? Def_->FieldIndex(field) : -1;
    if (i < 0)
        throw EDBError("field " + ToStd(field) + " not found" +
                       (Def_ ? std::string(" in table ") + Def_->Name : std::string()));
    return i;
}

bool TRecord::IsNull(const QString& field) const {
    return Values_[Index(field)].isNull();
}
int TRecord::AsInteger(const QString& field) const {
    return int(Values_[Index(field)].toLongLong());
}
double TRecord::AsFloat(const QString& field) const {
    return Values_[Index(field)].toDouble();
}
QString TRecord::AsText(const QString& field) const {
    return Values_[Index(field)].toString();
}
std::string TRecord::AsString(const QString& field) const {
    // Text written by another program may hold characters the code page lacks: they read as "?".
    return cp1250::Encode(AsText(field));
}
QDate TRecord::AsDate(const QString& field) const {
    return Values_[Index(field)].toDate();
}
QTime TRecord::AsTime(const QString& field) const {
    return Values_[Index(field)].toTime();
}
QDateTime TRecord::AsDateTime(const QString& field) const {
    return Values_[Index(field)].toDateTime();
}
void TRecord::SetInteger(const QString& field, int value) {
    Values_[Index(field)] = QVariant(qlonglong(value));
}
void TRecord::SetFloat(const QString& field, double value) {
    Values_[Index(field)] = QVariant(value);
}
void TRecord::SetString(const QString& field, const std::string& cp1250) {
    SetText(field, cp1250::Decode(cp1250));
}
void TRecord::SetText(const QString& field, const QString& text) {
    const int i = Index(field);
    // Widths count characters, as the engine's did: a cut never splits a surrogate pair.
    Values_[i] = Def_->Fields[i].Size > 0 ? LeftCharacters(text, Def_->Fields[i].Size) : text;
}
void TRecord::SetDate(const QString& field, const QDate& value) {
    Values_[Index(field)] = value;
}
void TRecord::SetTime(const QString& field, const QTime& value) {
    Values_[Index(field)] = value;
}
void TRecord::SetDateTime(const QString& field, const QDateTime& value) {
    Values_[Index(field)] = value;
}
void TRecord::SetNull(const QString& field) {
    Values_[Index(field)] = QVariant();
}

namespace {
TRecord RecordFrom(const TTableDef& def, const QSqlRecord& row) {
    TRecord rec(def);
    // Column 0 is the row identity, then the fields in the table's order.
    for (size_t i = 0; i < def.Fields.size(); ++i) {
        const QVariant v = FromDb(def.Fields[i], row.value(int(i) + 1));
        if (v.isNull())
            continue;
        switch (def.Fields[i].Type) {
        case TFieldType::Real:
            rec.SetFloat(QLatin1String(def.Fields[i].Name), v.toDouble());
            break;
        case TFieldType::Text:
            rec.SetText(QLatin1String(def.Fields[i].Name), v.toString());
            break;
        case TFieldType::Date:
            rec.SetDate(QLatin1String(def.Fields[i].Name), v.toDate());
            break;
        case TFieldType::Time:
            rec.SetTime(QLatin1String(def.Fields[i].Name), v.toTime());
            break;
        case TFieldType::DateTime:
            rec.SetDateTime(QLatin1String(def.Fields[i].Name), v.toDateTime());
            break;
        default:
            rec.SetInteger(QLatin1String(def.Fields[i].Name), int(v.toLongLong()));
        }
    }
    return rec;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// TTable

TTable::TTable(TDM& dm, const TTableDef& def) : DM_(&dm), Def_(&def) {}

void TTable::Open() {
    // Fails here, not at the first use, when the table cannot be read.
    DM_->Select(
        QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(DM_->Dialect_->RowId(*Def_), Quote(Def_->Name)));
    Active_ = true;
    Stale_ = true;
    Rows_.clear();
    Pos_ = 0;
    if (Def_->Small && !Master_)
        Load();
}

void TTable::Close() {
    Active_ = false;
    Stale_ = true;
    Rows_.clear();
    Pos_ = 0;
    Moved();
}

bool TTable::RangeValues(TFieldValues& out) const {
    if (!Master_)
        return true;
    if (!Master_->Active_ || Master_->IsEmpty())
        return false;
    const TRecord& m = Master_->Current();
    for (const auto& [detail, master] : Links_)
        out.emplace_back(QLatin1String(detail), m.Values_[m.Index(QLatin1String(master))]);
    return true;
}

QString TTable::SelectText(const TFieldValues& where, bool rowOnly, bool limitOne) const {
    QStringList conds;
    for (const auto& [name, value] : where) {
        const QString col = name == QLatin1String("rowid") ? DM_->Dialect_->RowId(*Def_)
                                                           : Quote(Def_->Fields[Def_->FieldIndex(name)].Name);
        conds << (value.isNull() ? col + QStringLiteral(" IS NULL") : col + QStringLiteral(" = ?"));
    }
    QStringList order;
    for (const char* o : Def_->Order)
        order << Quote(o);
    const QString rowId = DM_->Dialect_->RowId(*Def_);
    if (!order.contains(rowId))
        order << rowId;
    QString sql =
        QStringLiteral("SELECT %1 FROM %2").arg(rowOnly ? rowId : DM_->Columns(*Def_), Quote(Def_->Name));
    if (!conds.isEmpty())
        sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
    sql += QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", "));
    if (limitOne)
        sql += QStringLiteral(" LIMIT 1");
    return sql;
}

namespace {
std::vector<QVariant> BoundValues(const TTableDef& def, const TFieldValues& where) {
    std::vector<QVariant> out;
    for (const auto& [name, value] : where) {
        if (value.isNull())
            continue;
        const int i = def.FieldIndex(name);
        out.push_back(i < 0 ? value : ToDb(def.Fields[i], value));
    }
    return out;
}
} // namespace

void TTable::Load(const TFieldValues& narrow, qint64 keepRow, int keepIndex) {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    Rows_.clear();
    TFieldValues where;
    if (RangeValues(where)) {
        where.insert(where.end(), narrow.begin(), narrow.end());
        for (const QSqlRecord& r : DM_->Select(SelectText(where, false, false), BoundValues(*Def_, where))) {
            Rows_.push_back(RecordFrom(*Def_, r));
            Rows_.back().RowId_ = r.value(0).toLongLong();
        }
    }
    Stale_ = false;
    Pos_ = Rows_.empty() ? 0 : std::clamp(keepIndex, 0, int(Rows_.size()) - 1);
    if (keepRow != 0)
        for (size_t i = 0; i < Rows_.size(); ++i)
            if (Rows_[i].RowId_ == keepRow)
                Pos_ = int(i);
    Eof_ = Bof_ = Rows_.empty();
    Moved();
}

void TTable::EnsureLoaded() const {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    if (Stale_) {
        auto* self = const_cast<TTable*>(this);
        const qint64 keep = std::exchange(self->PendingRow_, 0);
        self->Load({}, keep);
    }
}

void TTable::Invalidate(qint64 keepRow) {
    Stale_ = true;
    Rows_.clear();
    Pos_ = 0;
    PendingRow_ = keepRow;
    Moved();
}

void TTable::Moved() {
    for (TTable* d : Details_)
        d->MasterMoved();
}

void TTable::MasterMoved() {
    Stale_ = true;
    PendingRow_ = 0;
    Rows_.clear();
    Pos_ = 0;
    Moved();
}

void TTable::Refresh() {
    EnsureLoaded();
    const qint64 row = Rows_.empty() ? 0 : Rows_[Pos_].RowId_;
    Load({}, row, Pos_);
}

void TTable::First() {
    Load();
    Bof_ = true;
}

void TTable::Next() {
    EnsureLoaded();
    Bof_ = false;
    if (Pos_ + 1 < int(Rows_.size())) {
        ++Pos_;
        Moved();
    } else {
        Eof_ = true;
    }
}

void TTable::Prior() {
    EnsureLoaded();
    Eof_ = false;
    if (Pos_ > 0) {
        --Pos_;
        Moved();
    } else {
        Bof_ = true;
    }
}

void TTable::Last() {
    EnsureLoaded();
    Pos_ = Rows_.empty() ? 0 : int(Rows_.size()) - 1;
    Eof_ = true;
    Bof_ = Rows_.empty();
    Moved();
}

void TTable::MoveBy(int distance) {
    for (; distance > 0 && !Eof(); --distance)
        Next();
    for (; distance < 0 && !Bof(); ++distance)
        Prior();
}

bool TTable::Eof() const {
    EnsureLoaded();
    return Rows_.empty() || Eof_;
}

bool TTable::Bof() const {
    EnsureLoaded();
    return Rows_.empty() || Bof_;
}

bool TTable::IsEmpty() const {
    return RecordCount() == 0;
}

int TTable::RecordCount() const {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    if (Stale_ && !Def_->Small && !Master_) {
        // A large table is counted, not read.
        const auto rows = DM_->Select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Quote(Def_->Name)));
        return rows.empty() ? 0 : rows.front().value(0).toInt();
    }
    EnsureLoaded();
    return int(Rows_.size());
}

int TTable::RecNo() const {
    EnsureLoaded();
    return Rows_.empty() ? -1 : Pos_;
}

const TRecord& TTable::Current() const {
    EnsureLoaded();
    if (Rows_.empty())
        throw EDBError(std::string("table ") + Def_->Name + " has no current row");
    return Rows_[Pos_];
}

bool TTable::Locate(const TFieldValues& values) {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    for (const auto& v : values)
        if (Def_->FieldIndex(v.first) < 0)
            throw EDBError("field " + ToStd(v.first) + " not found in table " + Def_->Name);
    TFieldValues where;
    if (!RangeValues(where))
        return false;
    where.insert(where.end(), values.begin(), values.end());
    const auto found = DM_->Select(SelectText(where, true, true), BoundValues(*Def_, where));
    if (found.empty())
        return false;
    const qint64 row = found.front().value(0).toLongLong();
    if (Def_->Small || Master_)
        Load({}, row);
    else
        Load(values, row);
    return true;
}

TRecord TTable::NewRecord() const {
    TRecord rec(*Def_);
    if (Master_ == &DM_->TbStudent)
        DM_->FollowLoggedStudent();
    TFieldValues range;
    if (Master_ && RangeValues(range))
        for (const auto& [name, value] : range)
            rec.Values_[rec.Index(name)] = value;
    return rec;
}

const TRecord& TTable::Append(TRecord rec) {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    if (rec.Def_ != Def_)
        throw EDBError(std::string("record does not belong to table ") + Def_->Name);
    // A detail row takes its link fields from the master unless they were set; a student's rows
    // always go to the student who is logged on.
    if (Master_ == &DM_->TbStudent)
        DM_->FollowLoggedStudent();
    TFieldValues range;
    if (Master_ && RangeValues(range))
        for (const auto& [name, value] : range)
            if (rec.Values_[rec.Index(name)].isNull())
                rec.Values_[rec.Index(name)] = value;
    const qint64 row = DM_->InsertRecord(rec);
    if (Def_->Small || Master_) {
        Load({}, row);
    } else {
        // A large table keeps only the new row rather than reading everything again.
        Load({{QStringLiteral("rowid"), QVariant(row)}}, row);
    }
    return Current();
}

void TTable::Post(const TRecord& rec) {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    if (rec.Def_ != Def_ || rec.RowId_ == 0)
        throw EDBError(std::string("record was not read from table ") + Def_->Name);
    QStringList sets;
    std::vector<QVariant> values;
    for (size_t i = 0; i < Def_->Fields.size(); ++i) {
        const TFieldDef& f = Def_->Fields[i];
        if (f.Type == TFieldType::AutoInc)
            continue;
        sets << Quote(f.Name) + QStringLiteral(" = ?");
        values.push_back(ToDb(f, rec.Values_[i]));
    }
    values.push_back(rec.RowId_);
    const auto result =
        DM_->Write(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(Quote(Def_->Name), sets.join(QStringLiteral(", ")), DM_->Dialect_->RowId(*Def_)),
                   values);
    if (result.Rows == 0)
        throw EDBError(std::string("the row was deleted from table ") + Def_->Name);
    if (Def_->Small || Master_)
        Load({}, rec.RowId_, Pos_);
    else
        Load({{QStringLiteral("rowid"), QVariant(rec.RowId_)}}, rec.RowId_);
}

void TTable::Delete() {
    const qint64 row = Current().RowId_;
    DM_->Write(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quote(Def_->Name), DM_->Dialect_->RowId(*Def_)),
        {row});
    Rows_.erase(Rows_.begin() + Pos_);
    if (Pos_ >= int(Rows_.size()))
        Pos_ = std::max(0, int(Rows_.size()) - 1);
    Eof_ = Bof_ = Rows_.empty();
    Moved();
}

void TTable::SetMaster(TTable* master, std::vector<std::pair<const char*, const char*>> links) {
    ClearMaster();
    Master_ = master;
    Links_ = std::move(links);
    master->Details_.push_back(this);
    MasterMoved();
}

void TTable::ClearMaster() {
    if (!Master_)
        return;
    auto& d = Master_->Details_;
    d.erase(std::remove(d.begin(), d.end(), this), d.end());
    Master_ = nullptr;
    Links_.clear();
    MasterMoved();
}

// ---------------------------------------------------------------------------------------------
// TTransactionGuard

TBusyWaitScope::TBusyWaitScope(TDM& dm, int maxWaitMs, TWaitCallback waiting) : DM_(dm) {
    DM_.BusyWait_ = TDM::TBusyWait{maxWaitMs, std::move(waiting)};
}

TBusyWaitScope::~TBusyWaitScope() {
    DM_.BusyWait_.reset();
}

// ---------------------------------------------------------------------------------------------

TTransactionGuard::TTransactionGuard(TDM& dm) : DM_(dm) {
    DM_.StartTransaction();
}

TTransactionGuard::TTransactionGuard(TDM& dm, int maxWaitMs, TWaitCallback waiting)
    : DM_(dm), MaxWaitMs_(maxWaitMs), Waiting_(std::move(waiting)) {
    DM_.StartTransactionWaiting(MaxWaitMs_, Waiting_);
}

TTransactionGuard::~TTransactionGuard() {
    if (!Done_) {
        try {
            DM_.Rollback();
        } catch (...) {
            // the connection is gone; SQLite has dropped the transaction with it
        }
    }
}

void TTransactionGuard::Commit() {
    if (MaxWaitMs_ >= 0)
        DM_.CommitWaiting(MaxWaitMs_, Waiting_);
    else
        DM_.Commit();
    Done_ = true;
}

// ---------------------------------------------------------------------------------------------
// TDM

QString WorkstationName() {
    const QString host = QSysInfo::machineHostName();
    return host.isEmpty() ? QStringLiteral("localhost") : host;
}

QString AccountUserName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return qEnvironmentVariable("USER");
}

TDM::TDM() : TDM(Schema::CurrentPlan()) {}

TDM::TDM(Schema::TSchemaPlan plan)
    : Plan_(std::move(plan)), TbGroup(*this, Schema::Group()), TbStudent(*this, Schema::Student()),
      TbPractice(*this, Schema::Practice()), TbStatistics(*this, Schema::Statistics()),
      TbLesson(*this, Schema::Lesson()), TbExercise(*this, Schema::Exercise()),
      TbStatCalc(*this, Schema::StatCalc()), TbNetstat(*this, Schema::Netstat()),
      TbCourse(*this, Schema::Course()), TbConfig(*this, Schema::Config()),
      TbSessions1(*this, Schema::Sessions()), TbSessions2(*this, Schema::Sessions()),
      TbLocks1(*this, Schema::Locks()), TbLocks2(*this, Schema::Locks()),
      TbResults(*this, Schema::Results()) {
    DBLocal = PrgReg ? PrgReg->Read(OptKeys::DBLocal) : OptKeys::DBLocal.Default;
    DBPath = PrgReg ? PrgReg->Read(OptKeys::DBPath) : QString::fromLatin1(OptKeys::DBPath.Default);
    if (PrgReg) {
        EngineName_ = PrgReg->Read(OptKeys::DBEngine).trimmed();
        DBHost = PrgReg->Read(OptKeys::DBHost).trimmed();
        DBPort = PrgReg->Read(OptKeys::DBPort);
        DBUser = PrgReg->Read(OptKeys::DBUser).trimmed();
        DBService = PrgReg->Read(OptKeys::DBService).trimmed();
        // With a service the database it names counts, unless the settings name one themselves.
        DBName =
            PrgReg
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

TDM::~TDM() {
    try {
        CloseDatabase();
    } catch (...) {
    }
    Disconnect();
}

QString TDM::DatabaseFolder() const {
    QString folder;
    QString shown;
    if (DBLocal) {
        folder = LocalDatabaseFolder();
        shown = folder;
    } else {
        QString path = DBPath;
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

pg_conn* TDM::PgHandle() const {
    if (Engine != TDbEngine::PostgreSQL || !DB.isValid() || !DB.isOpen())
        return nullptr;
    const QVariant h = DB.driver()->handle();
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0))
        return nullptr;
    return *static_cast<pg_conn* const*>(h.constData());
}

bool TDM::ConnectionBroken() const {
    if (Engine != TDbEngine::PostgreSQL)
        return false;
    pg_conn* c = PgHandle();
    return !c || PgLib::Status(c) == CONNECTION_BAD;
}

QString TDM::ServerDescription() const {
    if (!DBService.isEmpty() && DBHost.isEmpty())
        return QStringLiteral("service=%1").arg(DBService);
    QString host = DBHost.isEmpty() ? QStringLiteral("localhost") : DBHost;
    if (DBPort > 0)
        host += QLatin1Char(':') + QString::number(DBPort);
    return DBName.isEmpty() ? host : host + QLatin1Char('/') + DBName;
}

void TDM::SetEngine(TDbEngine engine) {
    Engine = engine;
    EngineName_ = engine == TDbEngine::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
    Dialect_ = MakeDialect(engine);
}

long long TDM::LockRetries() const {
    return RetriesBefore_ + (Locks_ ? Locks_->Retries() : 0);
}

qint64 TDM::InsertRecord(const TRecord& rec) {
    if (!rec.Def_)
        throw EDBError("record of no table");
    const TTableDef& def = *rec.Def_;
    QStringList cols, marks;
    std::vector<QVariant> values;
    for (size_t i = 0; i < def.Fields.size(); ++i) {
        const TFieldDef& f = def.Fields[i];
        if (f.Type == TFieldType::AutoInc && (rec.Values_[i].isNull() || rec.Values_[i].toLongLong() == 0))
            continue; // the engine assigns it
        if (rec.Values_[i].isNull())
            continue;
        cols << Quote(f.Name);
        marks << QStringLiteral("?");
        values.push_back(ToDb(f, rec.Values_[i]));
    }
    const QString sql = cols.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(Quote(def.Name))
                                       : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                             .arg(Quote(def.Name), cols.join(QStringLiteral(", ")),
                                                  marks.join(QStringLiteral(", ")));
    return Write(sql + Dialect_->Returning(def), values).LastId;
}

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

std::vector<QSqlRecord> TDM::Select(const QString& sql, const std::vector<QVariant>& values) {
    if (!Connected())
        throw EDBError("the database is not open");
    if (Lost_)
        Reconnect();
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
    if (!Connected())
        throw EDBError("the database is not open");
    if (Lost_)
        Reconnect();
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

void TDM::ConnectSQLite() {
    const QString folder = DatabaseFolder();
    const QString file = folder + QLatin1Char('/') + DatabaseFileName();
    const QString shownFile = QDir::toNativeSeparators(file);
    const bool exists = QFileInfo::exists(file);
    // SQLite needs to create its journal next to the database, so the folder itself must be writable.
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0 ||
        (exists && ::access(QFile::encodeName(file).constData(), R_OK | W_OK) != 0))
        throw EDBReadOnly(QDir::toNativeSeparators(folder));

    DB = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), ConnectionName_);
    // An existing database opens read-write only, so a file that vanished is an error and never
    // silently replaced by an empty one.
    DB.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) +
                       (exists ? QStringLiteral("?mode=rw") : QStringLiteral("?mode=rwc")));
    DB.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!DB.open()) {
        const QSqlError e = DB.lastError();
        Disconnect();
        if (IsDamage(e))
            throw EDBDamaged(shownFile, e.text());
        throw EDBError(ToStd(e.text()));
    }
    try {
        // A double-quoted name that names no column must be an error, never a text constant.
        if (sqlite3* db = Handle()) {
            sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
            sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        }
        // Someone else's SQLite database is not ours to add tables to, and a newer program's schema
        // is not ours to change: nothing may be written to either, not even the journal mode,
        // before we know.
        if (exists && QFileInfo(file).size() > 0) {
            CheckIntact(shownFile);
            const bool hasObjects =
                Select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master")).front().value(0).toInt() > 0;
            if (hasObjects && !HoldsOnlyOurObjects())
                throw EDBDamaged(shownFile);
            if (hasObjects)
                if (const int version = StoredVersion(); version > Plan_.Version)
                    throw EDBNewer(shownFile, version, Plan_.Version);
        }
        // The rollback journal works on a shared folder; WAL needs shared memory on one machine.
        Select(QStringLiteral("PRAGMA journal_mode=DELETE"));
        // A page cache big enough that a large save never spills (each spill syncs the journal).
        Select(QStringLiteral("PRAGMA cache_size = -16384"));
        Select(QStringLiteral("SELECT COUNT(*) FROM sqlite_master"));
        Migrate();
        TTransactionGuard tx(*this);
        for (const QString& sql : Schema::CreateStatements(Plan_.Version))
            Write(sql);
        tx.Commit();
        Bulk_ = std::make_unique<TBulkInsert>(Handle());
        Locks_ = std::make_unique<TFileSessionLocks>(folder);
    } catch (const EDBCorrupt&) {
        Disconnect();
        throw;
    } catch (const EDBDamaged&) {
        Disconnect();
        throw;
    } catch (const EDBNewer&) {
        Disconnect();
        throw;
    } catch (const EDBError& e) {
        const QSqlError err = DB.lastError();
        const bool isDamage = IsDamage(err) ||
                              QString::fromUtf8(e.what()).contains(QLatin1String("not a database")) ||
                              QString::fromUtf8(e.what()).contains(QLatin1String("malformed"));
        Disconnect();
        if (isDamage)
            throw EDBCorrupt(shownFile, QString::fromUtf8(e.what()));
        throw;
    } catch (const std::runtime_error& e) {
        // A lock file that cannot be opened: the system's words.
        Disconnect();
        throw EDBError(e.what());
    }
}

// quick_check reads every page and checks the b-trees, their order and their free lists, but not
// that each index agrees with its table: a 400 MB classroom database takes a second or two where
// integrity_check takes several times that (bench/integrity_bench). SQLite keeps no checksums, so a
// changed byte inside a stored value passes both.
void TDM::CheckIntact(const QString& shownFile) {
    const auto rows = Select(QStringLiteral("PRAGMA quick_check(1)"));
    const QString verdict = rows.empty() ? QString() : rows.front().value(0).toString();
    if (verdict != QLatin1String("ok"))
        throw EDBCorrupt(shownFile, verdict);
}

// The tables and indexes the program makes, named by the statements that make them: today's and
// every migration step's.
void TDM::OurObjectNames(QStringList& tables, QStringList& indexes) const {
    static const QRegularExpression made(
        QStringLiteral(
            R"re(^\s*CREATE\s+(?:UNIQUE\s+)?(TABLE|INDEX)\s+(?:IF\s+NOT\s+EXISTS\s+)?"?(\w+)"?)re"),
        QRegularExpression::CaseInsensitiveOption);
    std::vector<QString> statements = Schema::CreateStatements(*Dialect_, Plan_.Version);
    for (const Schema::TMigration& step : Plan_.Steps)
        statements.insert(statements.end(), step.Statements.begin(), step.Statements.end());
    for (const QString& sql : statements)
        if (const QRegularExpressionMatch m = made.match(sql); m.hasMatch())
            (m.captured(1).compare(QLatin1String("TABLE"), Qt::CaseInsensitive) == 0 ? tables : indexes)
                << m.captured(2);
}

// Ours is a file whose every table and index is one the program makes, with a schema_version table
// whose rows are whole version numbers: a file that merely has a table of that name is someone
// else's, and nothing is added to it.
bool TDM::HoldsOnlyOurObjects() {
    QStringList tables, indexes;
    OurObjectNames(tables, indexes);
    bool hasVersion = false;
    for (const QSqlRecord& row : Select(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
        const QString type = row.value(0).toString(), name = row.value(1).toString();
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
            continue; // SQLite's own: sequences, statistics, automatic indexes
        if (type == QLatin1String("table") && tables.contains(name, Qt::CaseInsensitive))
            hasVersion |= name.compare(QLatin1String("schema_version"), Qt::CaseInsensitive) == 0;
        else if (!(type == QLatin1String("index") && indexes.contains(name, Qt::CaseInsensitive)))
            return false;
    }
    if (!hasVersion)
        return false;
    const auto odd =
        Select(QStringLiteral("SELECT COUNT(*) FROM \"schema_version\" WHERE typeof(\"VERSION\") <> "
                              "'integer' OR \"VERSION\" < ?"),
               {Schema::kFirstSchemaVersion});
    return odd.front().value(0).toInt() == 0;
}

// ---------------------------------------------------------------------------------------------
// A database server

namespace {
// libpq's connection keywords and their values, kept alive for the plain libpq calls.
struct TConnInfo {
    std::vector<QByteArray> Keys, Values;
    void Add(const char* key, const QString& value) {
        if (value.isEmpty())
            return;
        Keys.push_back(key);
        Values.push_back(value.toUtf8());
    }
    void Set(const char* key, const QString& value) {
        for (size_t i = 0; i < Keys.size(); ++i)
            if (Keys[i] == key) {
                Values[i] = value.toUtf8();
                return;
            }
        Add(key, value);
    }
    std::vector<const char*> Pointers(const std::vector<QByteArray>& from) const {
        std::vector<const char*> out;
        for (const QByteArray& b : from)
            out.push_back(b.constData());
        out.push_back(nullptr);
        return out;
    }
    // Connects and reports whether it worked and whether a password was wanted or used.
    bool Try(bool* needsPassword, bool* usedPassword) const {
        const auto k = Pointers(Keys), v = Pointers(Values);
        PGconn* c = PgLib::ConnectdbParams(k.data(), v.data(), 0);
        const bool ok = c && PgLib::Status(c) == CONNECTION_OK;
        if (needsPassword)
            *needsPassword = c && PgLib::ConnectionNeedsPassword(c);
        if (usedPassword)
            *usedPassword = c && PgLib::ConnectionUsedPassword(c);
        PgLib::Finish(c);
        return ok;
    }
};
constexpr int kConnectTimeoutS = 10;
constexpr int kReconnectPauseMs = 15000;
} // namespace

EDBConnectFailed::TReason TDM::DiagnoseConnect() const {
    using R = EDBConnectFailed::TReason;
    TConnInfo info;
    info.Add("host", DBHost);
    if (DBPort > 0)
        info.Add("port", QString::number(DBPort));
    info.Add("dbname", DBName);
    info.Add("user", DBUser);
    info.Add("service", DBService);
    info.Add("connect_timeout", QString::number(kConnectTimeoutS));
    {
        const auto k = info.Pointers(info.Keys), v = info.Pointers(info.Values);
        switch (PgLib::PingParams(k.data(), v.data(), 0)) {
        case PQPING_NO_RESPONSE:
        case PQPING_REJECT: // starting up or shutting down
            return R::Unreachable;
        case PQPING_NO_ATTEMPT:
            return R::BadSettings;
        case PQPING_OK:
            break;
        }
    }
    bool needs = false, used = false;
    if (info.Try(&needs, &used))
        return R::Other; // it works now: a passing fault
    if (needs)
        return R::NoPassword;
    // The server answers and let us past the password (or wanted none): when the same account gets
    // into the maintenance database, it is the database that is missing.
    TConnInfo maintenance = info;
    maintenance.Set("dbname", QStringLiteral("postgres"));
    if (maintenance.Try(nullptr, nullptr))
        return R::NoDatabase;
    return used ? R::BadPassword : R::Other;
}

void TDM::PrepareServerConnection() {
    // Waits for another workstation's row locks as long as the shared folder's lock retries, and
    // keeps the server's notices ("already exists, skipping") off the terminal.
    Write(QStringLiteral("SET lock_timeout = %1").arg(kBusyTimeoutMs));
    Write(QStringLiteral("SET client_min_messages = warning"));
    Bulk_ = std::make_unique<TBulkInsert>(DB, [this](const QSqlError& e) { Fail(e); });
}

void TDM::ConnectPostgreSQL() {
    using R = EDBConnectFailed::TReason;
    const QString server = ServerDescription();
    auto fail = [&](R reason, const QString& detail) {
        Disconnect();
        throw EDBConnectFailed(reason, server, DBUser, DBName, detail);
    };
    // The service name joins libpq's options as it is: a plain name only, so that it cannot bring
    // options of its own. Host, database and user are quoted by the driver.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.-]*$"));
    if (!plainName.match(DBService).hasMatch())
        fail(R::BadSettings, QStringLiteral("DBService=%1").arg(DBService));
    // libpq reads the service files without asking what they are: a FIFO or a device there would
    // hold the start for ever, so only regular files (or none) are let through to it.
    if (!DBService.isEmpty() || !qEnvironmentVariableIsEmpty("PGSERVICE")) {
        const QString user = qEnvironmentVariableIsEmpty("PGSERVICEFILE")
                                 ? QDir::homePath() + QStringLiteral("/.pg_service.conf")
                                 : qEnvironmentVariable("PGSERVICEFILE");
        const QString system =
            (qEnvironmentVariableIsEmpty("PGSYSCONFDIR") ? QStringLiteral("/etc/postgresql-common")
                                                         : qEnvironmentVariable("PGSYSCONFDIR")) +
            QStringLiteral("/pg_service.conf");
        for (const QString& file : {user, system})
            if (RegularFileStatus(file) == TFileStatus::NotRegular)
                fail(R::BadSettings, TranslateFormat(QStringLiteral("NotRegularFile"), {file}));
    }
    if (!QSqlDatabase::isDriverAvailable(Dialect_->Driver()))
        fail(R::NoDriver, Dialect_->Driver());
    DB = QSqlDatabase::addDatabase(Dialect_->Driver(), ConnectionName_);
    DB.setHostName(DBHost);
    if (DBPort > 0)
        DB.setPort(DBPort);
    DB.setDatabaseName(DBName);
    DB.setUserName(DBUser);
    QStringList options{QStringLiteral("connect_timeout=%1").arg(kConnectTimeoutS),
                        QStringLiteral("application_name=typoria")};
    if (!DBService.isEmpty())
        options << QStringLiteral("service=%1").arg(DBService);
    DB.setConnectOptions(options.join(QLatin1Char(';')));
    if (!DB.open()) {
        const QString detail = DB.lastError().text();
        fail(DiagnoseConnect(), detail);
    }
    try {
        PrepareServerConnection();
        const bool hasObjects = Select(Dialect_->CountTables()).front().value(0).toInt() > 0;
        const bool ours =
            Select(Dialect_->CountTable(), {QStringLiteral("schema_version")}).front().value(0).toInt() > 0;
        if (hasObjects && !ours)
            throw EDBForeign(server);
        if (ours)
            if (const int version = StoredVersion(); version > Plan_.Version)
                throw EDBNewer(server, version, Plan_.Version);
        // A classroom's role may read and write the tables without owning them: the schema is
        // touched only when something is missing or older, and only by a role that may.
        if (ServerSchemaNeedsChange()) {
            if (const QString owner = ServerSchemaOwnerIfNotUs(); !owner.isEmpty())
                throw EDBNeedsOwner(server, DBName, CurrentServerUser(), owner);
            Migrate();
            TTransactionGuard tx(*this);
            Write(Dialect_->SchemaLock());
            for (const QString& sql : Schema::CreateStatements(*Dialect_, Plan_.Version))
                Write(sql);
            tx.Commit();
        }
        auto locks = std::make_unique<TAdvisorySessionLocks>(
            [this](const QString& sql, const std::vector<QVariant>& values) {
                if (Lost_)
                    throw EDBConnectionLost("the connection to the server is lost");
                const auto rows = Select(sql, values);
                return rows.empty() ? QVariant() : rows.front().value(0);
            });
        Advisory_ = locks.get();
        Locks_ = std::move(locks);
    } catch (...) {
        Disconnect();
        throw;
    }
}

bool TDM::ServerSchemaNeedsChange() {
    QStringList tables, indexes;
    OurObjectNames(tables, indexes);
    QStringList haveTables, haveIndexes;
    for (const QSqlRecord& r : Select(QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = "
                                                     "current_schema()")))
        haveTables << r.value(0).toString();
    for (const QSqlRecord& r : Select(QStringLiteral("SELECT indexname FROM pg_indexes WHERE schemaname = "
                                                     "current_schema()")))
        haveIndexes << r.value(0).toString();
    for (const QString& t : tables)
        if (!haveTables.contains(t))
            return true;
    for (const QString& i : indexes)
        if (!haveIndexes.contains(i))
            return true;
    // Every table is there, so is schema_version: a missing row or an older version.
    const auto rows = Select(QStringLiteral("SELECT MAX(\"VERSION\") FROM \"schema_version\""));
    return rows.empty() || rows.front().value(0).isNull() || rows.front().value(0).toInt() < Plan_.Version;
}

QString TDM::ServerSchemaOwnerIfNotUs() {
    // A table of ours owned by a role whose rights we do not have (superusers have every role's).
    const auto owners = Select(
        QStringLiteral("SELECT pg_get_userbyid(c.relowner) FROM pg_class c JOIN pg_namespace n ON n.oid = "
                       "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p') AND "
                       "NOT pg_has_role(current_user, c.relowner, 'USAGE') ORDER BY 1 LIMIT 1"));
    if (!owners.empty())
        return owners.front().value(0).toString();
    // Nothing of ours to own yet: making tables needs the right to create them in the schema.
    const auto may = Select(QStringLiteral("SELECT has_schema_privilege(current_schema(), 'CREATE')"));
    if (!may.empty() && may.front().value(0).toBool())
        return QString();
    const auto dbOwner = Select(
        QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database WHERE datname = current_database()"));
    return dbOwner.empty() ? QStringLiteral("postgres") : dbOwner.front().value(0).toString();
}

QString TDM::CurrentServerUser() {
    const auto rows = Select(QStringLiteral("SELECT current_user"));
    return rows.empty() ? DBUser : rows.front().value(0).toString();
}

void TDM::Reconnect() {
    if (Reconnecting_)
        throw EDBConnectionLost("the connection to the server is lost");
    Reconnecting_ = true;
    struct TDone {
        bool& Flag;
        ~TDone() { Flag = false; }
    } done{Reconnecting_};
    // A server that does not answer can keep a try waiting for the connect timeout: after a failed
    // try the next ones (the session timer's among them) give up at once for a while, so the
    // window is not frozen again every few seconds.
    if (ReconnectFailed_.isValid() && ReconnectFailed_.elapsed() < kReconnectPauseMs)
        throw EDBConnectionLost("the connection to the server is lost");
    Statements_.clear();
    Bulk_.reset();
    PendingProfile_.reset();
    if (Advisory_)
        Advisory_->Forget();
    DB.close();
    if (!DB.open()) {
        ReconnectFailed_.start();
        throw EDBConnectionLost(ToStd(DB.lastError().text()));
    }
    ReconnectFailed_.invalidate();
    Lost_ = false;
    PrepareServerConnection();
    for (TTable* t : OpenOrder())
        if (t->Active())
            t->Invalidate();
    for (TTable* t : {&TbGroup, &TbConfig})
        if (t->Active())
            t->Invalidate();
    if (SessionId_ == -1)
        return;
    // The server dropped our session lock with the old connection. Take it back while our rows are
    // still there; when another workstation purged them meanwhile, log the same student on anew.
    const int id = SessionId_;
    if (Locks_->AcquireSession(id) &&
        !Select(QStringLiteral("SELECT 1 FROM \"locks\" WHERE \"ID_SESSION\" = ?"), {id}).empty() &&
        !Select(QStringLiteral("SELECT 1 FROM \"SESSIONS\" WHERE \"ID_SESSION\" = ?"), {id}).empty())
        return;
    Locks_->ReleaseSession(id);
    const int group = LoggedGroup_, student = LoggedStudent_;
    ResetSession();
    Logon(group, student);
}

TDM::TSemaphoreRelease::~TSemaphoreRelease() {
    try {
        if (Dm.Locks_)
            Dm.Locks_->ReleaseSemaphore(kSemaphoreLogon);
    } catch (...) {
        // a lost connection took the semaphore with it
    }
}

int TDM::StoredVersion() {
    const auto rows = Select(QStringLiteral("SELECT MAX(\"VERSION\") FROM \"schema_version\""));
    // A version table without its row: the first version had the table already.
    return rows.empty() || rows.front().value(0).isNull() ? Schema::kFirstSchemaVersion
                                                          : rows.front().value(0).toInt();
}

void TDM::Migrate() {
    const bool hasVersion =
        Select(Dialect_->CountTable(), {QStringLiteral("schema_version")}).front().value(0).toInt() > 0;
    if (!hasVersion)
        return; // a new database: it is created at the current version
    for (;;) {
        const int version = StoredVersion();
        if (version >= Plan_.Version)
            return;
        const auto step = std::find_if(Plan_.Steps.begin(), Plan_.Steps.end(),
                                       [&](const Schema::TMigration& m) { return m.To == version + 1; });
        if (step == Plan_.Steps.end())
            throw EDBError("no way from schema version " + std::to_string(version) + " to " +
                           std::to_string(version + 1));
        TTransactionGuard tx(*this);
        // Another workstation may have taken this step while we waited for the lock.
        if (StoredVersion() != version)
            continue;
        for (const QString& sql : step->Statements)
            Write(sql);
        Write(QStringLiteral("DELETE FROM \"schema_version\""));
        Write(QStringLiteral("INSERT INTO \"schema_version\" (\"VERSION\") VALUES (?)"), {step->To});
        tx.Commit();
    }
}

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
    if (Locks_)
        RetriesBefore_ += Locks_->Retries();
    Locks_.reset();
    Advisory_ = nullptr;
    if (DB.isValid()) {
        DB.close();
        DB = QSqlDatabase();
        QSqlDatabase::removeDatabase(ConnectionName_);
    }
}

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
    const int last = PrgReg ? PrgReg->Read(OptKeys::LastID_STUDENT) : -1;
    if (!TbStudent.Locate({{QStringLiteral("ID_STUDENT"), last}}))
        TbStudent.First();
    ResetSession();
}

void TDM::CloseDatabase() {
    if (!Connected())
        return;
    std::exception_ptr settingsError;
    if (SessionId_ != -1 && PrgReg) {
        // The pair that logged on, not whatever row a cursor stands on.
        try {
            PrgReg->Write(OptKeys::LastID_STUDENT, LoggedStudent_);
            PrgReg->Write(OptKeys::LastID_GROUP, LoggedGroup_);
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

QString TDM::ReadConfig(const QString& name, const QString& def) {
    const auto rows =
        Select(QStringLiteral("SELECT \"VALUE\" FROM \"config\" WHERE \"PARAM\" = ? ORDER BY rowid LIMIT 1"),
               {name});
    if (TbConfig.Active())
        TbConfig.Refresh();
    return rows.empty() ? def : rows.front().value(0).toString();
}

// ---------------------------------------------------------------------------------------------
// Sessions

void TDM::ResetSession() {
    SessionTimer.stop();
    SessionId_ = -1;
    LoggedStudent_ = -1;
    LoggedGroup_ = -1;
}

void TDM::FollowLoggedStudent() {
    if (SessionId_ == -1 || !TbStudent.Active())
        return;
    if (!TbStudent.IsEmpty()) {
        const TRecord& cur = TbStudent.Current();
        if (cur.AsInteger(QStringLiteral("ID_STUDENT")) == LoggedStudent_ &&
            cur.AsInteger(QStringLiteral("ID_GROUP")) == LoggedGroup_)
            return;
    }
    if (!TbStudent.Locate(
            {{QStringLiteral("ID_STUDENT"), LoggedStudent_}, {QStringLiteral("ID_GROUP"), LoggedGroup_}}))
        throw EStudentGone(
            ToStd(QStringLiteral("ID_STUDENT %1, ID_GROUP %2").arg(LoggedStudent_).arg(LoggedGroup_)));
}

void TDM::PurgeDeadLocks() {
    if (!Locks_)
        return;
    const auto rows = Select(QStringLiteral("SELECT DISTINCT \"ID_SESSION\" FROM \"locks\""));
    for (const QSqlRecord& r : rows) {
        const QVariant id = r.value(0);
        if (id.isNull())
            Write(QStringLiteral("DELETE FROM \"locks\" WHERE \"ID_SESSION\" IS NULL"));
        else if (Locks_->SessionLockedByNobody(id.toLongLong()))
            Write(QStringLiteral("DELETE FROM \"locks\" WHERE \"ID_SESSION\" = ?"), {id});
    }
}

void TDM::PurgeDeadSessions() {
    Write(QStringLiteral(
        "DELETE FROM \"SESSIONS\" WHERE NOT EXISTS "
        "(SELECT 1 FROM \"locks\" WHERE \"locks\".\"ID_SESSION\" = \"SESSIONS\".\"ID_SESSION\")"));
}

int TDM::Logon(int group, int student) {
    if (SessionId_ != -1)
        Logoff();
    try {
        if (!Connected() || !Locks_ || !Locks_->AcquireSemaphore(kSemaphoreLogon))
            return -1;
        TSemaphoreRelease release{*this};

        if (Select(QStringLiteral("SELECT 1 FROM \"student\" WHERE \"ID_STUDENT\" = ? AND \"ID_GROUP\" = ?"),
                   {student, group})
                .empty())
            return -1;

        qint64 id = -1;
        bool locked = false;
        try {
            TTransactionGuard tx(*this);
            PurgeDeadLocks();
            PurgeDeadSessions();
            if (!Select(
                     QStringLiteral(
                         "SELECT 1 FROM \"SESSIONS\" WHERE \"ID_GROUP\" = ? AND \"ID_STUDENT\" = ? LIMIT 1"),
                     {group, student})
                     .empty())
                throw ELogonError(ToStd(Translate("ERR001")));
            const QString now = Clock().Now().toString(Text(kDateTimeFormat));
            const auto& s = Schema::Sessions();
            auto cut = [&](const char* field, const QString& v) {
                return ToDb(s.Fields[s.FieldIndex(field)], v);
            };
            id = Write(
                     QStringLiteral("INSERT INTO \"SESSIONS\" (\"ID_GROUP\", \"ID_STUDENT\", \"LOGON_TIME\", "
                                    "\"PING_TIME\", \"COMPUTER_NAME\", \"USER_NAME\", \"INFO1\", \"INFO2\", "
                                    "\"INFO3\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)") +
                         Dialect_->Returning(Schema::Sessions()),
                     {group, student, now, now, cut("COMPUTER_NAME", WorkstationName()),
                      cut("USER_NAME", AccountUserName()), QStringLiteral("logowanie"), QString(""),
                      QString("")})
                     .LastId;
            Write(QStringLiteral("INSERT INTO \"locks\" (\"ID_SESSION\", \"ID_STUDENT\") VALUES (?, ?)"),
                  {id, student});
            // The lock is taken before the rows become visible, so no purge can see them unlocked.
            if (!Locks_->AcquireSession(id))
                throw EDBError("the session lock could not be taken");
            locked = true;
            tx.Commit();
        } catch (...) {
            if (locked && Locks_)
                Locks_->ReleaseSession(id);
            throw;
        }
        SessionId_ = int(id);
        LoggedGroup_ = group;
        LoggedStudent_ = student;
        if (TbStudent.Active())
            TbStudent.Locate({{QStringLiteral("ID_STUDENT"), student}, {QStringLiteral("ID_GROUP"), group}});
        if (TbSessions2.Active())
            TbSessions2.Locate({{QStringLiteral("ID_SESSION"), SessionId_}});
        if (TbLocks2.Active())
            TbLocks2.Locate({{QStringLiteral("ID_SESSION"), SessionId_}});
        SessionTimer.start();
        return 0;
    } catch (...) {
        return -1;
    }
}

void TDM::Logoff() {
    SessionTimer.stop();
    if (SessionId_ == -1)
        return;
    const int id = SessionId_;
    try {
        if (Connected() && Locks_ && Locks_->AcquireSemaphore(kSemaphoreLogon)) {
            TSemaphoreRelease release{*this};
            TTransactionGuard tx(*this);
            Write(QStringLiteral("DELETE FROM \"SESSIONS\" WHERE \"ID_SESSION\" = ?"), {id});
            Write(QStringLiteral("DELETE FROM \"locks\" WHERE \"ID_SESSION\" = ?"), {id});
            tx.Commit();
        }
    } catch (...) {
        // Rows left behind lose their lock below and are purged by the next logon anywhere.
    }
    try {
        if (Locks_)
            Locks_->ReleaseSession(id);
    } catch (...) {
        // a lost connection took the lock with it
    }
    ResetSession();
    for (TTable* t : {&TbSessions1, &TbSessions2, &TbLocks1, &TbLocks2})
        if (t->Active())
            t->MasterMoved();
}

void TDM::UpdateSession(bool withInfo, const QString& info1, const QString& info2, const QString& info3) {
    if (SessionId_ == -1)
        return;
    const QString now = Clock().Now().toString(Text(kDateTimeFormat));
    if (withInfo) {
        const auto& s = Schema::Sessions();
        auto cut = [&](const char* field, const QString& v) {
            return ToDb(s.Fields[s.FieldIndex(field)], v);
        };
        Write(QStringLiteral(
                  "UPDATE \"SESSIONS\" SET \"PING_TIME\" = ?, \"INFO1\" = ?, \"INFO2\" = ?, \"INFO3\" = ? "
                  "WHERE \"ID_SESSION\" = ?"),
              {now, cut("INFO1", info1), cut("INFO2", info2), cut("INFO3", info3), SessionId_});
    } else {
        Write(QStringLiteral("UPDATE \"SESSIONS\" SET \"PING_TIME\" = ? WHERE \"ID_SESSION\" = ?"),
              {now, SessionId_});
    }
}

void TDM::SessionTick() {
    // A busy database or a row purged elsewhere is simply tried again on the next tick.
    try {
        UpdateSession(false);
    } catch (...) {
    }
}

// ---------------------------------------------------------------------------------------------
// Transactions

void TDM::StartTransaction() {
    RefuseNested();
    PendingProfile_.reset();
    Write(Dialect_->BeginWrite());
}

void TDM::Commit() {
    CheckCommittable();
    Write(QStringLiteral("COMMIT"));
    Committed();
}

void TDM::RefuseNested() {
    // A server only warns about BEGIN inside a transaction and goes on in the outer one, whose
    // COMMIT would then be ours: refuse it as SQLite does.
    if (InTransaction())
        throw EDBError("a transaction is already open");
}

void TDM::CheckCommittable() {
    // The server answers COMMIT of a transaction that already failed with a quiet ROLLBACK: that
    // must not pass for a save.
    if (pg_conn* c = PgHandle(); c && PgLib::TransactionStatus(c) == PQTRANS_INERROR)
        throw EDBError("the transaction failed earlier and was rolled back");
}

void TDM::Committed() {
    if (PendingProfile_)
        LastProfile_ = std::exchange(PendingProfile_, std::nullopt);
}

void TDM::Rollback() {
    PendingProfile_.reset();
    if (InTransaction())
        Write(QStringLiteral("ROLLBACK"));
}

bool TDM::InTransaction() const {
    if (Engine == TDbEngine::PostgreSQL) {
        pg_conn* c = PgHandle();
        if (!c || PgLib::Status(c) == CONNECTION_BAD)
            return false; // the server ended it with the connection
        const PGTransactionStatusType st = PgLib::TransactionStatus(c);
        return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
    }
    sqlite3* db = Handle();
    // SQLite may end a transaction by itself after some errors; ask it rather than keep a flag.
    return db && sqlite3_get_autocommit(db) == 0;
}

sqlite3* TDM::Handle() const {
    if (!Connected())
        return nullptr;
    const QVariant h = DB.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

void TDM::SetBusyTimeout(int ms) {
    if (sqlite3* db = Handle())
        sqlite3_busy_timeout(db, ms);
}

void TDM::WriteWaiting(const QString& statement, int maxWaitMs, const TWaitCallback& waiting) {
    RetryWhileBusy([&] { Write(statement); }, maxWaitMs, waiting);
}

void TDM::RetryWhileBusy(const std::function<void()>& attempt, int maxWaitMs, const TWaitCallback& waiting) {
    // Each try gives up at once, so the pauses between tries are ours: short at first (a peer's
    // ordinary save takes milliseconds), longer later, and the caller runs between them.
    SetBusyTimeout(0);
    struct TRestore {
        TDM& Dm;
        std::optional<TBusyWait> Scope;
        ~TRestore() {
            Dm.BusyWait_ = std::move(Scope);
            Dm.SetBusyTimeout(kBusyTimeoutMs);
        }
    } restore{*this, std::move(BusyWait_)};
    BusyWait_.reset(); // the statement tried here does not wait once more inside
    // The time waited is the program clock's, and never less than the pauses slept: a test clock
    // that stands still cannot make the wait endless.
    const int64_t start = Clock().MonotonicMs();
    int64_t slept = 0;
    const auto elapsed = [&] { return std::max(Clock().MonotonicMs() - start, slept); };
    int pause = 10;
    for (;;) {
        try {
            attempt();
            return;
        } catch (const EDBBusy&) {
            if (elapsed() >= maxWaitMs)
                throw;
        }
        const int64_t until = std::min<int64_t>(elapsed() + pause, maxWaitMs);
        while (elapsed() < until) {
            if (waiting)
                waiting(int(elapsed()));
            const int64_t nap = std::clamp<int64_t>(until - elapsed(), 1, 20);
            QThread::msleep(ulong(nap));
            slept += nap;
        }
        pause = std::min(pause * 2, 500);
    }
}

void TDM::StartTransactionWaiting(int maxWaitMs, const TWaitCallback& waiting) {
    RefuseNested();
    PendingProfile_.reset();
    WriteWaiting(Dialect_->BeginWrite(), maxWaitMs, waiting);
}

void TDM::CommitWaiting(int maxWaitMs, const TWaitCallback& waiting) {
    CheckCommittable();
    WriteWaiting(QStringLiteral("COMMIT"), maxWaitMs, waiting);
    Committed();
}

// ---------------------------------------------------------------------------------------------
// Queries

std::vector<TRecord> TDM::PreviousProfile(int student, int practice) {
    const TTableDef& def = Schema::Netstat();
    std::vector<TRecord> out;
    for (const QSqlRecord& r :
         Select(QStringLiteral("SELECT %1 FROM \"netstat\" WHERE \"ID_STUDENT\" = ? AND \"ID_PRACTICE\" = ?")
                    .arg(Columns(def)),
                {student, practice}))
        out.push_back(RecordFrom(def, r));
    return out;
}

int TDM::LatestProfilePractice(int student) {
    const auto rows =
        Select(QStringLiteral("SELECT MAX(\"ID_PRACTICE\") AS x FROM \"netstat\" WHERE \"ID_STUDENT\" = ?"),
               {student});
    return rows.empty() || rows.front().value(0).isNull() ? -1 : rows.front().value(0).toInt();
}

std::vector<TKeyFigures> TDM::WeakestKeys(int student, int practice) {
    std::vector<TKeyFigures> out;
    for (const QSqlRecord& r : Select(
             QStringLiteral("SELECT \"KEY\", \"CPM\", \"ACC\" FROM \"netstat\" WHERE \"ID_STUDENT\" = ? AND "
                            "\"ID_PRACTICE\" = ? AND \"KEY\" NOT IN (?, ?) ORDER BY \"ACC\", \"CPM\""),
             {student, practice, int(keycode::kEnter), int(keycode::kBlank)}))
        out.push_back({r.value(0).toInt(), r.value(1).toDouble(), r.value(2).toDouble()});
    return out;
}

int TDM::LatestPractice(int student) {
    const auto rows = Select(
        QStringLiteral(
            "SELECT MAX(\"ID_PRACTICE\") AS \"ID_PRACTICE\" FROM \"practice\" WHERE \"ID_STUDENT\" = ?"),
        {student});
    return rows.empty() || rows.front().value(0).isNull() ? -1 : rows.front().value(0).toInt();
}

std::optional<TRecord> TDM::PracticeRow(int student, int practice) {
    const TTableDef& def = Schema::Practice();
    const auto rows =
        Select(QStringLiteral("SELECT %1 FROM \"practice\" WHERE \"ID_STUDENT\" = ? AND \"ID_PRACTICE\" = ?")
                   .arg(Columns(def)),
               {student, practice});
    if (rows.empty())
        return std::nullopt;
    return RecordFrom(def, rows.front());
}

TPracticeTotals TDM::PracticeTotals(int student) {
    const auto rows = Select(
        QStringLiteral(
            "SELECT COUNT(*) AS cnt, SUM(\"DURATION\") AS dur FROM \"practice\" WHERE \"ID_STUDENT\" = ?"),
        {student});
    if (rows.empty())
        return {0, 0.0};
    return {rows.front().value(0).toInt(), rows.front().value(1).toDouble()};
}

std::vector<TKeyFigures> TDM::ProfileKeys(int practice) {
    std::vector<TKeyFigures> out;
    for (const QSqlRecord& r : Select(QStringLiteral("SELECT \"KEY\", \"CPM\", \"ACC\" FROM \"netstat\" "
                                                     "WHERE \"ID_PRACTICE\" = :id_practice ORDER BY \"KEY\""),
                                      {practice}))
        out.push_back({r.value(0).toInt(), r.value(1).toDouble(), r.value(2).toDouble()});
    return out;
}

namespace {
void CheckScores(const TTableDef& scores) {
    if (&scores != &Schema::Gallery() && &scores != &Schema::Bomber())
        throw EDBError(std::string("no top list in table ") + scores.Name);
}
} // namespace

std::optional<TScoreRow> ScoreRowFrom(const QVariant& name, const QVariant& score) {
    bool number = false;
    const double value = score.toDouble(&number);
    if (number && !(value >= double(INT_MIN) && value <= double(INT_MAX)))
        return std::nullopt; // NaN included
    TRecord record(Schema::Student());
    record.SetText(QStringLiteral("NAME"), name.toString());
    return TScoreRow{record.AsString(QStringLiteral("NAME")), score.toInt()};
}

std::vector<TScoreRow> TDM::TopList(const TTableDef& scores) {
    CheckScores(scores);
    std::vector<TScoreRow> out;
    const QString t = Quote(scores.Name);
    for (const QSqlRecord& r : Select(
             QStringLiteral("SELECT \"student\".\"NAME\", %1.\"SCORE\" FROM \"student\", %1 "
                            "WHERE \"student\".\"ID_STUDENT\" = %1.\"ID_STUDENT\" ORDER BY %1.\"SCORE\" DESC")
                 .arg(t))) {
        if (auto row = ScoreRowFrom(r.value(0), r.value(1)))
            out.push_back(std::move(*row));
    }
    return out;
}

void TDM::AppendScore(const TTableDef& scores, int student, int score) {
    CheckScores(scores);
    Write(QStringLiteral("INSERT INTO %1 (\"ID_STUDENT\", \"SCORE\") VALUES (?, ?)").arg(Quote(scores.Name)),
          {student, score});
}

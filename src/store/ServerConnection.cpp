// The data module's connection to a PostgreSQL server: the settings checked before libpq sees
// them, the reason a connection failed, the schema changed only by a role that may, and the
// reconnect that takes the live session back after the connection broke.
#include "BulkInsert.h"
#include "DataModule.h"
#include "PgLib.h"
#include "SessionLocks.h"
#include "StoreInternal.h"
#include "common/RegularFile.h"
#include "common/translations.h"

#include <QDir>
#include <QRegularExpression>
#include <QSqlDriver>

using namespace storeimpl;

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

// The data module's connection to a database folder: one SQLite file, opened read-write only when it
// exists, checked to be ours and intact before anything is written, and its busy wait.
#include "BulkInsert.h"
#include "DataModule.h"
#include "LockSleep.h"
#include "SessionLocks.h"
#include "StoreInternal.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QUrl>
#include <iterator>
#include <sqlite3.h>
#include <unistd.h>

using namespace storeimpl;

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
        SetBusyTimeout(kBusyTimeoutMs);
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

sqlite3* TDM::Handle() const {
    if (!Connected())
        return nullptr;
    const QVariant h = DB.driver()->handle();
    if (!h.isValid() || qstrcmp(h.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(h.constData());
}

namespace {
// SQLite's own busy timeout sleeps inside the library, where no test can reach it: this handler
// waits as that one does (the same growing pauses up to the same total), through LockSleep.
int BusyHandler(void* timeoutMs, int count) {
    static constexpr int kDelays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    static constexpr int kTotals[] = {0, 1, 3, 8, 18, 33, 53, 78, 103, 128, 178, 228};
    constexpr int kSteps = int(std::size(kDelays));
    const int timeout = *static_cast<const int*>(timeoutMs);
    int delay = kDelays[kSteps - 1];
    int prior = kTotals[kSteps - 1] + delay * (count - (kSteps - 1));
    if (count < kSteps) {
        delay = kDelays[count];
        prior = kTotals[count];
    }
    if (prior + delay > timeout) {
        delay = timeout - prior;
        if (delay <= 0)
            return 0;
    }
    LockSleep(delay);
    return 1;
}
} // namespace

void TDM::SetBusyTimeout(int ms) {
    BusyTimeoutMs_ = ms;
    if (sqlite3* db = Handle())
        sqlite3_busy_handler(db, &BusyHandler, &BusyTimeoutMs_);
}

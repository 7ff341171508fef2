/*
 * Inserts rows in bulk by splitting them into multi-row INSERT statements, each prepared once and
 * then reused. Append checks the shape of the data and looks up the column widths, then takes the
 * largest chunk that still fits until no row is left. A statement is cached by table, column list
 * and row count, so one column set can own three of them, one per chunk size. Whether Db_ is set
 * decides between SQLite's own interface and Qt's driver. No transaction is opened here: rows of
 * chunks that ran before a failure are undone only if the caller has a transaction open.
 */
#include "BulkInsert.h"

#include "DataModule.h"
#include "common/TextUtils.h"

#include <QStringList>
#include <sqlite3.h>

namespace {

// Rows per statement, largest first: a save of 200 keys is four statements.
constexpr int kChunks[] = {64, 8, 1};

} // namespace

// The connection is borrowed: the destructor finalizes the statements but does not close it. A
// non-null Db_ is what sends Append down the SQLite path.
TBulkInsert::TBulkInsert(sqlite3* db) : Db_(db) {}

// Db_ stays null, so Append takes the Qt path. `fail` must not return, because the code after each
// call to it carries on as if the statement had worked.
TBulkInsert::TBulkInsert(QSqlDatabase db, std::function<void(const QSqlError&)> fail)
    : QtDb_(std::move(db)), QtFail_(std::move(fail)) {}

TBulkInsert::~TBulkInsert() {
    for (auto& [key, stmt] : Statements_)
        sqlite3_finalize(stmt);
}

void TBulkInsert::Fail(int code, const QString& text) const {
    // Extended result codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517,
    // and 517 & 0xff is 5, SQLITE_BUSY. Without the mask such a code would be thrown as a plain
    // EDBError.
    const int primary = code & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        throw EDBBusy(text.toStdString());
    throw EDBError(text.toStdString());
}

// Column order is part of the key, since it fixes which value each placeholder receives. The row
// count is added by the callers as the second half of the pair.
QString TBulkInsert::Key(const TTableDef& def, const std::vector<const char*>& columns) {
    QString key = QLatin1String(def.Name);
    for (const char* c : columns)
        key += QLatin1Char('|') + QLatin1String(c);
    return key;
}

// Placeholders run row by row, the order in which Append lays out its values: two columns and two
// rows end in VALUES (?, ?), (?, ?).
QString TBulkInsert::Text(const TTableDef& def, const std::vector<const char*>& columns, int rows) {
    QStringList names;
    for (const char* c : columns)
        names << Schema::Quote(c);
    const QString columnList = names.join(QStringLiteral(", "));
    QStringList marks;
    for (size_t i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    const QString row = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList allRows;
    for (int i = 0; i < rows; ++i)
        allRows << row;
    // All three texts go into one arg call, so a percent sign inside a name is not taken for a
    // later placeholder.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
        .arg(Schema::Quote(def.Name), columnList, allRows.join(QStringLiteral(", ")));
}

QSqlQuery& TBulkInsert::Query(const TTableDef& def, const std::vector<const char*>& columns, int rows) {
    const auto key = std::make_pair(Key(def, columns), rows);
    if (auto it = Queries_.find(key); it != Queries_.end())
        return it->second;
    QSqlQuery q(QtDb_);
    q.setForwardOnly(false); // see TDM::Prepared
    if (!q.prepare(Text(def, columns, rows)))
        QtFail_(q.lastError());
    // The reference stays valid while further queries are added, because a std::map does not move
    // its elements.
    return Queries_.emplace(key, std::move(q)).first->second;
}

sqlite3_stmt* TBulkInsert::Statement(const TTableDef& def, const std::vector<const char*>& columns,
                                     int rows) {
    const auto key = std::make_pair(Key(def, columns), rows);
    if (auto it = Statements_.find(key); it != Statements_.end())
        return it->second;
    const QByteArray sql = Text(def, columns, rows).toUtf8();
    sqlite3_stmt* stmt = nullptr;
    const int rc = sqlite3_prepare_v2(Db_, sql.constData(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) {
        // The message is copied first, since later calls on the connection may overwrite it.
        // Finalizing a null statement does nothing.
        const QString text = QString::fromUtf8(sqlite3_errmsg(Db_));
        sqlite3_finalize(stmt);
        Fail(rc, text);
    }
    Statements_.emplace(key, stmt);
    return stmt;
}

void TBulkInsert::Append(const TTableDef& def, const std::vector<const char*>& columns,
                         const std::vector<TSqlValue>& values) {
    const size_t width = columns.size();
    // The zero test comes first to keep the remainder from dividing by zero. Seven values for
    // three columns leave 1 and throw; an empty list passes and runs no statement.
    if (width == 0 || values.size() % width != 0)
        throw EDBError(std::string("rows of the wrong width for table ") + def.Name);
    std::vector<int> sizes; // text widths of the columns, 0 for none
    for (const char* c : columns) {
        // Every column is resolved before the first statement, so an unknown name throws with
        // nothing inserted.
        const int i = def.FieldIndex(QLatin1String(c));
        if (i < 0)
            throw EDBError(std::string("field ") + c + " not found in table " + def.Name);
        sizes.push_back(def.Fields[size_t(i)].Type == TFieldType::Text ? def.Fields[size_t(i)].Size : 0);
    }
    int left = int(values.size() / width);
    size_t next = 0;
    if (!Db_) {
        // `left` and `next` carry over from one chunk size to the next: 75 rows go as 64, then 8,
        // then three single rows.
        for (const int chunk : kChunks) {
            for (; left >= chunk; left -= chunk) {
                QSqlQuery& q = Query(def, columns, chunk);
                for (size_t n = 0; n < size_t(chunk) * width; ++n, ++next) {
                    const TSqlValue& v = values[next];
                    // For a null value it stays an invalid QVariant, which Qt binds as NULL.
                    QVariant bound;
                    if (const auto* i = std::get_if<qint64>(&v))
                        bound = QVariant(qlonglong(*i));
                    else if (const auto* d = std::get_if<double>(&v))
                        bound = QVariant(*d);
                    else if (const auto* s = std::get_if<QString>(&v))
                        bound = sizes[n % width] > 0 ? LeftCharacters(*s, sizes[n % width]) : *s;
                    q.bindValue(int(n), bound);
                }
                if (!q.exec()) {
                    // The error is copied before finish, which clears it.
                    const QSqlError e = q.lastError();
                    q.finish();
                    QtFail_(e);
                }
                q.finish();
            }
        }
        return;
    }
    for (const int chunk : kChunks) {
        for (; left >= chunk; left -= chunk) {
            sqlite3_stmt* stmt = Statement(def, columns, chunk);
            // Texts go to SQLite as UTF-8, the database's own encoding (nothing is converted again),
            // from one buffer bound without a copy: sized for every text of the statement before the
            // first is written, it stays until the statement has run. Never empty: an empty text
            // bound from no buffer at all would be NULL.
            qsizetype textSpace = 1;
            // Measures the uncut texts, which is enough because cutting only shortens them. `next`
            // must not move yet: the binding loop walks the same values.
            for (size_t n = 0; n < size_t(chunk) * width; ++n)
                if (const auto* s = std::get_if<QString>(&values[next + n]))
                    textSpace += Utf8_.requiredSpace(s->size());
            Texts_.resize(size_t(textSpace));
            char* out = Texts_.data();
            int param = 1;
            for (size_t n = 0; n < size_t(chunk) * width; ++n, ++next, ++param) {
                const TSqlValue& v = values[next];
                int rc = SQLITE_OK;
                if (const auto* i = std::get_if<qint64>(&v)) {
                    rc = sqlite3_bind_int64(stmt, param, *i);
                } else if (const auto* d = std::get_if<double>(&v)) {
                    rc = sqlite3_bind_double(stmt, param, *d);
                } else if (const auto* s = std::get_if<QString>(&v)) {
                    const int size = sizes[n % width];
                    const QString text = size > 0 ? LeftCharacters(*s, size) : *s;
                    // Texts are packed back to back without terminators, so each is bound with its
                    // length in bytes, not characters.
                    char* const end = Utf8_.appendToBuffer(out, text);
                    rc = sqlite3_bind_text(stmt, param, out, int(end - out), SQLITE_STATIC);
                    out = end;
                } else {
                    rc = sqlite3_bind_null(stmt, param);
                }
                if (rc != SQLITE_OK) {
                    const QString text = QString::fromUtf8(sqlite3_errmsg(Db_));
                    // The cached statement must not keep pointers into Texts_, which the next use
                    // may reallocate.
                    sqlite3_clear_bindings(stmt);
                    Fail(rc, text);
                }
            }
            const int rc = sqlite3_step(stmt);
            const QString text = rc == SQLITE_DONE ? QString() : QString::fromUtf8(sqlite3_errmsg(Db_));
            // Needed after success too: SQLite refuses new bindings on a statement that has been
            // stepped and not reset.
            sqlite3_reset(stmt);
            // The bindings stay: every parameter is bound again before the statement runs next.
            if (rc != SQLITE_DONE) {
                sqlite3_clear_bindings(stmt);
                Fail(rc, text);
            }
        }
    }
}

// Appends many rows of one table at little cost per row: statements of several rows each, prepared
// once per connection and bound straight through SQLite, so a save over the whole keyboard costs
// hardly more than one over a few keys.
#pragma once

#include "Schema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QStringEncoder>
#include <functional>
#include <map>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// A value as it is bound: NULL, an integer, a real or a text.
using TSqlValue = std::variant<std::nullptr_t, qint64, double, QString>;

class TBulkInsert {
public:
    explicit TBulkInsert(sqlite3* db);
    // Through Qt's driver (a database server): prepared statements of several rows each; a failed
    // statement goes to `fail`, which throws.
    TBulkInsert(QSqlDatabase db, std::function<void(const QSqlError&)> fail);
    ~TBulkInsert(); // finalizes every statement: the connection cannot close while one is open
    TBulkInsert(const TBulkInsert&) = delete;
    TBulkInsert& operator=(const TBulkInsert&) = delete;

    // Inserts rows into `def`'s table: `values` holds them one after another, `columns.size()` values
    // each, in the order of `columns`. Text is cut to the column's width. Throws EDBBusy or EDBError
    // (from DataModule.h) with SQLite's words when a statement fails.
    void Append(const TTableDef& def, const std::vector<const char*>& columns,
                const std::vector<TSqlValue>& values);

private:
    sqlite3_stmt* Statement(const TTableDef& def, const std::vector<const char*>& columns, int rows);
    [[noreturn]] void Fail(int code, const QString& text) const;

    // The statement's name among the prepared ones (table and columns), made without its SQL text.
    static QString Key(const TTableDef& def, const std::vector<const char*>& columns);
    static QString Text(const TTableDef& def, const std::vector<const char*>& columns, int rows);
    QSqlQuery& Query(const TTableDef& def, const std::vector<const char*>& columns, int rows);

    sqlite3* Db_ = nullptr;
    QStringEncoder Utf8_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char> Texts_; // the UTF-8 texts of the statement being run
    // By table name, column list and number of rows.
    std::map<std::pair<QString, int>, sqlite3_stmt*> Statements_;
    QSqlDatabase QtDb_;
    std::function<void(const QSqlError&)> QtFail_;
    std::map<std::pair<QString, int>, QSqlQuery> Queries_;
};

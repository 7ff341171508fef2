// What differs between the two database engines the data module speaks to, in one place: column
// types, the column that identifies a row, how a new row's key comes back, how a write transaction
// begins and how the catalogue is asked about tables. Statements are otherwise the same text.
#pragma once

#include "Schema.h"

#include <QString>
#include <memory>

enum class TDbEngine { SQLite, PostgreSQL };

class TSqlDialect {
public:
    virtual ~TSqlDialect() = default;
    virtual TDbEngine Engine() const = 0;
    // The Qt SQL driver.
    virtual QString Driver() const = 0;
    // The column type of a field in CREATE TABLE (the key clause of an auto-increment included).
    virtual QString ColumnType(const TFieldDef& f) const = 0;
    // Columns a table gets besides its fields (the row identity where the engine has none).
    virtual QString ExtraColumns(const TTableDef& t) const = 0;
    // The expression that names one row of the table, stable for the row's life and rising with
    // the order rows were added.
    virtual QString RowId(const TTableDef& t) const = 0;
    // Appended to an INSERT so that the new row's identity comes back as a one-row result; empty
    // when the driver reports it by itself.
    virtual QString Returning(const TTableDef& t) const = 0;
    // Starts a transaction that will write.
    virtual QString BeginWrite() const = 0;
    // Run first in the transaction that creates missing tables, so that two workstations opening
    // a new database at once do not both create them; empty when beginning the write is enough.
    virtual QString SchemaLock() const = 0;
    // Counts the tables of the database: with no bound value all of them, with one only the
    // table of that name.
    virtual QString CountTables() const = 0;
    virtual QString CountTable() const = 0;
};

std::unique_ptr<TSqlDialect> MakeDialect(TDbEngine engine);

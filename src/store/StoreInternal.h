// What the store's own units share, not for its clients: the engines' error codes, the texts of
// the stored dates, and the codec between a TRecord's values and what the engines store.
#pragma once

#include "Dialect.h"
#include "Record.h"
#include "SessionLocks.h"

#include <QSqlError>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <string>
#include <vector>

namespace storeimpl {

using Schema::Quote;

inline constexpr int kSemaphoreLogon = 1;
// The design's lock retries, as one wait.
inline constexpr int kBusyTimeoutMs = TSessionLocks::kLockRetries * TSessionLocks::kLockWaitMs;

inline QString Text(const char* format) {
    return QString::fromLatin1(format);
}

inline std::string ToStd(const QString& s) {
    return s.toStdString();
}

// The file is not a database or is damaged (SQLite's result codes).
bool IsDamage(const QSqlError& e);
// Another workstation holds the lock the statement needed.
bool IsBusy(TDbEngine engine, const QSqlError& e);

// The value as it is stored: text cut to the column's width, dates as ISO text, integers as integers.
QVariant ToDb(const TFieldDef& f, const QVariant& v);
// The value as a record holds it, from what either engine hands back.
QVariant FromDb(const TFieldDef& f, const QVariant& v);
// A record from a row whose column 0 is the row identity, then the fields in the table's order.
TRecord RecordFrom(const TTableDef& def, const QSqlRecord& row);
// The values bound for a WHERE of field values (a NULL is written IS NULL, so binds nothing).
std::vector<QVariant> BoundValues(const TTableDef& def, const TFieldValues& where);

} // namespace storeimpl

// The codec between a TRecord's values and what the two engines store and hand back.
#include "StoreInternal.h"
#include "common/TextUtils.h"

#include <sqlite3.h>

namespace storeimpl {

using Schema::kDateFormat;
using Schema::kDateTimeFormat;
using Schema::kTimeFormat;

// SQLite's extended codes carry the primary code in the low byte, so the mask catches the variants
// too: SQLITE_CORRUPT_INDEX is 779, and 779 & 0xff is 11, SQLITE_CORRUPT. Text that is no number
// gives 0, no damage.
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
    // The same mask as in IsDamage: SQLITE_BUSY_SNAPSHOT, 517, becomes 5, SQLITE_BUSY.
    const int code = e.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED;
}

// Converts by the column's type, not the variant's; dates and times become text in the schema's
// formats. A null stays null, so it never turns into 0 or an empty text.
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
        // Cut here as well as in SetText, because BoundValues passes values that never went
        // through a record: a 50-character name looked up in a 45-wide column is cut like the
        // stored one and can still match.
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
            // Rebuilt from its date and time alone, so the clock reading stays: 14:30 marked as
            // UTC becomes 14:30 local, not shifted.
            return QDateTime(t.date(), t.time());
        }
        // The schema's own format is tried first, then general ISO text; when neither fits, the
        // result is an invalid QDateTime.
        QDateTime dt = QDateTime::fromString(v.toString(), Text(kDateTimeFormat));
        if (!dt.isValid())
            dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        return dt;
    }
    }
    return v;
}

// Column 0 is skipped, not kept: the record returned still has RowId() 0.
TRecord RecordFrom(const TTableDef& def, const QSqlRecord& row) {
    TRecord rec(def);
    // Column 0 is the row identity, then the fields in the table's order.
    for (size_t i = 0; i < def.Fields.size(); ++i) {
        const QVariant v = FromDb(def.Fields[i], row.value(int(i) + 1));
        // Left unset, the field stays null; passing it to a setter would store a 0 or an empty
        // text that IsNull no longer reports.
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

// The values for a condition's placeholders, in order. Nulls are left out, so the SQL must have no
// placeholder for them: A = 5, B = null, C = 7 gives 5 and 7, and a placeholder for B would take
// the 7.
std::vector<QVariant> BoundValues(const TTableDef& def, const TFieldValues& where) {
    std::vector<QVariant> out;
    for (const auto& [name, value] : where) {
        if (value.isNull())
            continue;
        const int i = def.FieldIndex(name);
        // A name the table lacks does not throw here, unlike in TRecord; its value is bound
        // unconverted.
        out.push_back(i < 0 ? value : ToDb(def.Fields[i], value));
    }
    return out;
}

} // namespace storeimpl

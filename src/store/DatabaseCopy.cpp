/*
 * Copies a whole database table by table, walking the list in Schema::AllTables() on both sides.
 * Checks come first: both databases open, the target without rows, no lock rows left in the
 * source. Then one transaction on the target takes the rows, sets the server's key sequences and
 * compares counts. A throw at any table leaves that transaction uncommitted, so the target gets
 * all tables or none.
 */
#include "DatabaseCopy.h"

#include "DataModule.h"
#include "common/TextUtils.h"

#include <QStringList>

using Schema::Quote;

namespace {

bool HasAutoInc(const TTableDef& t) {
    for (const TFieldDef& f : t.Fields)
        if (f.Type == TFieldType::AutoInc)
            return true;
    return false;
}

// A value read from the source as the target's column takes it: text cut to its width (another
// program may have written longer text into SQLite), everything else as stored.
QVariant Cut(const TFieldDef& f, const QVariant& v) {
    // Null goes back untouched, because toString() would turn it into an empty string; a text
    // field with Size 0 or less has no limit.
    if (v.isNull() || f.Type != TFieldType::Text || f.Size <= 0)
        return v;
    return LeftCharacters(v.toString(), f.Size);
}

} // namespace

std::vector<TTableCount> CopyDatabase(TDM& source, TDM& target) {
    if (!source.Connected() || !target.Connected())
        throw ECopyError("both databases must be open");
    const auto Rows = [](TDM& dm, const TTableDef& t) {
        return dm.Select(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Quote(t.Name)))
            .front()
            .value(0)
            .toInt();
    };
    for (const TTableDef* t : Schema::AllTables())
        if (const int n = Rows(target, *t); n > 0)
            throw ECopyError(ECopyError::TReason::NotEmpty,
                             {QString::fromLatin1(t->Name), QString::number(n)},
                             QStringLiteral("the target database is not empty: table %1 holds %2 rows")
                                 .arg(QString::fromLatin1(t->Name))
                                 .arg(n)
                                 .toStdString());
    // Must run before the count below, so that locks of dead sessions do not block the copy; it
    // comes after the target check, so a refused target leaves the source's locks alone.
    source.PurgeDeadLocks();
    if (const int live = Rows(source, Schema::Locks()); live > 0)
        throw ECopyError(ECopyError::TReason::LoggedOn, {QString::number(live)},
                         QStringLiteral("%1 workstations are still logged on to the source database; "
                                        "end their sessions first")
                             .arg(live)
                             .toStdString());

    std::vector<TTableCount> counts;
    TTransactionGuard tx(target);
    for (const TTableDef* t : Schema::AllTables()) {
        // The source's row identity goes along: it is the auto-increment key where there is one,
        // and otherwise the order rows were added in.
        const bool autoInc = HasAutoInc(*t);
        QStringList cols, marks;
        // With an auto-increment key the identity is already among the fields, and naming it again
        // would list one column twice.
        if (!autoInc) {
            cols << QStringLiteral("rowid");
            marks << QStringLiteral("?");
        }
        for (const TFieldDef& f : t->Fields) {
            cols << Quote(f.Name);
            marks << QStringLiteral("?");
        }
        const QString insert =
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(Quote(t->Name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        // Columns() puts the row identity at index 0 and the fields after it, so field i is read
        // from value i + 1 below. The table is held in memory as a whole.
        const auto rows =
            source.Select(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                              .arg(source.Columns(*t), Quote(t->Name), source.Dialect().RowId(*t)));
        for (const QSqlRecord& r : rows) {
            std::vector<QVariant> values;
            if (!autoInc)
                values.push_back(r.value(0));
            for (size_t i = 0; i < t->Fields.size(); ++i)
                values.push_back(Cut(t->Fields[i], r.value(int(i) + 1)));
            target.Write(insert, values);
        }
        // New rows on the target continue after the copied keys.
        if (target.Engine == TDbEngine::PostgreSQL) {
            QString key = QStringLiteral("rowid");
            for (const TFieldDef& f : t->Fields)
                if (f.Type == TFieldType::AutoInc)
                    key = QString::fromLatin1(f.Name);
            const QString keyColumn = key == QLatin1String("rowid") ? key : Quote(key);
            // With false as its third argument, setval makes the next key exactly the given
            // number: a highest key of 41 gives 42, an empty table gives 1. The table name is
            // bound quoted because PostgreSQL parses it as an identifier, while the column name is
            // taken literally and stays unquoted.
            target.Select(
                QStringLiteral("SELECT setval(pg_get_serial_sequence(?, ?), COALESCE(MAX(%1), 0) + 1, "
                               "false) FROM %2")
                    .arg(keyColumn, Quote(t->Name)),
                {Quote(t->Name), key});
        }
        // The source is counted again after the read, so a row added meanwhile shows: 10 read but
        // 11 now in the source ends in CountDiffers. The target's count sees the uncommitted rows,
        // being made on the same connection.
        counts.push_back({QString::fromLatin1(t->Name), Rows(source, *t), Rows(target, *t)});
        if (counts.back().Source != int(rows.size()) || counts.back().Target != int(rows.size()))
            throw ECopyError(ECopyError::TReason::CountDiffers,
                             {counts.back().Table, QString::number(counts.back().Source),
                              QString::number(rows.size()), QString::number(counts.back().Target)},
                             QStringLiteral("table %1: %2 rows in the source, %3 copied, %4 in the target")
                                 .arg(counts.back().Table)
                                 .arg(counts.back().Source)
                                 .arg(rows.size())
                                 .arg(counts.back().Target)
                                 .toStdString());
    }
    tx.Commit();
    return counts;
}

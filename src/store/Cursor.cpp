// The records and the cursor engine: what a TTable reads, where it stands, and how it writes.
#include "Cursor.h"

#include "DataModule.h"
#include "StoreInternal.h"

#include <algorithm>

using namespace storeimpl;

// Both arguments are kept by address, so the data module and the table definition must outlive the
// cursor.
TTable::TTable(TDM& dm, const TTableDef& def) : DM_(&dm), Def_(&def) {}

void TTable::Open() {
    // Fails here, not at the first use, when the table cannot be read.
    DM_->Select(
        QStringLiteral("SELECT %1 FROM %2 LIMIT 0").arg(DM_->Dialect_->RowId(*Def_), Quote(Def_->Name)));
    Active_ = true;
    // Rows are left for the first use. A small table without a master is the exception and is read
    // at once below.
    Stale_ = true;
    Rows_.clear();
    Pos_ = 0;
    if (Def_->Small && !Master_)
        Load();
}

void TTable::Close() {
    Active_ = false;
    Narrow_.clear();
    Stale_ = true;
    Rows_.clear();
    Pos_ = 0;
    // Detail cursors drop their rows too, and show nothing from here on because RangeValues finds
    // their master inactive.
    Moved();
}

// Turns the master's current row into detail field/value pairs. True with nothing added means
// unrestricted; false means the master has no row, and callers must then treat the range as empty
// rather than unrestricted.
bool TTable::RangeValues(TFieldValues& out) const {
    if (!Master_)
        return true;
    if (!Master_->Active_ || Master_->IsEmpty())
        return false;
    // Current may load a stale master, which calls back into this cursor's MasterMoved through
    // Moved.
    const TRecord& m = Master_->Current();
    for (const auto& [detail, master] : Links_)
        out.emplace_back(QLatin1String(detail), m.Values_[m.Index(QLatin1String(master))]);
    return true;
}

QStringList TTable::Conditions(const TFieldValues& where) const {
    QStringList conds;
    for (const auto& [name, value] : where) {
        // The name "rowid" stands for the dialect's row identity and need not be a field; other
        // names must exist, since the index is used unchecked.
        const QString col = name == QLatin1String("rowid") ? DM_->Dialect_->RowId(*Def_)
                                                           : Quote(Def_->Fields[Def_->FieldIndex(name)].Name);
        // A comparison with = never matches NULL in SQL. IS NULL has no placeholder, so the bound
        // values must leave nulls out to stay aligned.
        conds << (value.isNull() ? col + QStringLiteral(" IS NULL") : col + QStringLiteral(" = ?"));
    }
    return conds;
}

QString TTable::SelectText(const TFieldValues& where, bool rowOnly, bool limitOne) const {
    const QStringList conds = Conditions(where);
    QStringList order;
    for (const char* o : Def_->Order)
        order << Quote(o);
    const QString rowId = DM_->Dialect_->RowId(*Def_);
    // The row id breaks ties, giving rows with equal order fields a fixed sequence that StepBeyond
    // can follow. It is skipped when the order already names it.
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

// Replaces the held rows with those matching the master's range plus `narrow`. A row whose id is
// `keepRow` wins over `keepIndex`, which is the fallback when that row is gone.
void TTable::Load(const TFieldValues& narrow, qint64 keepRow, int keepIndex) {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    Rows_.clear();
    Narrow_ = narrow;
    TFieldValues where;
    if (RangeValues(where)) {
        where.insert(where.end(), narrow.begin(), narrow.end());
        for (const QSqlRecord& r : DM_->Select(SelectText(where, false, false), BoundValues(*Def_, where))) {
            Rows_.push_back(RecordFrom(*Def_, r));
            Rows_.back().RowId_ = r.value(0).toLongLong();
        }
    }
    // Cleared after RangeValues, because loading a stale master there marks this cursor stale
    // again.
    Stale_ = false;
    // With five rows read and a keepIndex of 7, the cursor stands on index 4.
    Pos_ = Rows_.empty() ? 0 : std::clamp(keepIndex, 0, int(Rows_.size()) - 1);
    if (keepRow != 0)
        for (size_t i = 0; i < Rows_.size(); ++i)
            if (Rows_[i].RowId_ == keepRow)
                Pos_ = int(i);
    Eof_ = Rows_.empty();
    Moved();
}

void TTable::EnsureLoaded() const {
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    if (Stale_) {
        // Reading is put off until a const accessor needs rows, so the load has to happen behind a
        // const interface.
        auto* self = const_cast<TTable*>(this);
        // The wanted row is taken out before loading, so it applies to one reload and not to later
        // ones.
        const qint64 keep = std::exchange(self->PendingRow_, 0);
        // Load gets a copy because Narrow_ can be cleared while it runs, when reading the master
        // calls MasterMoved.
        self->Load(TFieldValues(Narrow_), keep);
    }
}

// Narrow_ is kept, so a large table's next read fetches its narrowed row and not the whole table.
void TTable::Invalidate(qint64 keepRow) {
    Stale_ = true;
    Rows_.clear();
    Pos_ = 0;
    PendingRow_ = keepRow;
    Moved();
}

// Marks details stale without reading them. The call recurses down the links, for example from
// TbStudent through TbPractice to TbStatCalc, so links must never form a cycle.
void TTable::Moved() {
    for (TTable* d : Details_)
        d->MasterMoved();
}

void TTable::MasterMoved() {
    Stale_ = true;
    // The narrowing and the pending row belonged to the previous master row and could lie outside
    // the new range.
    Narrow_.clear();
    PendingRow_ = 0;
    Rows_.clear();
    Pos_ = 0;
    Moved();
}

void TTable::Refresh() {
    EnsureLoaded();
    // If this row has been deleted meanwhile, the old index puts the cursor on the row that took
    // its place, or on the last one.
    const qint64 row = Rows_.empty() ? 0 : Rows_[Pos_].RowId_;
    Load(TFieldValues(Narrow_), row, Pos_);
}

// The default arguments drop any narrowing, so even a large table is read in full within its
// master's range.
void TTable::First() {
    Load();
}

bool TTable::Windowed() const {
    return !Def_->Small && !Narrow_.empty() && !Rows_.empty();
}

bool TTable::StepBeyond(bool forward) {
    // The neighbour of the current row in the cursor's order, found by its key.
    const TRecord& cur = Rows_[size_t(Pos_)];
    const QString rowId = DM_->Dialect_->RowId(*Def_);
    // A detail's neighbour is within its master's range.
    TFieldValues range;
    if (!RangeValues(range))
        return false;
    QStringList conds = Conditions(range), cols, marks, order;
    // Binding is by position: range values come first, then the key values, in the order their
    // conditions appear in the statement.
    std::vector<QVariant> values = BoundValues(*Def_, range);
    for (const char* o : Def_->Order) {
        const int i = Def_->FieldIndex(QLatin1String(o));
        if (cur.Values_[size_t(i)].isNull())
            return false; // no order among nulls: the window is all there is
        cols << Quote(o);
        values.push_back(ToDb(Def_->Fields[size_t(i)], cur.Values_[size_t(i)]));
    }
    // Without a unique last column, rows sharing the current order values would be skipped.
    if (!cols.contains(rowId)) {
        cols << rowId;
        values.push_back(cur.RowId_);
    }
    for (const QString& c : cols) {
        marks << QStringLiteral("?");
        order << c + (forward ? QString() : QStringLiteral(" DESC"));
    }
    // Row values compare left to right. Standing on order value 5 with row id 12, a forward step
    // finds (5, 13) before (6, 1). Going backward, every column sorts descending so that LIMIT 1
    // picks the nearest smaller key.
    conds << QStringLiteral("(%1) %2 (%3)")
                 .arg(cols.join(QStringLiteral(", ")), forward ? QStringLiteral(">") : QStringLiteral("<"),
                      marks.join(QStringLiteral(", ")));
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4 LIMIT 1")
                            .arg(rowId, Quote(Def_->Name), conds.join(QStringLiteral(" AND ")),
                                 order.join(QStringLiteral(", ")));
    const auto found = DM_->Select(sql, values);
    if (found.empty())
        return false;
    const qint64 row = found.front().value(0).toLongLong();
    Load({{QStringLiteral("rowid"), QVariant(row)}}, row);
    return true;
}

void TTable::Next() {
    EnsureLoaded();
    if (Pos_ + 1 < int(Rows_.size())) {
        ++Pos_;
        Moved();
    } else if (!Windowed() || !StepBeyond(true)) {
        // Pos_ stays on the last row, so Current still works after the end is reached.
        Eof_ = true;
    }
}

void TTable::Last() {
    EnsureLoaded();
    if (Windowed())
        Load(); // the last row is beyond the one held
    Pos_ = Rows_.empty() ? 0 : int(Rows_.size()) - 1;
    // Set although the cursor stands on a row, so a loop testing Eof after Last ends at once.
    Eof_ = true;
    Moved();
}

bool TTable::Eof() const {
    EnsureLoaded();
    return Rows_.empty() || Eof_;
}

bool TTable::IsEmpty() const {
    return RecordCount() == 0;
}

int TTable::RecordCount() const {
    // The counting path below never reaches EnsureLoaded, so the open check is repeated here.
    if (!Active_)
        throw EDBError(std::string("table ") + Def_->Name + " is not open");
    // A detail that is stale but not narrowed is loaded instead, since its master already limits
    // the rows. IsEmpty comes through here too, so testing a large unread table does not fetch it.
    if (!Def_->Small && ((Stale_ && !Master_) || !Narrow_.empty())) {
        // A large table is counted, not read (a cursor narrowed to its row counts its range).
        TFieldValues range;
        if (!RangeValues(range))
            return 0;
        const QStringList conds = Conditions(range);
        QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(Quote(Def_->Name));
        if (!conds.isEmpty())
            sql += QStringLiteral(" WHERE ") + conds.join(QStringLiteral(" AND "));
        const auto rows = DM_->Select(sql, BoundValues(*Def_, range));
        return rows.empty() ? 0 : rows.front().value(0).toInt();
    }
    EnsureLoaded();
    return int(Rows_.size());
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
    // Conditions would index the field list with -1 for an unknown name.
    for (const auto& v : values)
        if (Def_->FieldIndex(v.first) < 0)
            throw EDBError("field " + ToStd(v.first) + " not found in table " + Def_->Name);
    TFieldValues where;
    if (!RangeValues(where))
        return false;
    where.insert(where.end(), values.begin(), values.end());
    // Fetches just the first match's row id. The held rows are untouched until a match is known,
    // which is what leaves the cursor in place on failure.
    const auto found = DM_->Select(SelectText(where, true, true), BoundValues(*Def_, where));
    if (found.empty())
        return false;
    const qint64 row = found.front().value(0).toLongLong();
    if (Def_->Small)
        Load({}, row);
    else
        Load({{QStringLiteral("rowid"), QVariant(row)}}, row); // Next steps on by key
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
    // Fills only null link fields, so a value the caller set is stored as given.
    if (Master_ && RangeValues(range))
        for (const auto& [name, value] : range)
            if (rec.Values_[rec.Index(name)].isNull())
                rec.Values_[rec.Index(name)] = value;
    const qint64 row = DM_->InsertRecord(rec);
    if (Def_->Small) {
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
    // Load fills RowId_ from the database, and the UPDATE below finds its row by it; zero is
    // treated as never read.
    if (rec.Def_ != Def_ || rec.RowId_ == 0)
        throw EDBError(std::string("record was not read from table ") + Def_->Name);
    QStringList sets;
    std::vector<QVariant> values;
    // Nulls are written as well, unlike in InsertRecord, so the record must carry the complete row
    // and not just the edited fields.
    for (size_t i = 0; i < Def_->Fields.size(); ++i) {
        const TFieldDef& f = Def_->Fields[i];
        if (f.Type == TFieldType::AutoInc)
            continue;
        sets << Quote(f.Name) + QStringLiteral(" = ?");
        values.push_back(ToDb(f, rec.Values_[i]));
    }
    // Goes last to match the placeholder in the WHERE clause.
    values.push_back(rec.RowId_);
    const auto result =
        DM_->Write(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                       .arg(Quote(Def_->Name), sets.join(QStringLiteral(", ")), DM_->Dialect_->RowId(*Def_)),
                   values);
    if (result.Rows == 0)
        throw EDBError(std::string("the row was deleted from table ") + Def_->Name);
    if (Def_->Small)
        Load({}, rec.RowId_, Pos_);
    else
        Load({{QStringLiteral("rowid"), QVariant(rec.RowId_)}}, rec.RowId_);
}

void TTable::Delete() {
    // Throws when there is no current row, before anything is written.
    const qint64 row = Current().RowId_;
    // The deleted row stays in Rows_ for now, because StepBeyond needs its key values to find a
    // neighbour.
    DM_->Write(
        QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(Quote(Def_->Name), DM_->Dialect_->RowId(*Def_)),
        {row});
    // A cursor holding its row only moves to the row's neighbour by key.
    if (Windowed() && int(Rows_.size()) == 1 && (StepBeyond(true) || StepBeyond(false)))
        return;
    Narrow_.clear();
    // Dropping the row from memory avoids reading the table again. The following row slides into
    // Pos_; deleting index 2 of three rows leaves Pos_ at 1.
    Rows_.erase(Rows_.begin() + Pos_);
    if (Pos_ >= int(Rows_.size()))
        Pos_ = std::max(0, int(Rows_.size()) - 1);
    Eof_ = Rows_.empty();
    Moved();
}

void TTable::SetMaster(TTable* master, std::vector<std::pair<const char*, const char*>> links) {
    // Leaves the old master's list first, so a cursor is never notified by two masters. The link
    // names are kept as pointers and must stay valid, as string literals do.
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
    // Rows read under the old restriction are dropped; the next use reads without one.
    MasterMoved();
}

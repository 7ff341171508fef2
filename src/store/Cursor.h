// The cursor engine: TTable, the design's cursor over one table, with master/detail links, keyed
// look-ups and writes through the data module that owns it.
#pragma once

#include "Record.h"
#include "Schema.h"

#include <QString>
#include <utility>
#include <vector>

class TDM;

// A cursor over one table, in the table's order, optionally restricted as the detail of a master
// cursor. Rows are read completely and the statement finished at once, so a cursor never holds the
// database's read lock; call Refresh (or First) to see other workstations' changes.
class TTable {
public:
    TTable(TDM& dm, const TTableDef& def);

    const TTableDef& Def() const { return *Def_; }
    void Open();
    void Close();
    bool Active() const { return Active_; }

    void Refresh(); // re-reads, staying on the same row when it still exists
    void First();   // re-reads and goes to the first row
    void Next();
    void Last();
    bool Eof() const;
    bool IsEmpty() const;
    int RecordCount() const;

    // The row the cursor stands on; EDBError when there is none.
    const TRecord& Current() const;
    int FieldAsInteger(const QString& field) const { return Current().AsInteger(field); }

    // Moves to the first row (in order) whose fields equal the values; false (cursor unmoved) when
    // none does. Values compare exactly (no values: the first row). On a table too large to read
    // at once the cursor then holds that row only; Next finds the row after it by key, and
    // First reads the whole table again.
    bool Locate(const TFieldValues& values);

    // A new row with the link fields of a detail cursor already taken from its master.
    TRecord NewRecord() const;
    // Stores a new row (auto-increment fields left null are assigned) and moves onto it.
    const TRecord& Append(TRecord rec);
    // Stores the changed fields of a row read from this table (the row must still exist).
    void Post(const TRecord& rec);
    // Deletes the current row; the cursor moves to the next one (or the new last one).
    void Delete();

    // Forgets the rows read so far (the table was written behind the cursor's back); the next use
    // reads again and stands on the row `keepRow` (a rowid) when it is there.
    void Invalidate(qint64 keepRow = 0);

    // Makes this cursor a detail of `master`: it shows only rows whose `links` (detail field,
    // master field) equal the master's current row, and nothing while the master is empty.
    void SetMaster(TTable* master, std::vector<std::pair<const char*, const char*>> links);
    void ClearMaster();

private:
    friend class TDM;
    void Load(const TFieldValues& narrow = {}, qint64 keepRow = 0, int keepIndex = 0);
    void EnsureLoaded() const;
    void MasterMoved();
    void Moved();
    bool RangeValues(TFieldValues& out) const;               // false: the master has no row
    bool Windowed() const;                                   // a large table's cursor holding its row only
    bool StepBeyond(bool forward);                           // false: no row beyond the current one
    QStringList Conditions(const TFieldValues& where) const; // "col = ?" / "col IS NULL" each
    QString SelectText(const TFieldValues& where, bool rowOnly, bool limitOne) const;

    TDM* DM_;
    const TTableDef* Def_;
    bool Active_ = false;
    mutable bool Stale_ = true;
    qint64 PendingRow_ = 0;
    std::vector<TRecord> Rows_;
    // The values a large table's cursor was narrowed to by Locate, Append or Post: reading again
    // (Refresh, or after Invalidate) keeps to them instead of reading the whole table.
    TFieldValues Narrow_;
    int Pos_ = 0;
    bool Eof_ = false;
    TTable* Master_ = nullptr;
    std::vector<std::pair<const char*, const char*>> Links_;
    std::vector<TTable*> Details_;
};

// What the save of an exercise needs of the store: the logged-on pair, the reads that merge the
// previous per-key profile, and the appends, all inside the caller's TTransactionGuard.
#pragma once

#include "Record.h"
#include "StoreRows.h"
#include "StoreTransactions.h"

#include <vector>

class IExerciseSaveStore : public IStoreTransactions {
public:
    virtual bool Connected() const = 0;
    // The pair logged on (-1 when nobody is).
    virtual int LoggedStudent() const = 0;
    virtual int LoggedGroup() const = 0;
    // ID_PRACTICE of the student's results row; -1 when he has none.
    virtual int ResultsPractice(int group, int student) = 0;
    virtual bool StudentExists(int group, int student) = 0;
    // The per-key profile stored with `practice`; the one this store wrote last comes from memory.
    virtual std::vector<TKeyFigures> ProfileRows(int student, int practice) = 0;
    // Appends a `practice` row (ID_PRACTICE left empty is assigned); returns its ID_PRACTICE.
    virtual int AppendPractice(const TRecord& practice) = 0;
    // Replaces the student's one `results` row, or appends it when he has none.
    virtual void StoreResults(const TResultsRow& row) = 0;
    virtual void AppendStatCalc(int practice, int student, const std::vector<TStatCalcRow>& rows) = 0;
    virtual void AppendNetstat(int student, int practice, const std::vector<TKeyFigures>& rows) = 0;
    // After the save committed, outside the lock: the student's cursors read again when next used,
    // the practice cursor then standing on the new row `practice`.
    virtual void PracticeSaved(int practice) = 0;
};

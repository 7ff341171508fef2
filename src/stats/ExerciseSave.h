// Saving an exercise's keystroke record (stats/tempstat.h) for the logged-on student through the
// store's exercise-save interface: the practice, results, statcalc and netstat rows in one
// transaction, all or nothing, with the wait for another workstation's lock and what became of it
// for the results page. No database of its own: the caller hands the store over.
#pragma once

#include "stats/tempstat.h"
#include "store/IExerciseSaveStore.h"

#include <memory>
#include <optional>

enum class TSaveStatus { NotSaved, Saved, StudentGone };

// What became of an exercise's save: the practice row as it was stored (with its ID_PRACTICE) or,
// when it could not be stored, as it would have been, so the results can still be shown.
struct TSaveOutcome {
    TSaveStatus Status = TSaveStatus::NotSaved;
    TRecord Practice;
    QString Message; // when not saved: the message for the student, the technical detail on line 2
};

// How long a save waits for another workstation's write lock before it gives up.
constexpr int kSaveLockWaitMs = 10000;

// Computes the record's figures and stores them for the logged-on student. The figures are
// computed and the history read before the transaction, which waits up to `maxWaitMs` for another
// workstation's write lock (`waiting` runs meanwhile). After a save the practice cursor stands on
// the new row (read when next used); after a failure no cursor moves.
TSaveOutcome SaveExercise(const TStatList& list, IExerciseSaveStore& dm, int maxWaitMs = kSaveLockWaitMs,
                          const TWaitCallback& waiting = {});
// SaveExercise, telling only whether the rows were committed.
bool SaveResults(const TStatList& list, IExerciseSaveStore& dm);
// The end of a completed exercise: the record the lesson session handed over (TLessonSession::
// Finish) saved for the logged-on student; nothing without a record or a data module.
std::optional<TSaveOutcome> SaveFinished(std::unique_ptr<TStatList> record, IExerciseSaveStore* dm,
                                         int maxWaitMs = kSaveLockWaitMs, const TWaitCallback& waiting = {});

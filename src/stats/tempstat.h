// Keystroke statistics of one exercise: the lesson window feeds every keystroke into a TStatList,
// which at the end computes speed, accuracy and rhythm for the whole text and for every key, blends
// them into the student's running per-key profile and stores it all in one transaction.
#pragma once

#include "store/DataModule.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class QDateTime;

// One keystroke.
struct TStatItem {
    uint8_t Key = 0;       // the character that was expected (cp1250)
    uint8_t WrongChar = 0; // the character typed when it differed from Key; 0 when right
    int32_t Interval = 0;  // milliseconds since the previous keystroke event of the exercise
};

// Figures of one key (or, in entry 0, of all keys together) over one exercise.
struct TKeyStat {
    double SumCpm = 0;
    double SumCpmSquares = 0;
    double SumRelChange = 0;
    double Count = 0;
    double Errors = 0;
    double Accuracy = 0;
    double Cpm = 0;
    double Stdev = 0;
    double Averr = 0;
    double Avidx = 0;
    double Variance = 0;
    double Duration = 0; // seconds
    // Keystrokes judged right or wrong: the counted ones and the exercise's first, whose interval
    // runs from the text's loading and is left out of every speed but whose error is the student's.
    double Judged = 0;
};
// Entry 0: all keys of the exercise; entry k: the keystrokes whose expected character was k.
using TKeyStats = std::array<TKeyStat, 256>;

// One key of the running per-key profile.
struct TNetKeyStat {
    int32_t Cnt = 0; // keystrokes of this key over all exercises
    double Cpm = 0;
    double Acc = 0;
};
using TNetKeyStats = std::array<TNetKeyStat, 256>;

// The newest exercise weighs at most this many keystrokes of a key; the history fills the rest.
constexpr int kProfileWindow = 50;

// The per-key records of a keystroke list. The first item is never counted (its interval runs
// from the text's appearance), and items with an interval below 1 ms are left out of everything.
TKeyStats ComputeKeyStats(const std::vector<TStatItem>& items);

// Blends one exercise's per-key records into the previous profile (keys 1 to 255).
TNetKeyStats MergeNetStats(const TKeyStats& now, const TNetKeyStats& previous);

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

class TStatList {
public:
    TStatList(int32_t lessonId, int32_t exerciseType, std::string parameters, std::string fileName,
              std::string description);

    // Appends one keystroke; WrongChar is `typed` only when it differs from `expected`.
    void AddKey(uint8_t expected, uint8_t typed, int32_t intervalMs);

    // Computes everything and stores it for the logged-on student: the practice, results,
    // statcalc and netstat rows in one transaction, all or nothing. The figures are computed and
    // the history read before the transaction, which waits up to `maxWaitMs` for another
    // workstation's write lock (`waiting` runs meanwhile). After a save the practice cursor
    // stands on the new row (read when next used); after a failure no cursor moves.
    TSaveOutcome Save(IExerciseSaveStore& dm, int maxWaitMs = kSaveLockWaitMs,
                      const TWaitCallback& waiting = {});
    // Save, telling only whether the rows were committed.
    bool SaveResults(IExerciseSaveStore& dm);

    std::vector<TStatItem> Items;
    int32_t LessonId;
    int32_t ExerciseType; // 1 text exercise, 2 words generator, 3 letters generator
    std::string Parameters;
    std::string FileName;
    std::string Description;

private:
    TRecord PracticeRecord(const TKeyStat& all, int student, int group, const QDateTime& t) const;
};

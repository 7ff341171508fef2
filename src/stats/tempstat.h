// Keystroke statistics of one exercise: the lesson window feeds every keystroke into a TStatList,
// the exercise's record, whose arithmetic computes speed, accuracy and rhythm for the whole text
// and for every key and blends them into the student's running per-key profile. No database: the
// save (stats/ExerciseSave.h) writes what this computes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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

class TStatList {
public:
    TStatList(int32_t lessonId, int32_t exerciseType, std::string parameters, std::string fileName,
              std::string description);

    // Appends one keystroke; WrongChar is `typed` only when it differs from `expected`.
    void AddKey(uint8_t expected, uint8_t typed, int32_t intervalMs);

    std::vector<TStatItem> Items;
    int32_t LessonId;
    int32_t ExerciseType; // 1 text exercise, 2 words generator, 3 letters generator
    std::string Parameters;
    std::string FileName;
    std::string Description;
};

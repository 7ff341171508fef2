// The speed and accuracy level tables of "levels.txt" in "ty.zlb": the results window puts a word
// on an exercise's speed and accuracy with them. The frame keeps them (read before any window and
// again when the language changes) and hands them to the pages.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// A level bound that is not a number.
class EConvertError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TLevel {
    int32_t Number = 0;  // 1-based position; 0 in an unloaded entry
    double MinValue = 0; // inclusive; -1 is an open bound
    double MaxValue = 0; // exclusive; -1 is an open bound
    std::string Caption; // cp1250, shown in the results window
    std::string Note;    // cp1250, kept but not shown
};

constexpr int kLevelCount = 10;
// Entry n - 1 holds level n.
using TLevelTable = std::array<TLevel, kLevelCount>;

struct TLevelTables {
    TLevelTable Accuracy{};
    TLevelTable Speed{};
};

// Reads the names prefix1 .. prefix10 (the first empty or missing one ends the table) from lines
// name=value, value "min,max,caption,note". Throws EConvertError for a bound that is not a number.
TLevelTable ParseLevels(const std::vector<std::string>& lines, const std::string& prefix);

// Both tables from "levels.txt" of "ty.zlb" in the program folder. An archive that cannot be
// opened throws its EZLBError; an archive without the member gives both tables empty.
TLevelTables LoadLevels();

// The number (1-based) of the first level covering x, or -1.
int LevelOf(const TLevelTable& table, double x);
int SpeedLevelOf(const TLevelTables& levels, double cpm);
int AccuracyLevelOf(const TLevelTables& levels, double accuracy);

// The caption of level `number` of a table; empty for -1 or any number outside the table.
std::string LevelCaption(const TLevelTable& table, int number);

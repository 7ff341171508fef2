// The exercise folders of the chooser: one entry per exercise text file of a folder, with the
// title and preview page taken from the file's marker lines.
#pragma once

#include <QString>
#include <stdexcept>
#include <string>
#include <vector>

// One exercise file of a chooser list.
struct TItem {
    QString FilePath;     // full path of the file as it exists on disk
    std::string Title;    // "#title", or the file name in upper case when that is empty (cp1250)
    std::string HTMLInfo; // "#HTMLInfo": a page relative to the program folder, unresolved (cp1250)
};

// A listed file that cannot be read; entries listed before it stay in the list. The message is
// the user's, from the message table.
class EExerciseFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The chooser's folder masks, relative to the program folder.
inline constexpr const char* kStandardExercisesMask = "courses\\full\\l_*.txt";
inline constexpr const char* kTextsMask = "courses\\texts\\mt_*.txt";
inline constexpr const char* kPoemsMask = "courses\\poems\\pm_*.txt";
inline constexpr const char* kFingerDrillsMask = "courses\\fingers\\ph_*.txt";

// Clears `list` and appends one entry per file matching `mask` (relative to the program folder,
// "\" separators; the wildcard part matches without regard to letter case, hidden files
// included, folders and special files left out), ordered by the upper-case file name. Throws
// EExerciseFileError at the first file that cannot be read; a link leading out of the program
// folder is left out and named by the EExerciseFileError thrown once the others are listed.
void ListExerciseFolder(const QString& mask, std::vector<TItem>& list);

// The entry of one file (path as it exists), from the markers in its head. Throws
// EExerciseFileError when it cannot be read.
TItem ReadExerciseItem(const QString& filePath);

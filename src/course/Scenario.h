// Course scenario files: the members "INDEX_nn.SCN" of "scenario.zlb", each an ordered list of
// lessons, each lesson an ordered list of exercises. The parser works on lines (cp1250 bytes) and
// needs no window; the readers take the lines from the archive in the program folder.
#pragma once

#include <QString>
#include <string>
#include <string_view>
#include <vector>

// One exercise of a lesson: "number~name~type|parameter 2|...|parameter 10".
struct TExercise {
    int Number = 0;         // as written; the course window numbers exercises by position
    std::string Name;       // cp1250
    std::string Parameters; // field 3 whole
    std::string Type;       // parameter 1, compared case-sensitively

    // Parameter n (1 to 10) of the "|"-separated parameters; empty beyond the last one.
    std::string Param(int n) const;
};

struct TLesson {
    int Number = 0;
    std::string Name;
    std::vector<TExercise> Exercises;
};

struct TCourse {
    std::string Title;
    std::vector<TLesson> Lessons;
};

// The outcome of parsing: the lessons up to the first invalid number, and what was wrong.
struct TScenarioParse {
    TCourse Course;
    bool Ok = true;
    int ErrorLine = 0;      // 1-based line of the invalid number
    std::string ErrorField; // the text that is no integer (cp1250)
};

// The exercise types of a scenario, exactly as written in the files.
namespace ScenarioType {
inline constexpr std::string_view Html = "HTML";
inline constexpr std::string_view ExFix = "ExFix";
inline constexpr std::string_view ExWords = "ExWords";
inline constexpr std::string_view ExRandom = "ExRandom";
inline constexpr std::string_view Gallery = "Gallery";
inline constexpr std::string_view Bomber = "Bomber";
inline constexpr std::string_view Certificate = "Certificate";
} // namespace ScenarioType

// A decimal integer as the scenario files write them: optional blanks before, an optional sign,
// digits, and a value that fits an int. False for anything else (empty text included).
bool ParseScenarioInteger(std::string_view text, int& value);

// Parses the lines of a scenario file. An invalid lesson or exercise number stops the parse: the
// lessons read before it stay and Ok is false.
TScenarioParse ParseScenario(const std::vector<std::string>& lines);

// The largest number of words or letter groups an "ExWords" or "ExRandom" step may ask for.
constexpr int MaxGeneratedCount = 5000;

// "INDEX_%0.2d.SCN" of a course number.
std::string ScenarioMemberName(int course);
// The course number of a member name: its characters 7 and 8 as a decimal integer; false when
// they are no two digits.
bool ScenarioCourseNumber(const std::string& memberName, int& course);

// "scenario.zlb" in the program folder.
QString ScenarioArchivePath();

// The lines of a member of "scenario.zlb" (or of `archivePath`). A missing member gives no lines;
// a missing or damaged archive throws EZLBError.
std::vector<std::string> ReadScenarioLines(const std::string& member, const QString& archivePath = QString());

// LoadScenario's parse: the course's member read from the archive and parsed.
TScenarioParse LoadScenarioFile(int course, const QString& archivePath = QString());

struct TScenarioHeader {
    std::string Title; // "#TITLE", cp1250
    std::string Note;  // "#NOTE": a page relative to the program folder
    bool Ok = false;
};

// "#TITLE" and "#NOTE" of a member of "scenario.zlb"; any failure gives two empty values and false.
TScenarioHeader ReadScenarioHeader(const std::string& member, const QString& archivePath = QString());

// One course of the archive as the scenario chooser lists it.
struct TScenarioEntry {
    std::string Member;
    std::string Note;
    std::string Title; // "#TITLE", or the member name when that is empty
};

// Every member of the archive, sorted by name ignoring letter case, with its title and note (a
// member that cannot be read has neither). A missing or damaged archive throws EZLBError.
std::vector<TScenarioEntry> ListScenarios(const QString& archivePath = QString());

// The drills made on the fly: the word generator (dictionary words made of allowed letters, ranked
// by their share of preferred letters), the letter generator (random groups of one to three
// letters), and the letter sets the choosers build from their settings. Letter sets and words are
// cp1250 bytes; membership is tested byte by byte, case-sensitively.
#pragma once

#include "common/RandomSource.h"

#include <functional>
#include <string>
#include <vector>

// The home row, used wherever a student has no practised or suggested letters yet.
inline constexpr const char* kHomeRowLetters = "asdfjkl;";
// The dictionary: member "words.txt" of "ty.zlb" in the program folder.
inline constexpr const char* kDictionaryArchive = "ty.zlb";
inline constexpr const char* kDictionaryMember = "words.txt";

// One candidate word of a generation.
struct TDictItem {
    std::string Word;
    double Score = 0;
};

// -1 for an empty word or a word with a letter outside a non-empty `allowed` set; otherwise the
// share of preferred letters (every letter counts when `preferred` is empty) plus a jitter of
// random(100)/100000 that orders words of equal share at random.
double ScoreWord(const std::string& word, const std::string& allowed, const std::string& preferred,
                 TRandomSource& random = ProgramRandom());

// The dictionary's words, one per line, untrimmed. A missing member gives an empty list; a missing
// or damaged archive throws EZLBError.
std::vector<std::string> LoadDictionary();

// The candidates of `dictionary` (score above 0), best first. With `width` above 0, words longer
// than the width are left out: they could never sit on a line.
std::vector<TDictItem> RankWords(const std::vector<std::string>& dictionary, const std::string& allowed,
                                 const std::string& preferred, int width, TRandomSource& random);

// Lays out ranked candidates (see GenerateWords for the rule); returns the number of lines after.
int PlaceWords(const std::vector<TDictItem>& ranked, std::vector<std::string>& lines, int width, int count);

// Appends words to `lines` and returns the number of lines afterwards. With `width` above 0 the
// words are laid out in lines of at most `width` characters until `count` words follow a blank
// (a line holding a single word counts that word); with `width` 0 (or below) it appends one word
// per line: all candidates when `count` < 1, else at most count + 1. No candidate: nothing is
// appended. Reads the dictionary afresh (see LoadDictionary for errors).
int GenerateWords(std::vector<std::string>& lines, const std::string& allowed, const std::string& preferred,
                  int width, int count, TRandomSource& random = ProgramRandom());
// The same on a given word list (the dictionary read by the caller).
int GenerateWordsFrom(const std::vector<std::string>& dictionary, std::vector<std::string>& lines,
                      const std::string& allowed, const std::string& preferred, int width, int count,
                      TRandomSource& random = ProgramRandom());

// Appends count + 1 letters in groups of 1 to 3 separated by blanks, each letter from `preferred`
// three times in four and from `allowed` otherwise (always from `preferred` when `allowed` is
// empty, always from `allowed` when `preferred` is empty); a line ends once it reaches `width`
// (a width below 1 puts everything on one line). Both sets empty: nothing is appended. Returns 0.
int GenerateLetters(std::vector<std::string>& lines, const std::string& allowed, const std::string& preferred,
                    int width, int count, TRandomSource& random = ProgramRandom());

// The generators bound to their sets, in the form the typing table's LoadGenerated takes: it
// passes the line list and its width (CharsPerLine) and hands back the generator's result.
using TLineGenerator = std::function<int(std::vector<std::string>& lines, int width)>;
TLineGenerator WordGenerator(std::string allowed, std::string preferred, int count,
                             TRandomSource& random = ProgramRandom());
TLineGenerator LetterGenerator(std::string allowed, std::string preferred, int count,
                               TRandomSource& random = ProgramRandom());

// The practised letters (keys of the student's latest profile, weakest first, without Enter and
// blank) and the suggested letters (the first four of them).
struct TPractisedLetters {
    std::string Practised;
    std::string Suggested;
};
// The letters of a profile's keys given weakest first (character codes; only the low byte names
// the character). Both empty when there are none.
TPractisedLetters PractisedLettersOf(const std::vector<int>& weakestKeys);
// What a chooser shows and uses: an empty practised or suggested set becomes the home row.
TPractisedLetters ChooserLetters(TPractisedLetters letters);

// Display form: every character followed by one blank, Enter written "En" and a blank "Sp".
std::string FormatLetterSet(const std::string& set);

// The choices a chooser offers for the two sets.
enum class TAllowedChoice { EveryLetter, Practised, HomeRowAndOthers };
enum class TPreferredChoice { AllAllowed, Suggested, Other };

struct TLetterSetSettings {
    TAllowedChoice Allowed = TAllowedChoice::Practised;
    std::string AllowedField; // the letters typed next to "asdfjkl; + inne:"
    TPreferredChoice Preferred = TPreferredChoice::Suggested;
    std::string PreferredField;   // the letters typed next to "inne:"
    std::string PractisedLetters; // as the chooser shows them (ChooserLetters)
    std::string SuggestedLetters;
    double Number = 100; // the exercise chooser's spin value
};

struct TLetterSets {
    std::string Allowed;
    std::string Preferred;
    int Number = 100; // rounded to the nearest integer and kept within 30..1000
};

TLetterSets BuildLetterSets(const TLetterSetSettings& settings);
// A letter exercise's length from the chooser's number: rounded to the nearest integer and kept
// within 30..1000 (a value that is not a number is 30).
int LetterExerciseLength(double number);

// The letter exercise's sets before generation: an empty allowed set becomes the layout's
// characters (`layoutChars`, in key order) without blank, control characters (Tab) and the
// end-of-line marker 182; then an empty preferred set becomes the allowed set.
void FillLetterExerciseSets(std::string& allowed, std::string& preferred, const std::string& layoutChars);

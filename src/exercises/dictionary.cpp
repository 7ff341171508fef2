// The word and letter generators, the dictionary and the letter sets.
#include "exercises/dictionary.h"

#include "common/Cp1250.h"
#include "common/KeyCodes.h"
#include "common/ProgramFolder.h"
#include "common/TextUtils.h"
#include "resources/ZLIBArchive.h"

#include <QIODevice>
#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

bool Contains(const std::string& set, char c) {
    return set.find(c) != std::string::npos;
}

std::string WithoutBlanks(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), char(keycode::kBlank)), s.end());
    return s;
}

using keycode::kBlank;
using keycode::kEndOfLine;
using keycode::kEnter;
constexpr int kSuggestedCount = 4;
constexpr int kMinNumber = 30;
constexpr int kMaxNumber = 1000;

} // namespace

double ScoreWord(const std::string& word, const std::string& allowed, const std::string& preferred,
                 TRandomSource& random) {
    if (word.empty())
        return -1;
    int hits = 0;
    for (char c : word) {
        if (!allowed.empty() && !Contains(allowed, c))
            return -1;
        if (preferred.empty() || Contains(preferred, c))
            ++hits;
    }
    return double(hits) / double(word.size()) + random.Random(100) / 100000.0;
}

namespace {

// The dictionary member's bytes; empty when the member is missing or cannot be extracted (as with
// the loaders), while an archive that cannot be opened throws. Extracted straight into a string:
// a generation reads the whole dictionary every time, so no copy through a stream.
std::string DictionaryBytes() {
    TZLBArchive archive;
    archive.OpenFile(ProgramFolderPath(QString::fromLatin1(kDictionaryArchive)));
    if (archive.IndexOf(kDictionaryMember) < 0)
        return {};
    try {
        return archive.ExtractText(kDictionaryMember);
    } catch (const EZLBError&) {
        return {};
    }
}

std::vector<std::string_view> Views(const std::vector<std::string>& words) {
    return std::vector<std::string_view>(words.begin(), words.end());
}

} // namespace

std::vector<std::string> LoadDictionary() {
    return SplitLines(DictionaryBytes());
}

namespace {

// ScoreWord over a whole word list with the sets turned into byte tables: the same scores, drawn
// from the random source in the same order (one draw per word that is not rejected).
struct TScored {
    double Score;
    size_t Index;
};

std::vector<TScored> ScoreAll(const std::vector<std::string_view>& dictionary, const std::string& allowed,
                              const std::string& preferred, int width, TRandomSource& random) {
    bool isAllowed[256];
    bool isPreferred[256];
    std::fill(std::begin(isAllowed), std::end(isAllowed), allowed.empty());
    std::fill(std::begin(isPreferred), std::end(isPreferred), preferred.empty());
    for (unsigned char c : allowed)
        isAllowed[c] = true;
    for (unsigned char c : preferred)
        isPreferred[c] = true;

    std::vector<TScored> scored;
    scored.reserve(dictionary.size());
    for (size_t i = 0; i < dictionary.size(); ++i) {
        const std::string_view word = dictionary[i];
        if (word.empty())
            continue;
        int hits = 0;
        bool rejected = false;
        for (unsigned char c : word) {
            if (!isAllowed[c]) {
                rejected = true;
                break;
            }
            hits += isPreferred[c];
        }
        if (rejected)
            continue;
        const double score = double(hits) / double(word.size()) + random.Random(100) / 100000.0;
        if (score > 0 && (width < 1 || int(word.size()) <= width))
            scored.push_back({score, i});
    }
    return scored;
}

// Best first; equal scores (jitter included) keep dictionary order, so a seed fixes the text.
bool Better(const TScored& a, const TScored& b) {
    return a.Score != b.Score ? a.Score > b.Score : a.Index < b.Index;
}

std::vector<TDictItem> Items(const std::vector<std::string_view>& dictionary,
                             const std::vector<TScored>& scored, size_t count) {
    std::vector<TDictItem> items;
    items.reserve(count);
    for (size_t i = 0; i < count; ++i)
        items.push_back({std::string(dictionary[scored[i].Index]), scored[i].Score});
    return items;
}

} // namespace

std::vector<TDictItem> RankWords(const std::vector<std::string>& dictionary, const std::string& allowed,
                                 const std::string& preferred, int width, TRandomSource& random) {
    const std::vector<std::string_view> words = Views(dictionary);
    std::vector<TScored> scored = ScoreAll(words, allowed, preferred, width, random);
    std::sort(scored.begin(), scored.end(), Better);
    return Items(words, scored, scored.size());
}

int PlaceWords(const std::vector<TDictItem>& candidates, std::vector<std::string>& lines, int width,
               int count) {
    const int n = int(candidates.size());
    if (n == 0)
        return int(lines.size());

    if (width < 1) {
        const int last = count < 1 ? n - 1 : std::min(count, n - 1);
        for (int i = 0; i <= last; ++i)
            lines.push_back(candidates[size_t(i)].Word);
        return int(lines.size());
    }

    // Only words after a blank count, so the text holds `count` words plus one per line. A line
    // that holds a single word (no second word fits beside it) counts that word too: otherwise a
    // narrow width would never let the count grow.
    std::string line;
    int wordsOnLine = 0;
    int placed = 0;
    int i = 0;
    while (placed < count) {
        if (i >= n)
            i = 0;
        const std::string& w = candidates[size_t(i)].Word;
        if (!line.empty() && line.size() + w.size() >= size_t(width)) {
            if (wordsOnLine == 1)
                ++placed;
            lines.push_back(line);
            line.clear();
            wordsOnLine = 0;
            if (placed >= count)
                break;
        }
        if (!line.empty()) {
            line += ' ';
            ++placed;
        }
        line += w;
        ++wordsOnLine;
        ++i;
    }
    if (!line.empty())
        lines.push_back(line);
    return int(lines.size());
}

namespace {

int GenerateFromViews(const std::vector<std::string_view>& dictionary, std::vector<std::string>& lines,
                      const std::string& allowed, const std::string& preferred, int width, int count,
                      TRandomSource& random) {
    std::vector<TScored> scored = ScoreAll(dictionary, allowed, preferred, width, random);
    // Placing `count` words takes at most 2 * count + 1 candidates from the top (each line holds
    // at least one counted word, each word either counts or opens a line), one word a line at
    // width 0 takes count + 1: only that many need ordering, unless the ranking is used again
    // from the top.
    size_t needed = scored.size();
    if (count >= 1)
        needed = std::min(needed, width < 1 ? size_t(count) + 1 : 2 * size_t(count) + 2);
    if (needed < scored.size())
        std::partial_sort(scored.begin(), scored.begin() + std::ptrdiff_t(needed), scored.end(), Better);
    else
        std::sort(scored.begin(), scored.end(), Better);
    return PlaceWords(Items(dictionary, scored, needed), lines, width, count);
}

} // namespace

int GenerateWordsFrom(const std::vector<std::string>& dictionary, std::vector<std::string>& lines,
                      const std::string& allowed, const std::string& preferred, int width, int count,
                      TRandomSource& random) {
    return GenerateFromViews(Views(dictionary), lines, allowed, preferred, width, count, random);
}

int GenerateWords(std::vector<std::string>& lines, const std::string& allowed, const std::string& preferred,
                  int width, int count, TRandomSource& random) {
    const std::string bytes = DictionaryBytes();
    return GenerateFromViews(SplitLineViews(bytes), lines, allowed, preferred, width, count, random);
}

int GenerateLetters(std::vector<std::string>& lines, const std::string& allowed, const std::string& preferred,
                    int width, int count, TRandomSource& random) {
    if (allowed.empty() && preferred.empty())
        return 0;
    // Without a preferred set every letter comes from the allowed set.
    const std::string& pool = preferred.empty() ? allowed : preferred;
    const std::string& other = preferred.empty() ? pool : allowed;
    const size_t limit = width < 1 ? std::string::npos : size_t(width);

    int total = 0;
    while (true) {
        std::string line;
        int lettersOnLine = 0;
        int lettersInGroup = 0;
        while (true) {
            const int g = random.Random(3);
            if (line.size() >= limit)
                break;
            if (lettersOnLine > 0 && lettersInGroup > 0)
                line += ' ';
            lettersInGroup = 0;
            bool lineFull = false;
            for (int k = 0; k <= g; ++k) {
                const int draw = random.Random(4);
                const std::string& from = (draw != 0 || other.empty()) ? pool : other;
                line += from[size_t(random.Random(int(from.size())))];
                ++lettersOnLine;
                ++total;
                lineFull = line.size() >= limit;
                if (lineFull || total > count)
                    break;
                ++lettersInGroup;
            }
            if (total > count)
                break;
        }
        lines.push_back(line);
        if (total > count)
            return 0;
    }
}

TLineGenerator WordGenerator(std::string allowed, std::string preferred, int count, TRandomSource& random) {
    return [allowed = std::move(allowed), preferred = std::move(preferred), count,
            &random](std::vector<std::string>& lines, int width) {
        return GenerateWords(lines, allowed, preferred, width, count, random);
    };
}

TLineGenerator LetterGenerator(std::string allowed, std::string preferred, int count, TRandomSource& random) {
    return [allowed = std::move(allowed), preferred = std::move(preferred), count,
            &random](std::vector<std::string>& lines, int width) {
        return GenerateLetters(lines, allowed, preferred, width, count, random);
    };
}

TPractisedLetters PractisedLettersOf(const std::vector<int>& weakestKeys) {
    TPractisedLetters out;
    int taken = 0;
    for (const int key : weakestKeys) {
        const unsigned char code = (unsigned char)(key & 0xFF);
        // Only keys a drill can use: no Enter, blank, Tab or other control character, no
        // end-of-line mark; a capital is its small letter's key, taken once at its weakest place.
        if (code <= kBlank || code == 127 || code == kEndOfLine)
            continue;
        const char c = char(cp1250::ToLower(code));
        if (out.Practised.find(c) != std::string::npos)
            continue;
        out.Practised += c;
        if (taken < kSuggestedCount)
            out.Suggested += c;
        ++taken;
    }
    return out;
}

TPractisedLetters ChooserLetters(TPractisedLetters letters) {
    if (letters.Practised.empty())
        letters.Practised = kHomeRowLetters;
    if (letters.Suggested.empty())
        letters.Suggested = kHomeRowLetters;
    return letters;
}

std::string FormatLetterSet(const std::string& set) {
    std::string out;
    for (char c : set) {
        if ((unsigned char)c == kEnter)
            out += "En";
        else if ((unsigned char)c == kBlank)
            out += "Sp";
        else
            out += c;
        out += ' ';
    }
    return out;
}

TLetterSets BuildLetterSets(const TLetterSetSettings& settings) {
    TLetterSets sets;
    switch (settings.Allowed) {
    case TAllowedChoice::EveryLetter:
        break;
    case TAllowedChoice::Practised:
        sets.Allowed = settings.PractisedLetters;
        break;
    case TAllowedChoice::HomeRowAndOthers:
        sets.Allowed = WithoutBlanks(settings.AllowedField + kHomeRowLetters);
        break;
    }
    switch (settings.Preferred) {
    case TPreferredChoice::AllAllowed:
        sets.Preferred = sets.Allowed;
        break;
    case TPreferredChoice::Suggested:
        sets.Preferred = WithoutBlanks(settings.SuggestedLetters);
        break;
    case TPreferredChoice::Other:
        sets.Preferred = settings.PreferredField;
        break;
    }
    sets.Number = LetterExerciseLength(settings.Number);
    return sets;
}

int LetterExerciseLength(double number) {
    // Clamped before rounding so huge or non-finite spin values cannot overflow the conversion.
    if (std::isnan(number))
        number = kMinNumber;
    number = std::clamp(number, double(kMinNumber), double(kMaxNumber));
    return int(std::lround(number));
}

void FillLetterExerciseSets(std::string& allowed, std::string& preferred, const std::string& layoutChars) {
    if (allowed.empty())
        for (char c : layoutChars)
            if ((unsigned char)c > kBlank && (unsigned char)c != kEndOfLine) // Tab has a key but is no letter
                allowed += c;
    if (preferred.empty())
        preferred = allowed;
}

// The word and letter generators on fixed seeds: scoring, ranking, line layout, letter groups, and
// that no input makes them loop forever.
#include "exercises/dictionary.h"

#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// Splits a line at single blanks (a double or edge blank yields an empty piece).
std::vector<std::string> Pieces(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ' ')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::vector<TDictItem> Ranked(std::initializer_list<const char*> words) {
    std::vector<TDictItem> out;
    double score = 1;
    for (const char* w : words)
        out.push_back({w, score -= 0.01});
    return out;
}

std::vector<std::string> Numbered(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("w" + std::to_string(i));
    return out;
}

} // namespace

// ---- scoring ---------------------------------------------------------------------------------

TEST(ScoreWord, ShareOfPreferredLettersPlusJitter) {
    struct Case {
        std::string word, allowed, preferred;
        double share; // -1: rejected
    };
    const Case cases[] = {
        {"lata", "asdfjkl;", "", -1}, // t is not allowed
        {"lala", "asdfjkl;", "", 1},  // every letter allowed and, without a preferred set, preferred
        {"sala", "", "a", 0.5},       // the ranking example: both words score one half
        {"lala", "", "a", 0.5},       //
        {"kot", "", "", 1},           // no sets at all: every non-empty word is a candidate
        {"", "", "", -1},             // the empty word
        {"", "abc", "a", -1},         //
        {"Ala", "al", "", -1},        // membership is case-sensitive
        {"ala", "al", "A", 0},        // allowed but nothing preferred: only the jitter is left
        {"\xB3\xB9ka", "\xB3\xB9ka", "\xB9", 0.25}, // "łąka" in cp1250
        {"\xB3\xB9ka", "lak", "", -1},              // "ł" is not "l"
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 77u}) {
            TRandomSource random(seed);
            const double score = ScoreWord(c.word, c.allowed, c.preferred, random);
            if (c.share < 0) {
                EXPECT_EQ(score, -1) << c.word << " / " << c.allowed;
            } else {
                EXPECT_GE(score, c.share) << c.word;
                EXPECT_LE(score, c.share + 99 / 100000.0 + 1e-12) << c.word;
            }
        }
    }
}

TEST(ScoreWord, JitterDecidesBetweenEqualShares) {
    std::set<std::string> firsts;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        TRandomSource random(seed);
        const auto ranked = RankWords({"sala", "lala"}, "", "a", 0, random);
        ASSERT_EQ(ranked.size(), 2u);
        firsts.insert(ranked.front().Word);
    }
    EXPECT_EQ(firsts, (std::set<std::string>{"sala", "lala"}));
}

TEST(RankWords, CandidatesBestFirstWithoutRejectedOrEmptyWords) {
    TRandomSource random(5);
    // "dom" has no preferred letter: still a candidate, at the bottom (unless its jitter is 0).
    const auto ranked = RankWords({"", "as", "dom", "sad", "tak", "kasa", "ss"}, "asdkmo", "s", 0, random);
    std::vector<std::string> words;
    for (const auto& item : ranked)
        words.push_back(item.Word);
    ASSERT_GE(words.size(), 5u);
    EXPECT_EQ(words[0], "ss");
    EXPECT_EQ(words[1], "as");
    EXPECT_EQ(words.back(), "dom");
    EXPECT_EQ(std::count(words.begin(), words.end(), "tak"), 0); // t not allowed
    EXPECT_EQ(std::count(words.begin(), words.end(), ""), 0);
    for (size_t i = 1; i < ranked.size(); ++i)
        EXPECT_GE(ranked[i - 1].Score, ranked[i].Score);
}

TEST(RankWords, SameSeedSameRanking) {
    const std::vector<std::string> dict = Numbered(200);
    TRandomSource a(9), b(9), c(10);
    const auto ra = RankWords(dict, "", "", 0, a);
    const auto rb = RankWords(dict, "", "", 0, b);
    const auto rc = RankWords(dict, "", "", 0, c);
    std::vector<std::string> wa, wb, wc;
    for (size_t i = 0; i < ra.size(); ++i) {
        wa.push_back(ra[i].Word);
        wb.push_back(rb[i].Word);
        wc.push_back(rc[i].Word);
    }
    EXPECT_EQ(wa, wb);
    EXPECT_NE(wa, wc);
}

// ---- word layout -----------------------------------------------------------------------------

TEST(PlaceWords, LinesOfWordsAfterBlanks) {
    struct Case {
        std::vector<TDictItem> ranked;
        int width, count;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // three words placed after blanks plus the line's first word
        {Ranked({"ala", "kasa", "lada", "sala", "dal"}), 20, 3, {"ala kasa lada sala"}},
        // the ranking is used again from the top
        {Ranked({"ab", "cd"}), 40, 4, {"ab cd ab cd ab"}},
        // a word that would reach the width starts a new line; each line adds one uncounted word
        {Ranked({"aaaa", "bbbb", "cccc"}), 10, 3, {"aaaa bbbb", "cccc aaaa", "bbbb cccc"}},
        // a word exactly as long as the width sits alone on its line (no empty line before it)
        {Ranked({"abcdef", "gh"}), 6, 2, {"abcdef", "gh"}},
        // no two words fit beside each other: one word per line, each line counted
        {Ranked({"abc", "def"}), 5, 3, {"abc", "def", "abc"}},
        // nothing requested: nothing appended (no empty line)
        {Ranked({"ab"}), 20, 0, {}},
        {Ranked({"ab"}), 20, -5, {}},
        // no candidates: nothing to place
        {{}, 20, 10, {}},
        {{}, 0, 10, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> lines;
        EXPECT_EQ(PlaceWords(c.ranked, lines, c.width, c.count), int(c.lines.size()));
        EXPECT_EQ(lines, c.lines) << "width " << c.width << " count " << c.count;
    }
}

TEST(PlaceWords, WordListFormTakesCountPlusOne) {
    struct Case {
        int candidates, count, lines;
    };
    const Case cases[] = {{10, 30, 10}, {100, 30, 31}, {100, 0, 100}, {100, -3, 100},
                          {1, 30, 1},   {31, 30, 31},  {32, 30, 31}};
    for (const Case& c : cases) {
        std::vector<TDictItem> ranked;
        for (const std::string& w : Numbered(c.candidates))
            ranked.push_back({w, 1});
        std::vector<std::string> lines;
        EXPECT_EQ(PlaceWords(ranked, lines, 0, c.count), c.lines);
        ASSERT_EQ(int(lines.size()), c.lines);
        for (int i = 0; i < c.lines; ++i)
            EXPECT_EQ(lines[size_t(i)], ranked[size_t(i)].Word); // in ranking order
    }
}

TEST(GenerateWordsFrom, AppendsAndReturnsTheWholeCount) {
    std::vector<std::string> lines = {"already here"};
    TRandomSource random(3);
    EXPECT_EQ(GenerateWordsFrom({"kot", "pies"}, lines, "", "", 0, 5, random), 3);
    EXPECT_EQ(lines.front(), "already here");
}

TEST(GenerateWordsFrom, LinesKeepWithinTheWidthAndHoldCountPlusOnePerLine) {
    const std::vector<std::string> dict = {"a",   "ala",   "kasa",  "lada",   "sala", "dal",
                                           "las", "salsa", "fajka", "klaksa", "ja",   "daj"};
    for (int width : {13, 30, 75}) { // any two words fit on a line
        for (int count : {1, 7, 100, 333}) {
            TRandomSource random(uint32_t(width * 1000 + count));
            std::vector<std::string> lines;
            const int n = GenerateWordsFrom(dict, lines, "asdfjkl;", "", width, count, random);
            ASSERT_EQ(n, int(lines.size()));
            int words = 0;
            for (const std::string& line : lines) {
                EXPECT_LE(int(line.size()), width);
                for (const std::string& w : Pieces(line)) {
                    EXPECT_FALSE(w.empty()) << "'" << line << "'";
                    ++words;
                }
            }
            EXPECT_EQ(words, count + n) << "width " << width << " count " << count;
        }
    }
}

TEST(GenerateWordsFrom, NoQualifyingWordGivesNoLinesAndEnds) {
    struct Case {
        std::vector<std::string> dict;
        std::string allowed;
        int width;
    };
    const Case cases[] = {
        {{"kot", "pies"}, "asdfjkl;", 60}, // no word of allowed letters
        {{}, "", 60},                      // empty dictionary
        {{"", ""}, "", 60},                // only empty lines
        {{"dlugieslowo"}, "", 5},          // every word longer than the line
    };
    for (const Case& c : cases) {
        TRandomSource random(1);
        std::vector<std::string> lines;
        EXPECT_EQ(GenerateWordsFrom(c.dict, lines, c.allowed, "", c.width, 100, random), 0);
        EXPECT_TRUE(lines.empty());
    }
}

// ---- letters ---------------------------------------------------------------------------------

TEST(GenerateLetters, CountPlusOneLettersInGroupsOfOneToThree) {
    struct Case {
        std::string allowed, preferred;
        int width, count;
    };
    const Case cases[] = {
        {"asdfjkl;", "asdf", 60, 100}, {"asdfjkl;", "asdf", 10, 100}, {"", "jk", 20, 0},
        {"abc", "d", 1, 25},           {"abc", "d", 2, 40},           {"\xB9\xEA\xB3", "\xB3", 75, 1000},
    };
    for (const Case& c : cases) {
        for (uint32_t seed : {1u, 2u, 3u, 4u}) {
            TRandomSource random(seed);
            std::vector<std::string> lines;
            EXPECT_EQ(GenerateLetters(lines, c.allowed, c.preferred, c.width, c.count, random), 0);
            ASSERT_FALSE(lines.empty());
            int letters = 0;
            for (const std::string& line : lines) {
                EXPECT_LE(int(line.size()), c.width + 1) << "'" << line << "'";
                for (const std::string& group : Pieces(line)) {
                    // an empty piece means a blank at an edge or two blanks together
                    EXPECT_GE(group.size(), 1u) << "'" << line << "'";
                    EXPECT_LE(group.size(), 3u) << "'" << line << "'";
                    for (char ch : group)
                        EXPECT_TRUE((c.allowed + c.preferred).find(ch) != std::string::npos);
                    letters += int(group.size());
                }
            }
            EXPECT_EQ(letters, c.count + 1) << c.allowed << " width " << c.width;
        }
    }
}

TEST(GenerateLetters, ThreeOfFourLettersFromThePreferredSet) {
    TRandomSource random(11);
    std::vector<std::string> lines;
    GenerateLetters(lines, "x", "p", 1000, 20000, random); // few groups cut at a line end
    std::map<char, int> seen;
    std::map<size_t, int> groups;
    for (const std::string& line : lines)
        for (const std::string& group : Pieces(line)) {
            ++groups[group.size()];
            for (char c : group)
                ++seen[c];
        }
    const double fromPreferred = double(seen['p']) / (seen['p'] + seen['x']);
    EXPECT_NEAR(fromPreferred, 0.75, 0.02);
    // group sizes equally likely (groups cut short at a line end are few)
    for (size_t size : {1u, 2u, 3u})
        EXPECT_NEAR(double(groups[size]) / (groups[1] + groups[2] + groups[3]), 1.0 / 3, 0.04) << size;
}

TEST(GenerateLetters, SetsActAsWeightedPools) {
    TRandomSource random(12);
    std::vector<std::string> lines;
    GenerateLetters(lines, "", "aab", 70, 9000, random); // no allowed set: every letter from "aab"
    int a = 0, b = 0;
    for (const std::string& line : lines)
        for (char c : line) {
            a += c == 'a';
            b += c == 'b';
        }
    EXPECT_EQ(a + b, 9001);
    EXPECT_NEAR(double(a) / (a + b), 2.0 / 3, 0.02);
}

TEST(GenerateLetters, DegenerateSetsAndWidthsEnd) {
    {
        TRandomSource random(1);
        std::vector<std::string> lines;
        EXPECT_EQ(GenerateLetters(lines, "", "", 60, 100, random), 0); // nothing to draw from
        EXPECT_TRUE(lines.empty());
    }
    {
        TRandomSource random(1);
        std::vector<std::string> lines;
        GenerateLetters(lines, "q", "", 60, 50, random); // no preferred set: all from the allowed set
        std::string all;
        for (const std::string& line : lines)
            all += line;
        EXPECT_EQ(std::count(all.begin(), all.end(), 'q'), 51);
    }
    for (int width : {0, -4}) { // no width: one line
        TRandomSource random(1);
        std::vector<std::string> lines;
        GenerateLetters(lines, "ab", "a", width, 100, random);
        EXPECT_EQ(lines.size(), 1u);
    }
}

TEST(GenerateLetters, SameSeedSameText) {
    TRandomSource a(42), b(42), c(43);
    std::vector<std::string> la, lb, lc;
    GenerateLetters(la, "asdfjkl;", "jf", 40, 200, a);
    GenerateLetters(lb, "asdfjkl;", "jf", 40, 200, b);
    GenerateLetters(lc, "asdfjkl;", "jf", 40, 200, c);
    EXPECT_EQ(la, lb);
    EXPECT_NE(la, lc);
}

TEST(RandomSource, UniformWithinRange) {
    TRandomSource random(8);
    std::map<int, int> hits;
    for (int i = 0; i < 30000; ++i)
        ++hits[random.Random(3)];
    EXPECT_EQ(hits.size(), 3u);
    for (const auto& [value, n] : hits) {
        EXPECT_GE(value, 0);
        EXPECT_LT(value, 3);
        EXPECT_NEAR(n / 30000.0, 1.0 / 3, 0.02);
    }
    EXPECT_EQ(random.Random(0), 0);
    EXPECT_EQ(random.Random(-1), 0);
    EXPECT_EQ(random.Random(1), 0);
}

TEST(LineGenerators, BoundGeneratorsGiveTheSameTextAsDirectCalls) {
    TRandomSource a(21), b(21);
    std::vector<std::string> direct, bound;
    GenerateLetters(direct, "asdf", "jk", 33, 120, a);
    EXPECT_EQ(LetterGenerator("asdf", "jk", 120, b)(bound, 33), 0);
    EXPECT_EQ(bound, direct);
}

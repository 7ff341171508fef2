// The dictionary read from "ty.zlb": fixture archives for the failure cases, and the dictionary the
// program ships.
#include "ZlbTestUtil.h"
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "exercises/dictionary.h"
#include "support/FuzzReplay.h"

#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <sstream>

namespace {

class DictionaryArchiveTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
    }
    void TearDown() override { SetProgramFolder(QString()); }
    void WriteTy(const std::vector<zlbwrite::Member>& members) {
        const std::string bytes = zlbwrite::WriteArchive(members, zlbwrite::Options{});
        QFile f(Dir.filePath(QStringLiteral("ty.zlb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    QTemporaryDir Dir;
};

} // namespace

TEST_F(DictionaryArchiveTest, WordsAreLinesTakenUnchanged) {
    WriteTy({zlbtest::M("levels.txt", "x"), zlbtest::M("WORDS.TXT", "ala\r\nkot \n\n\xB3\xB9ka\rsad")});
    EXPECT_EQ(LoadDictionary(), (std::vector<std::string>{"ala", "kot ", "", "\xB3\xB9ka", "sad"}));

    TRandomSource random(1);
    std::vector<std::string> lines;
    // "kot " keeps its blank, so a set without the blank rejects it
    EXPECT_EQ(GenerateWords(lines, "akotsdl", "", 0, 0, random), 2);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()), (std::set<std::string>{"ala", "sad"}));
}

TEST_F(DictionaryArchiveTest, GenerationCutsLinesAsTheDictionaryIsRead) {
    // The generation reads the member without a string per line; it must find the same words as
    // LoadDictionary for every kind of line end, and stop at a NUL as well.
    const std::string layouts[] = {"ala\r\nkot\r\n", "ala\rkot\r", "ala\n\nkot", "ala\r\n\r\nkot\n",
                                   std::string("ala\nkot\0sad\n", 12)};
    for (const std::string& bytes : layouts) {
        WriteTy({zlbtest::M("words.txt", bytes)});
        std::set<std::string> read;
        for (const std::string& w : LoadDictionary())
            if (!w.empty())
                read.insert(w);
        TRandomSource random(1);
        std::vector<std::string> lines;
        GenerateWords(lines, "", "", 0, 0, random);
        const std::set<std::string> generated(lines.begin(), lines.end());
        EXPECT_EQ(generated, read) << bytes;
        EXPECT_EQ(generated, (std::set<std::string>{"ala", "kot"})) << bytes;
    }
}

TEST_F(DictionaryArchiveTest, MissingMemberGivesNoWords) {
    WriteTy({zlbtest::M("levels.txt", "x")});
    EXPECT_TRUE(LoadDictionary().empty());
    TRandomSource random(1);
    std::vector<std::string> lines;
    EXPECT_EQ(GenerateWords(lines, "", "", 60, 100, random), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(DictionaryArchiveTest, MissingOrDamagedArchiveStopsTheGeneration) {
    std::vector<std::string> lines;
    EXPECT_THROW(GenerateWords(lines, "", "", 60, 100), EZLBError);

    WriteTy({zlbtest::M("words.txt", "ala\nkot\n")});
    QFile f(Dir.filePath(QStringLiteral("ty.zlb")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(3);
    f.write("\x55\x66", 2);
    f.close();
    EXPECT_THROW(GenerateWords(lines, "", "", 60, 100), EZLBError);
    EXPECT_TRUE(lines.empty());
}

// ---- the shipped dictionary ------------------------------------------------------------------

class ShippedDictionaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* dir = std::getenv("TYPORIA_PROGRAM_DIR");
        ASSERT_NE(dir, nullptr);
        SetProgramFolder(QString::fromLocal8Bit(dir));
        Words = LoadDictionary();
    }
    void TearDown() override { SetProgramFolder(QString()); }
    std::vector<std::string> Words;
};

TEST_F(ShippedDictionaryTest, TwentyThousandLowerCaseWordsWithEveryPolishLetter) {
    ASSERT_GE(Words.size(), 20000u);
    std::set<std::string> unique;
    std::set<unsigned char> letters;
    std::set<size_t> lengths;
    for (const std::string& w : Words) {
        EXPECT_TRUE(unique.insert(w).second) << "twice: " << w;
        EXPECT_TRUE(w.size() >= 2 && w.size() <= 14) << "length " << w.size() << ": " << w;
        lengths.insert(w.size());
        for (unsigned char c : w) {
            // lower-case letters of the Polish alphabet only (cp1250), so no blank, tab or CR
            const bool ascii = c >= 'a' && c <= 'z';
            const bool polish =
                std::string("\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF").find(char(c)) != std::string::npos;
            EXPECT_TRUE(ascii || polish) << "word '" << w << "' byte " << int(c);
            letters.insert(c);
        }
    }
    for (unsigned char c : std::string("abcdefghijklmnoprstuwyz\xB9\xE6\xEA\xB3\xF1\xF3\x9C\x9F\xBF"))
        EXPECT_TRUE(letters.count(c)) << "no word with byte " << int(c);
    for (size_t n = 2; n <= 14; ++n)
        EXPECT_TRUE(lengths.count(n)) << "no word of length " << n;
}

TEST_F(ShippedDictionaryTest, EveryWordIsInThePolishWordList) {
    const char* const wordList = "/usr/share/dict/polish";
    std::ifstream in(wordList);
    if (!in)
        GTEST_SKIP() << wordList << " is missing: install the Debian package wpolish (scripts/deps.sh)";
    // Strike every listed word off the dictionary; what is left is not a Polish word form.
    std::set<std::string> left;
    for (const std::string& w : Words)
        left.insert(cp1250::Decode(w).toStdString());
    std::string line;
    while (!left.empty() && std::getline(in, line))
        left.erase(line);
    for (const std::string& w : left)
        ADD_FAILURE() << "not in " << wordList << ": " << w;
    // the non-words of earlier lists, and words of a blocklisted stem, stay out
    for (const char* w : {"shaka", "ghal", "sjal", "flaks", "sidla", "tubyn", "kedy", "azaq", "np", "itd"})
        EXPECT_EQ(std::count(Words.begin(), Words.end(), w), 0) << w;
}

TEST_F(ShippedDictionaryTest, HomeRowDrillsHaveEnoughWords) {
    // the first letter sets a student gets: the home row alone, then with a few more letters
    struct Case {
        std::string allowed;
        size_t atLeast;
    };
    const Case cases[] = {{"asdfjkl;", 20}, {"asdfjkl;eo", 100}, {"asdfjkl;eoirtu", 500}};
    for (const Case& c : cases) {
        TRandomSource random(1);
        const auto ranked = RankWords(Words, c.allowed, "", 0, random);
        EXPECT_GE(ranked.size(), c.atLeast) << c.allowed;
    }
    // the gallery game asks for a word list and needs at least 30 words
    TRandomSource random(1);
    std::vector<std::string> list;
    EXPECT_GE(GenerateWordsFrom(Words, list, "asdfjkl;eoirtun", "", 0, 40, random), 30);
}

TEST_F(ShippedDictionaryTest, HomeRowWithEAndIGivesAHundredDifferentWords) {
    // the word exercise of the chooser: home row plus "ei", a hundred words on the lesson's lines
    TRandomSource random(7);
    std::vector<std::string> lines;
    GenerateWordsFrom(Words, lines, "asdfjkl;ei", "ei", 60, 100, random);
    std::set<std::string> distinct;
    for (const std::string& line : lines) {
        std::istringstream words(line);
        for (std::string w; words >> w;)
            distinct.insert(w);
    }
    EXPECT_GE(distinct.size(), 100u);
    for (const std::string& w : distinct)
        EXPECT_EQ(w.find_first_not_of("asdfjkl;ei"), std::string::npos) << w;
}

TEST_F(ShippedDictionaryTest, WordExerciseForTheTypingTable) {
    // as the lesson window runs it: the table's width and the exercise's number
    TRandomSource random(4);
    std::vector<std::string> lines;
    const int n = WordGenerator("", "\xB9\xEA\xF3", 100, random)(lines, 70);
    ASSERT_EQ(n, int(lines.size()));
    int words = 0;
    for (const std::string& line : lines) {
        EXPECT_LE(line.size(), 70u);
        words += int(std::count(line.begin(), line.end(), ' ')) + 1;
    }
    EXPECT_EQ(words, 100 + n);
    // the preferred letters lead: the first line's words are made mostly of them
    ASSERT_FALSE(lines.empty());
    const std::string& first = lines.front();
    const auto preferred = std::count_if(first.begin(), first.end(),
                                         [](char c) { return c == '\xB9' || c == '\xEA' || c == '\xF3'; });
    EXPECT_GT(preferred, 0);
}

TYPORIA_FUZZ_ENTRY(ReplayWords);

// The inputs kept from fuzzing "words.txt" through the word generator (the shipped words, narrow
// lines, no width, no candidates) keep its rules.
TEST(Dictionary, InputsKeptFromFuzzingKeepTheGeneratorsRules) {
    ReplayFuzzCorpus(QString::fromUtf8(TYPORIA_FUZZ_CORPUS_WORDS), ReplayWords);
}

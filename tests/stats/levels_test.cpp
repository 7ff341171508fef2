// The level tables: parsing "levels.txt", looking levels up, and loading them from "ty.zlb".
#include "ZlbWriter.h"
#include "common/ProgramFolder.h"
#include "resources/ZLIBArchive.h"
#include "stats/levels.h"
#include "support/FuzzReplay.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A program folder of its own with a "ty.zlb" holding the given members.
class LevelsFixture : public ::testing::Test {
protected:
    // The program folder is a setting shared by the whole process, so it must point at this test's
    // own folder before LoadLevels runs.
    void SetUp() override {
        ASSERT_TRUE(Dir.isValid());
        SetProgramFolder(Dir.path());
    }
    // Runs even after a failed assertion, so later tests see neither this folder, which is about
    // to be deleted, nor a changed default locale.
    void TearDown() override {
        SetProgramFolder(QString());
        QLocale::setDefault(QLocale::c());
    }
    // The file is closed when f goes out of scope, so the archive is complete before a test loads
    // it. A failed ASSERT here leaves only this helper, not the calling test.
    void WriteTy(const std::vector<zlbwrite::Member>& members) {
        const std::string bytes = zlbwrite::WriteArchive(members);
        QFile f(Dir.filePath(QStringLiteral("ty.zlb")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), qint64(bytes.size()));
    }
    QTemporaryDir Dir;
};

} // namespace

TEST(LevelsTest, ParsesFieldsAndStopsAtFirstMissingNumber) {
    // The first literal is split after \xb3 because the letters "aba" are hex digits and would be
    // read as part of the escape.
    const std::vector<std::string> lines = {
        "ACC1=-1,50,s\xb3"
        "aba,note one",                 // names compare without letter case
        "acc1=0,1,later line,ignored",  // the first line of a name wins
        "acc2=50,90.5,dobra",           // no note
        "acc3= 90.5 , 99 ,,",           // blanks around numbers; empty caption
        "acc4=99,-1,wzorowa,note,more", // a fifth field is dropped
        "acc6=0,100,never read,",
        "cpm1=120,-1,szybko",
        "cpm2=", // an empty value ends the table too
        "cpm3=0,120,never read",
    };
    // Entry i comes from the line numbered i + 1. There is no acc5, so reading stops after four
    // entries and acc6 is never reached.
    const TLevelTable acc = ParseLevels(lines, "acc");
    EXPECT_EQ(acc[0].Number, 1);
    EXPECT_EQ(acc[0].MinValue, -1);
    EXPECT_EQ(acc[0].MaxValue, 50);
    EXPECT_EQ(acc[0].Caption, "s\xb3"
                              "aba");
    EXPECT_EQ(acc[0].Note, "note one");
    EXPECT_EQ(acc[1].MaxValue, 90.5);
    EXPECT_EQ(acc[1].Caption, "dobra");
    EXPECT_EQ(acc[1].Note, "");
    EXPECT_EQ(acc[2].MinValue, 90.5);
    EXPECT_EQ(acc[2].MaxValue, 99);
    EXPECT_EQ(acc[2].Caption, "");
    EXPECT_EQ(acc[3].Note, "note");
    for (int i = 4; i < kLevelCount; ++i) {
        EXPECT_EQ(acc[i].Number, 0) << i;
        EXPECT_EQ(acc[i].Caption, "") << i;
    }
    const TLevelTable cpm = ParseLevels(lines, "cpm");
    EXPECT_EQ(cpm[0].Number, 1);
    EXPECT_EQ(cpm[1].Number, 0);
    EXPECT_EQ(cpm[2].Number, 0);
}

TEST(LevelsTest, BoundsAreNumbersWithADotWhateverTheLocale) {
    // Polish writes decimals with a comma, which here separates fields. Parsing by the default
    // locale would misread 99.5.
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(ParseLevels({"cpm1=99.5,100.25,x"}, "cpm")[0].MaxValue, 100.25);
    // In turn: no number, no upper bound, an empty upper bound, characters after the number, and a
    // wrong decimal sign. Each must throw, not count as the end of the table.
    for (const char* bad : {"cpm1=abc,10,x", "cpm1=10", "cpm1=10,,x", "cpm1=1,2x,x", "cpm1=99;5,100,x"})
        EXPECT_THROW(ParseLevels({bad}, "cpm"), EConvertError) << bad;
    // This test does not use the fixture, so it has to restore the locale itself.
    QLocale::setDefault(QLocale::c());
}

TEST(LevelsTest, LookupBoundsAreInclusiveBelowExclusiveAboveAndMinusOneIsOpen) {
    const TLevelTable t = ParseLevels({"cpm1=-1,60,a", "cpm2=60,120,b", "cpm3=120,-1,c"}, "cpm");
    struct Case {
        double X;
        int Level;
    };
    // With levels meeting at 60, the value 59.999 is in level 1 and 60 already in level 2, so no
    // value belongs to two levels.
    const Case cases[] = {{-1000, 1}, {0, 1}, {59.999, 1}, {60, 2}, {119.99, 2}, {120, 3}, {1e9, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelOf(t, c.X), c.Level) << c.X;

    const TLevelTable gaps = ParseLevels({"acc1=-1,50,low", "acc2=90,95,mid"}, "acc");
    EXPECT_EQ(LevelOf(gaps, 49.9), 1);
    EXPECT_EQ(LevelOf(gaps, 50), -1); // equal to the upper bound: not in that level
    EXPECT_EQ(LevelOf(gaps, 95), -1);
    // Unloaded levels (bounds 0, 0) never match, not even 0.
    EXPECT_EQ(LevelOf(ParseLevels({"acc1=90,95,mid"}, "acc"), 0), -1);
    EXPECT_EQ(LevelOf(TLevelTable{}, 0), -1);
    EXPECT_EQ(LevelCaption(gaps, 2), "mid");
    // Levels are numbered from 1. Since -1 is what LevelOf gives for no match, its result can be
    // passed on unchecked and yields an empty caption.
    for (const int n : {-1, 0, 11})
        EXPECT_EQ(LevelCaption(gaps, n), "") << n;
}

TEST_F(LevelsFixture, LoadsBothTablesFromTheArchive) {
    WriteTy({{"levels.txt", "", "acc1=-1,90,slabo\r\nacc2=90,-1,dobrze\r\ncpm1=100,-1,szybko\r\n"},
             {"words.txt", "", "ala\r\n"}});
    const TLevelTables levels = LoadLevels();
    EXPECT_EQ(AccuracyLevelOf(levels, 89), 1);
    EXPECT_EQ(AccuracyLevelOf(levels, 100), 2);
    EXPECT_EQ(SpeedLevelOf(levels, 99), -1);
    EXPECT_EQ(SpeedLevelOf(levels, 100), 1);
    EXPECT_EQ(LevelCaption(levels.Speed, SpeedLevelOf(levels, 150)), "szybko");
}

TEST_F(LevelsFixture, ArchiveWithoutLevelsGivesEmptyTables) {
    TLevelTables levels;
    // Bounds of -1 and -1 match every speed, so if this entry survived the load, the lookup below
    // would give 1 instead of -1.
    levels.Speed = ParseLevels({"cpm1=-1,-1,stale"}, "cpm"); // what an earlier load left
    WriteTy({{"words.txt", "", "ala\r\n"}});
    levels = LoadLevels();
    EXPECT_EQ(SpeedLevelOf(levels, 100), -1);
    EXPECT_EQ(AccuracyLevelOf(levels, 100), -1);
}

TEST_F(LevelsFixture, MissingArchiveOrBadNumberEndsTheLoad) {
    TLevelTables levels;
    EXPECT_THROW(levels = LoadLevels(), EZLBError);
    // The accuracy line is valid and only the speed line is bad. The whole load must still fail,
    // leaving the caller's tables untouched: 50 would be in level 1 if half a result got through.
    WriteTy({{"levels.txt", "", "acc1=-1,90,ok\ncpm1=fast,-1,bad\n"}});
    EXPECT_THROW(levels = LoadLevels(), EConvertError);
    EXPECT_EQ(AccuracyLevelOf(levels, 50), -1);
}

// A levels.txt padded past the text bound is refused before it is split, and the refusal is
// passed on (the frame tells it), not taken for a missing member.
TEST_F(LevelsFixture, APaddedLevelsFileIsRefusedAndSaid) {
    // The valid first line brings its own line end, so the text has one more than
    // zlb::MaxTextLines.
    WriteTy({{"levels.txt", "", "acc1=-1,90,ok\n" + std::string(size_t(zlb::MaxTextLines), '\n')}});
    TLevelTables levels;
    try {
        levels = LoadLevels();
        ADD_FAILURE() << "accepted";
    } catch (const EZLBError& e) {
        EXPECT_TRUE(e.TooLarge()) << e.what();
        EXPECT_EQ(e.Member(), "levels.txt");
    }
    EXPECT_EQ(AccuracyLevelOf(levels, 50), -1);
}

// The tables the program ships cover every speed and every accuracy, level after level.
TEST(ShippedLevelsTest, CoverEveryFigureWithoutGaps) {
    const QString programDir = qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
    ASSERT_FALSE(programDir.isEmpty());
    SetProgramFolder(programDir);
    const TLevelTables levels = LoadLevels();
    // Reset before the first ASSERT on the tables, which could leave the test early and keep the
    // folder set for others.
    SetProgramFolder(QString());
    for (const TLevelTable* table : {&levels.Accuracy, &levels.Speed}) {
        ASSERT_GT((*table)[1].Number, 0);
        EXPECT_EQ((*table)[0].MinValue, -1);
        int last = 0;
        while (last + 1 < kLevelCount && (*table)[last + 1].Number > 0) {
            // The upper bound is exclusive and the lower inclusive, so neighbours must share the
            // same number: a higher start would leave a gap, a lower one an overlap.
            EXPECT_EQ((*table)[last].MaxValue, (*table)[last + 1].MinValue) << last;
            ++last;
        }
        // After the loop, last is the index of the highest loaded level, which must be open above,
        // as the first is open below.
        EXPECT_EQ((*table)[last].MaxValue, -1);
        for (int i = 0; i <= last; ++i)
            EXPECT_FALSE((*table)[i].Caption.empty()) << i;
    }
    for (const double a : {0.0, 50.0, 97.9, 98.0, 99.5, 100.0})
        EXPECT_GT(AccuracyLevelOf(levels, a), 0) << a;
    for (const double s : {0.0, 59.9, 60.0, 333.0, 1000.0})
        EXPECT_GT(SpeedLevelOf(levels, s), 0) << s;
    EXPECT_EQ(AccuracyLevelOf(levels, 100), 7);
}

TYPORIA_FUZZ_ENTRY(LevelsFuzzInput);

TEST(Levels, InputsKeptFromFuzzingKeepTheParsersRules) {
    // Each macro wrapped in QStringLiteral must expand to a string literal, so the build has to
    // define the corpus path with its quotes.
    ReplayFuzzCorpus(QStringLiteral(TYPORIA_FUZZ_CORPUS_LEVELS), LevelsFuzzInput);
}

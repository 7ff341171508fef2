// The comment library: which lines come out for which figures, and the passed flag.
#include "common/CommentBuildRec.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Keeps the list and the flag together as Build left them, so a test can check both after one
// call.
struct TResult {
    std::vector<std::string> Lines;
    bool Passed = false;
};

// Runs Build on a list that already holds `before`. CommLinesOf wraps r.Lines itself, so what
// Build adds or clears shows up directly in the returned result, and the wrapper is needed only
// until Build returns.
TResult Comment(const TCommBiuldRec& rec, std::vector<std::string> before = {}) {
    TResult r;
    r.Lines = std::move(before);
    const TCommLines lines = CommLinesOf(r.Lines);
    r.Passed = false;
    Build(&lines, &rec, &r.Passed);
    return r;
}

// The rhythm figures default to 0, so tests about accuracy or speed leave them out and only the
// line under test varies.
TCommBiuldRec Rec(double cpm, double accuracy, int count, double relErr = 0, double avidx = 0) {
    TCommBiuldRec rec;
    rec.cpm = cpm;
    rec.accuracy = accuracy;
    rec.count = count;
    rec.RelErr = relErr;
    rec.avidx = avidx;
    return rec;
}

// With a start position of 0, rfind can match only at index 0, so this is a prefix test that does
// not search the rest of the string.
bool StartsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

const char* const kTooShortStart = "Sorry, but the text you typed was too short";

} // namespace

TEST(QuilletTest, ShortTextGivesOneLineAndPasses) {
    // Figures that would fail on a long text still pass when the text is too short to judge.
    for (const int count : {-5, 0, 14}) {
        // Accuracy 10 is far below the 98 that PassedFlagFollowsAccuracy needs, so a true flag
        // here can come only from the count.
        const TResult r = Comment(Rec(500, 10, count, 3, 3));
        // This has to stop the test on failure, because the next check indexes Lines[0].
        ASSERT_EQ(r.Lines.size(), 1u) << count;
        EXPECT_EQ(r.Lines[0],
                  "Sorry, but the text you typed was too short to make the evaluation of your progress "
                  "possible. Choose one of the regular course lessons or a longer text (at least 200 "
                  "characters long). See you later!");
        EXPECT_TRUE(r.Passed);
    }
    // The same figures with one more in the count: 14 is still too short and 15 is the first count
    // that gets the full three lines.
    const TResult r = Comment(Rec(500, 10, 15, 3, 3));
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_FALSE(StartsWith(r.Lines[0], kTooShortStart));
}

TEST(QuilletTest, PerfectAccuracyWithLowSpeed) {
    const TResult r = Comment(Rec(61, 100, 20, 0.05, 0.05));
    // The three lines have a fixed order that the other tests index by: accuracy at 0, speed at 1,
    // rhythm at 2.
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(r.Lines[0], "Congratulations! You didn't make a single mistake! That's perfect!");
    EXPECT_EQ(r.Lines[1], "Low speed. Try to type a little faster if you can");
    EXPECT_EQ(r.Lines[2], "You type very rhythmically. That's great! If you keep your rhythm, you will be "
                          "able to type really fast.");
    EXPECT_TRUE(r.Passed);
}

// A bound belongs to the class below it: 98.01 is still "Very good" while 98 is already "Quite
// good", and 70.001 differs from 70 in the same way. Only the full 100 gives congratulations,
// since 99.99 already drops a class, and a negative accuracy falls into the lowest class.
TEST(QuilletTest, AccuracyClassBounds) {
    struct Case {
        double Accuracy;
        const char* Start;
    };
    const Case cases[] = {
        {100, "Congratulations!"},      {99.99, "Great accuracy."},
        {99.5, "Very good accuracy."}, // 99.5 itself is not above 99.5
        {98.01, "Very good accuracy."}, {98, "Quite good accuracy,"},
        {96, "Quite a few mistakes."},  {93, "Too many mistakes."},
        {90, "A lot of mistakes."},     {80, "Not this way!"},
        {70.001, "Not this way!"},      {70, "Are you joking?"},
        {0, "Are you joking?"},         {-1, "Are you joking?"},
    };
    for (const Case& c : cases) {
        const TResult r = Comment(Rec(100, c.Accuracy, 100));
        ASSERT_EQ(r.Lines.size(), 3u);
        EXPECT_TRUE(StartsWith(r.Lines[0], c.Start)) << c.Accuracy << ": " << r.Lines[0];
    }
}

// Each speed is tried with accuracy 96 and 96.01, the two sides of the switch between the tables.
// Speed bounds also belong to the slower class: 60 reads like 0 while 60.5 moves on, and 400
// differs from 400.01. Prefixes are compared byte by byte, so the double space in the row for 400
// counts.
TEST(QuilletTest, SpeedLineDependsOnSpeedAndAccuracy) {
    struct Case {
        double Cpm;
        const char* Inaccurate; // accuracy 96 (class 4): first table
        const char* Accurate;   // accuracy 96.01 (class 5): second table
    };
    const Case cases[] = {
        {0, "Your typing is extremely slow.", "Your typing is very slow."},
        {60, "Your typing is extremely slow.", "Your typing is very slow."},
        {60.5, "Very low speed.", "Low speed. Try to type"},
        {101, "Low speed, but don't worry", "Low speed. You could try"},
        {151, "Medium speed, but", "Medium speed. This is alright"},
        {201, "Good speed, but", "Good speed. Keep it this way"},
        {261, "Very good speed, but", "Very good speed. Keep it"},
        {340, "Very good speed, but", "Very good speed. Keep it"},
        {400, "Excellent speed, but considering the number of mistakes this is  not", "Great speed."},
        {400.01, "This software is not supposed", "Excellent speed! If you can"},
    };
    for (const Case& c : cases) {
        const TResult low = Comment(Rec(c.Cpm, 96, 100));
        const TResult high = Comment(Rec(c.Cpm, 96.01, 100));
        ASSERT_EQ(low.Lines.size(), 3u);
        ASSERT_EQ(high.Lines.size(), 3u);
        EXPECT_TRUE(StartsWith(low.Lines[1], c.Inaccurate)) << c.Cpm << ": " << low.Lines[1];
        EXPECT_TRUE(StartsWith(high.Lines[1], c.Accurate)) << c.Cpm << ": " << high.Lines[1];
    }
}

// The average is (RelErr + Avidx) / 2 and t is RelErr + Avidx / 2. The first row gets the best
// text with an average of 0.175, while 0.205 no longer does, and from there the rows worsen as t
// grows. For 0.18 and 0.23, t = 0.18 + 0.115 = 0.295.
TEST(QuilletTest, RhythmClasses) {
    struct Case {
        double RelErr, Avidx;
        const char* Start;
    };
    const Case cases[] = {
        {0.1, 0.25, "You type very rhythmically."},      // average 0.175
        {0.25, 0.2, "Your typing rhythm is quite good"}, // average 0.225, t = 0.35
        {0.18, 0.23, "Good typing rhythm!"},             // average 0.205, t = 0.295
        {0.05, 0.45, "Good typing rhythm!"},             // average 0.25, t = 0.275
        {0.45, 0.0, "Your typing rhythm is quite good"}, // t = 0.45
        {0.6, 0.1, "You don't type very rhythmically."}, // t = 0.65
        {0.75, 0.0, "Your typing rhythm is poor."},      // t = 0.75
        {0.8, 0.0, "Your typing rhythm is very poor."},  // t = 0.8
        {5, 5, "Your typing rhythm is very poor."},
    };
    for (const Case& c : cases) {
        const TResult r = Comment(Rec(100, 100, 100, c.RelErr, c.Avidx));
        ASSERT_EQ(r.Lines.size(), 3u);
        EXPECT_TRUE(StartsWith(r.Lines[2], c.Start)) << c.RelErr << "/" << c.Avidx << ": " << r.Lines[2];
    }
}

// The bound itself passes: 98 is enough although its accuracy line says only "Quite good
// accuracy,", and 97.9 is not.
TEST(QuilletTest, PassedFlagFollowsAccuracy) {
    EXPECT_FALSE(Comment(Rec(100, 97.9, 100)).Passed);
    EXPECT_TRUE(Comment(Rec(100, 98, 100)).Passed);
    EXPECT_TRUE(Comment(Rec(100, 100, 100)).Passed);
}

// Old lines must go on both paths, the full comment with three lines and the short-text one with a
// single line.
TEST(QuilletTest, ListIsClearedFirst) {
    const TResult r = Comment(Rec(100, 100, 100), {"old line", "another"});
    ASSERT_EQ(r.Lines.size(), 3u);
    EXPECT_EQ(r.Lines[0], "Congratulations! You didn't make a single mistake! That's perfect!");
    const TResult shortText = Comment(Rec(100, 100, 3), {"old line"});
    ASSERT_EQ(shortText.Lines.size(), 1u);
    EXPECT_TRUE(StartsWith(shortText.Lines[0], kTooShortStart));
}

TEST(QuilletTest, NullArgumentsAreIgnored) {
    bool passed = false;
    const TCommBiuldRec rec = Rec(100, 50, 100);
    Build(nullptr, &rec, &passed);
    // The flag started as false and accuracy 50 would not pass a judged text, so the call without
    // a list must have set it to true itself.
    EXPECT_TRUE(passed);
    std::vector<std::string> list{"kept until cleared"};
    const TCommLines lines = CommLinesOf(list);
    // Without a record the list is still emptied and gets no new lines, and a null flag pointer is
    // accepted.
    Build(&lines, nullptr, nullptr);
    EXPECT_TRUE(list.empty());
}

// The program finds the function by its plain name in the library file in its folder.
TEST(QuilletTest, LibraryExportsBuildByName) {
    // RTLD_NOW resolves the library's symbols at once, so an unresolved one fails here and not at
    // the later call. RTLD_LOCAL keeps its names out of the lookup for other libraries.
    void* handle = dlopen(QUILLET_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    using TBuild = void (*)(const TCommLines*, const TCommBiuldRec*, bool*);
    // dlsym gives an untyped address, so nothing checks TBuild against the real function: a change
    // of Build's parameters must be repeated in this type.
    const auto build = reinterpret_cast<TBuild>(dlsym(handle, "Build"));
    ASSERT_NE(build, nullptr);
    // This is the mangled name of AccuracyClass(double) in an unnamed namespace. A null result
    // shows that the helper is not among the exported symbols.
    EXPECT_EQ(dlsym(handle, "_ZN12_GLOBAL__N_113AccuracyClassEd"), nullptr);
    std::vector<std::string> list;
    const TCommLines lines = CommLinesOf(list);
    const TCommBiuldRec rec = Rec(300, 99, 200, 0.1, 0.1);
    bool passed = false;
    build(&lines, &rec, &passed);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_TRUE(passed);
    // `build` points into the library, so it must not be called after this.
    dlclose(handle);
}

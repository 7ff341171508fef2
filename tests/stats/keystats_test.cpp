// The arithmetic of one exercise's per-key figures and of blending them into the profile.
#include "stats/tempstat.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

std::vector<TStatItem> Items(std::initializer_list<TStatItem> items) {
    return std::vector<TStatItem>(items);
}

bool AllZero(const TKeyStat& s) {
    return s.SumCpm == 0 && s.SumCpmSquares == 0 && s.SumRelChange == 0 && s.Count == 0 && s.Errors == 0 &&
           s.Accuracy == 0 && s.Cpm == 0 && s.Stdev == 0 && s.Averr == 0 && s.Avidx == 0 && s.Variance == 0 &&
           s.Duration == 0 && s.Judged == 0;
}

} // namespace

TEST(KeyStatsTest, TheFirstKeystrokeHasNoSpeedButKeepsItsError) {
    EXPECT_TRUE(AllZero(ComputeKeyStats({})[0]));
    // Its interval runs from the text's loading: no speed, no duration, no rhythm; but a wrong
    // first key is a mistake the student saw counted while typing.
    const TKeyStats one = ComputeKeyStats(Items({{'a', 'x', 300}}));
    for (int k : {0, int('a')}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(one[size_t(k)].Count, 0);
        EXPECT_EQ(one[size_t(k)].Cpm, 0);
        EXPECT_EQ(one[size_t(k)].Duration, 0);
        EXPECT_EQ(one[size_t(k)].Errors, 1);
        EXPECT_EQ(one[size_t(k)].Judged, 1);
        EXPECT_EQ(one[size_t(k)].Accuracy, 0);
    }
    EXPECT_TRUE(AllZero(one['x']));
}

TEST(KeyStatsTest, MixedKeysAndSpeeds) {
    // The first item (wrong) is timed from the text's loading: only its error counts; then 600,
    // 300 (wrong) and 150 characters per minute.
    const TKeyStats s =
        ComputeKeyStats(Items({{'z', 'x', 5000}, {'a', 0, 100}, {'b', 'n', 200}, {'a', 0, 400}}));
    EXPECT_EQ(s['z'].Count, 0);
    EXPECT_EQ(s['z'].Cpm, 0);
    EXPECT_EQ(s['z'].Errors, 1);

    const TKeyStat& all = s[0];
    EXPECT_DOUBLE_EQ(all.Count, 3);
    EXPECT_DOUBLE_EQ(all.Judged, 4);
    EXPECT_DOUBLE_EQ(all.Errors, 2);
    EXPECT_DOUBLE_EQ(all.Duration, 0.7);
    EXPECT_DOUBLE_EQ(all.Cpm, 3 * 60 / 0.7);
    EXPECT_DOUBLE_EQ(all.SumCpm, 1050);
    EXPECT_DOUBLE_EQ(all.Variance, 52500);
    EXPECT_DOUBLE_EQ(all.Stdev, std::sqrt(52500.0));
    EXPECT_DOUBLE_EQ(all.Accuracy, 50);      // 2 of 4 judged keystrokes right
    EXPECT_DOUBLE_EQ(all.SumRelChange, 1.0); // the first counted keystroke adds nothing...
    EXPECT_DOUBLE_EQ(all.Avidx, 1.0 / 3);    // ...but counts in the divisor
    EXPECT_DOUBLE_EQ(all.Averr, 500.0 / 3);  // mean 350: deviations 250, 50, 200

    const TKeyStat& a = s['a'];
    EXPECT_DOUBLE_EQ(a.Count, 2);
    EXPECT_DOUBLE_EQ(a.Errors, 0);
    EXPECT_DOUBLE_EQ(a.Cpm, 240);
    EXPECT_DOUBLE_EQ(a.Variance, 101250);
    EXPECT_DOUBLE_EQ(a.Accuracy, 100);
    // The speed change of 'a' is measured against the keystroke before it, which was a 'b'.
    EXPECT_DOUBLE_EQ(a.SumRelChange, 0.5);
    EXPECT_DOUBLE_EQ(a.Avidx, 0.25);
    EXPECT_DOUBLE_EQ(a.Averr, 225);

    // A key typed once (wrongly here) has a speed and an accuracy, but no spread or rhythm figure.
    const TKeyStat& b = s['b'];
    EXPECT_DOUBLE_EQ(b.Count, 1);
    EXPECT_DOUBLE_EQ(b.Errors, 1);
    EXPECT_DOUBLE_EQ(b.Cpm, 300);
    EXPECT_EQ(b.Accuracy, 0);
    EXPECT_EQ(b.Variance, 0);
    EXPECT_EQ(b.Stdev, 0);
    EXPECT_EQ(b.Avidx, 0);
}

TEST(KeyStatsTest, KeyTypedOnceIsRightOrWrongWithNoSpread) {
    struct TCase {
        const char* Name;
        uint8_t WrongChar;
        double Accuracy;
    };
    const TCase cases[] = {{"right", 0, 100}, {"wrong", 'w', 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // 'q' once among steady 'a's: the per-key entry of 'q' holds that one keystroke.
        const TKeyStats s =
            ComputeKeyStats(Items({{'a', 0, 300}, {'a', 0, 200}, {'q', c.WrongChar, 250}, {'a', 0, 200}}));
        const TKeyStat& q = s['q'];
        EXPECT_DOUBLE_EQ(q.Count, 1);
        EXPECT_DOUBLE_EQ(q.Accuracy, c.Accuracy);
        EXPECT_DOUBLE_EQ(q.Cpm, 240);
        EXPECT_EQ(q.Variance, 0);
        EXPECT_EQ(q.Stdev, 0);
        EXPECT_EQ(q.Avidx, 0);
        // The whole exercise: four keystrokes judged (the first too), the one wrong or none.
        EXPECT_DOUBLE_EQ(s[0].Accuracy, c.Accuracy == 100 ? 100 : 75);
    }
}

TEST(KeyStatsTest, ZeroAndNegativeIntervalsAreLeftOut) {
    // Wrong keystrokes with no interval do not even count as errors.
    const TKeyStats s = ComputeKeyStats(
        Items({{'a', 0, 50}, {'a', 0, 0}, {'a', 'x', 0}, {'a', 0, 200}, {'b', 'y', -3}, {'a', 0, 200}}));
    EXPECT_DOUBLE_EQ(s[0].Count, 2);
    EXPECT_DOUBLE_EQ(s[0].Errors, 0);
    EXPECT_DOUBLE_EQ(s[0].Duration, 0.4);
    EXPECT_TRUE(AllZero(s['b']));
}

TEST(KeyStatsTest, SteadyRhythmHasNoSpread) {
    struct Case {
        int Interval;
        int Keystrokes;
        double Cpm;
    };
    // 101 ms and 333 ms make sums whose variance formula rounds to a tiny negative number.
    const Case cases[] = {
        {200, 30, 300}, {101, 4, 60000.0 / 101}, {333, 12, 60000.0 / 333}, {7, 6, 60000.0 / 7}};
    for (const Case& c : cases) {
        std::vector<TStatItem> items(size_t(c.Keystrokes), TStatItem{'e', 0, c.Interval});
        const TKeyStats stats = ComputeKeyStats(items);
        const TKeyStat& s = stats[0];
        EXPECT_DOUBLE_EQ(s.Count, c.Keystrokes - 1) << c.Interval;
        EXPECT_NEAR(s.Cpm, c.Cpm, 1e-9) << c.Interval;
        EXPECT_EQ(s.Stdev, 0) << c.Interval;
        EXPECT_GE(s.Variance, 0) << c.Interval;
        EXPECT_LT(s.Variance, 1e-6) << c.Interval;
        EXPECT_NEAR(s.Averr, 0, 1e-9) << c.Interval;
        EXPECT_EQ(s.Avidx, 0) << c.Interval;
        EXPECT_EQ(s.Accuracy, 100) << c.Interval;
    }
}

TEST(KeyStatsTest, AddKeyRecordsWrongCharacterOnlyWhenDifferent) {
    TStatList list(1, 1, "p", "f.txt", "d");
    list.AddKey('a', 'a', 120);
    list.AddKey('b', 'v', 0);
    ASSERT_EQ(list.Items.size(), 2u);
    EXPECT_EQ(list.Items[0].Key, 'a');
    EXPECT_EQ(list.Items[0].WrongChar, 0);
    EXPECT_EQ(list.Items[0].Interval, 120);
    EXPECT_EQ(list.Items[1].WrongChar, 'v');
    EXPECT_EQ(list.Items[1].Interval, 0);
}

TEST(MergeNetStatsTest, BlendsNewestExerciseIntoFiftyKeystrokeWindow) {
    struct Case {
        double CountNow;
        int CntBefore;
        int Cnt;
        double Wn; // weight of this exercise
    };
    const Case cases[] = {
        {80, 30, 110, 1},                    // cn capped to 50, co to 0
        {20, 100, 120, 0.4},                 // cn 20, co 30
        {30, 30, 60, 0.6},                   // co 20
        {10, 0, 10, 1},                      // first exercise: the profile is this exercise, count uncapped
        {200, 0, 200, 1},    {0, 7, 7, 0},   // a key not typed keeps its figures and count
        {0, 400, 400, 0},    {10, -5, 5, 1}, // a damaged negative count is ignored as history
    };
    for (const Case& c : cases) {
        TKeyStats now{};
        now['k'].Count = c.CountNow;
        now['k'].Cpm = 200;
        now['k'].Accuracy = 90;
        TNetKeyStats before{};
        before['k'] = {c.CntBefore, 100, 50};
        const TNetKeyStat r = MergeNetStats(now, before)['k'];
        EXPECT_EQ(r.Cnt, c.Cnt) << c.CountNow << "/" << c.CntBefore;
        EXPECT_DOUBLE_EQ(r.Cpm, 200 * c.Wn + 100 * (1 - c.Wn)) << c.CountNow << "/" << c.CntBefore;
        EXPECT_DOUBLE_EQ(r.Acc, 90 * c.Wn + 50 * (1 - c.Wn)) << c.CountNow << "/" << c.CntBefore;
    }
}

TEST(MergeNetStatsTest, UntypedKeysStayEmptyAndEntryZeroIsNotAKey) {
    TKeyStats now{};
    now[0].Count = 12;
    now[0].Cpm = 150;
    now[255].Count = 2;
    now[255].Cpm = 90;
    TNetKeyStats before{};
    before[0] = {5, 1, 1};
    before[1] = {0, 70, 70}; // no keystrokes: nothing to carry
    const TNetKeyStats r = MergeNetStats(now, before);
    EXPECT_EQ(r[0].Cnt, 0);
    EXPECT_EQ(r[1].Cnt, 0);
    EXPECT_EQ(r[1].Cpm, 0);
    EXPECT_EQ(r[255].Cnt, 2);
    EXPECT_DOUBLE_EQ(r[255].Cpm, 90);
    for (int k = 2; k < 255; ++k)
        EXPECT_EQ(r[k].Cnt, 0) << k;
}

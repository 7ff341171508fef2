// Keystroke statistics: the figures of one exercise and the blended per-key profile.
#include "stats/tempstat.h"

#include <cmath>
#include <utility>

namespace {

// Entry 0 and the entry of the keystroke's own key (a key code 0 would otherwise count twice).
template <typename F> void ForEntries(TKeyStats& stats, uint8_t key, F&& apply) {
    apply(stats[0]);
    if (key != 0)
        apply(stats[key]);
}

} // namespace

TKeyStats ComputeKeyStats(const std::vector<TStatItem>& items) {
    TKeyStats stats{};
    // The previous counted keystroke's speed, whatever its key.
    double previous = 0;
    if (!items.empty())
        ForEntries(stats, items.front().Key, [&](TKeyStat& s) {
            s.Judged += 1;
            if (items.front().WrongChar != 0)
                s.Errors += 1;
        });
    for (size_t i = 1; i < items.size(); ++i) {
        const TStatItem& item = items[i];
        if (item.Interval < 1)
            continue;
        const double cpm = 60000.0 / item.Interval;
        ForEntries(stats, item.Key, [&](TKeyStat& s) {
            s.Duration += item.Interval / 1000.0;
            s.SumCpm += cpm;
            s.SumCpmSquares += cpm * cpm;
            if (previous != 0)
                s.SumRelChange += std::fabs(1 - cpm / previous);
            s.Count += 1;
            s.Judged += 1;
            if (item.WrongChar != 0)
                s.Errors += 1;
        });
        previous = cpm;
    }
    // The mean absolute deviation needs each entry's final mean, hence a second walk.
    for (size_t i = 1; i < items.size(); ++i) {
        const TStatItem& item = items[i];
        if (item.Interval < 1)
            continue;
        const double cpm = 60000.0 / item.Interval;
        ForEntries(stats, item.Key,
                   [&](TKeyStat& s) { s.Averr += std::fabs(s.SumCpm / s.Count - cpm) / s.Count; });
    }
    for (TKeyStat& s : stats) {
        // A key typed once is 100 % or 0 %: leaving it at 0 would make every key typed once
        // look like the student's weakest.
        if (s.Judged > 0)
            s.Accuracy = (s.Judged - s.Errors) * 100 / s.Judged;
        if (s.Count <= 0)
            continue;
        s.Cpm = s.Count * 60 / s.Duration;
        if (s.Count > 1) {
            s.Variance = (s.Count * s.SumCpmSquares - s.SumCpm * s.SumCpm) / (s.Count * (s.Count - 1));
            // Equal speeds can leave a tiny negative remainder of rounding; its root would be NaN.
            if (s.Variance < 0)
                s.Variance = 0;
            if (s.Variance != 0)
                s.Stdev = std::sqrt(s.Variance);
            s.Avidx = s.SumRelChange / s.Count;
        }
    }
    return stats;
}

TNetKeyStats MergeNetStats(const TKeyStats& now, const TNetKeyStats& previous) {
    TNetKeyStats result{};
    for (int k = 1; k < 256; ++k) {
        double cn = now[k].Count;
        double co = previous[k].Cnt;
        const double total = cn + co;
        if (total <= 0)
            continue;
        if (cn > kProfileWindow)
            cn = kProfileWindow;
        if (cn + co > kProfileWindow)
            co = kProfileWindow - cn;
        if (co < 0)
            co = 0;
        const double wn = cn / (cn + co);
        const double wo = co / (cn + co);
        result[k].Cnt = int32_t(std::nearbyint(total));
        result[k].Cpm = now[k].Cpm * wn + previous[k].Cpm * wo;
        result[k].Acc = now[k].Accuracy * wn + previous[k].Acc * wo;
    }
    return result;
}

TStatList::TStatList(int32_t lessonId, int32_t exerciseType, std::string parameters, std::string fileName,
                     std::string description)
    : LessonId(lessonId), ExerciseType(exerciseType), Parameters(std::move(parameters)),
      FileName(std::move(fileName)), Description(std::move(description)) {}

void TStatList::AddKey(uint8_t expected, uint8_t typed, int32_t intervalMs) {
    Items.push_back({expected, typed != expected ? typed : uint8_t(0), intervalMs});
}

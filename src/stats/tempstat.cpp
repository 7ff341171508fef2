// Keystroke statistics: the figures of one exercise, the blended per-key profile and the save.
#include "stats/tempstat.h"

#include "store/DataModule.h"

#include <QDateTime>
#include <cmath>
#include <exception>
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
            s.Accuracy = (s.Count - s.Errors) * 100 / s.Count;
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

void TStatList::SaveResults() {
    if (DM)
        SaveResults(*DM);
}

bool TStatList::SaveResults(TDM& dm) {
    // Everything is computed before the transaction starts, so other workstations wait only for
    // the writes.
    const TKeyStats stats = ComputeKeyStats(Items);
    const TKeyStat& all = stats[0];
    const int student = dm.LoggedStudent();
    const int group = dm.LoggedGroup();
    if (!dm.Connected() || student < 0)
        return false; // nobody to save for
    try {
        TTransactionGuard tx(dm);
        dm.FollowLoggedStudent();
        const QDateTime t = QDateTime::currentDateTime();

        TRecord practice = dm.TbPractice.NewRecord();
        practice.SetInteger("ID_STUDENT", student);
        practice.SetInteger("ID_GROUP", group);
        practice.SetDate("DATE", t.date());
        practice.SetString("PARAMETERS", Parameters);
        practice.SetText("TYPE", QString::number(ExerciseType));
        practice.SetString("FILENAME", FileName);
        practice.SetString("DESC", Description);
        practice.SetInteger("ID_LESSON", LessonId);
        practice.SetFloat("ACCURACY", all.Accuracy);
        practice.SetFloat("CPM", all.Cpm);
        practice.SetFloat("VARIANCE", all.Variance);
        practice.SetFloat("STDEV", all.Stdev);
        practice.SetFloat("ERRORS", all.Errors);
        practice.SetInteger("COUNT", int(all.Count));
        practice.SetFloat("DURATION", all.Duration);
        practice.SetFloat("AVERR", all.Averr);
        practice.SetFloat("AVIDX", all.Avidx);
        const int practiceId = dm.TbPractice.Append(std::move(practice)).AsInteger("ID_PRACTICE");

        int previousPractice = -1;
        TRecord results;
        const bool hadResults = dm.TbResults.Locate({{"ID_GROUP", group}, {"ID_STUDENT", student}});
        if (hadResults) {
            results = dm.TbResults.Current();
            previousPractice = results.AsInteger("ID_PRACTICE");
        } else {
            results = dm.TbResults.NewRecord();
        }
        results.SetInteger("ID_STUDENT", student);
        results.SetInteger("ID_GROUP", group);
        results.SetDateTime("DATE", t);
        results.SetFloat("CPM", all.Cpm);
        results.SetFloat("ERRORS", all.Errors);
        results.SetFloat("ACCURACY", all.Accuracy);
        results.SetFloat("DURATION", all.Duration);
        results.SetInteger("ID_PRACTICE", practiceId);
        if (hadResults)
            dm.TbResults.Post(results);
        else
            dm.TbResults.Append(std::move(results));

        for (int k = 1; k < 256; ++k) {
            const TKeyStat& s = stats[k];
            if (s.Count <= 0)
                continue;
            TRecord calc = dm.TbStatCalc.NewRecord();
            calc.SetInteger("ID_PRACTICE", practiceId);
            calc.SetInteger("KEY", k);
            calc.SetFloat("ACCURACY", s.Accuracy);
            calc.SetFloat("CPM", s.Cpm);
            calc.SetFloat("VARIANCE", s.Variance);
            calc.SetFloat("STDEV", s.Stdev);
            calc.SetFloat("ERRORS", s.Errors);
            calc.SetFloat("COUNT", s.Count);
            calc.SetInteger("ID_STUDENT", student);
            dm.TbStatCalc.Append(std::move(calc));
        }

        TNetKeyStats previous{};
        for (const TRecord& row : dm.PreviousProfile(student, previousPractice)) {
            const int key = row.AsInteger("KEY");
            if (key < 1 || key > 255)
                continue;
            previous[key] = {row.AsInteger("CNT"), row.AsFloat("CPM"), row.AsFloat("ACC")};
        }
        const TNetKeyStats profile = MergeNetStats(stats, previous);
        for (int k = 1; k < 256; ++k) {
            const TNetKeyStat& n = profile[k];
            if (n.Cnt <= 0)
                continue;
            TRecord net = dm.TbNetstat.NewRecord();
            net.SetInteger("ID_STUDENT", student);
            net.SetInteger("ID_PRACTICE", practiceId);
            net.SetInteger("KEY", k);
            net.SetString("KEY_NAME", std::string(1, char(k)));
            net.SetInteger("CNT", n.Cnt);
            net.SetFloat("CPM", n.Cpm);
            net.SetFloat("ACC", n.Acc);
            dm.TbNetstat.Append(std::move(net));
        }
        tx.Commit();
        return true;
    } catch (const std::exception&) {
        // The guard has rolled everything back; the cursors must not stand on rows that are gone.
        try {
            dm.TbPractice.Refresh();
            dm.TbResults.Refresh();
        } catch (const std::exception&) {
        }
        return false;
    }
}

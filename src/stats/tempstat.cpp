// Keystroke statistics: the figures of one exercise, the blended per-key profile and the save.
#include "stats/tempstat.h"

#include "common/Clock.h"
#include "common/translations.h"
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

bool TStatList::SaveResults(IExerciseSaveStore& dm) {
    return Save(dm).Status == TSaveStatus::Saved;
}

TRecord TStatList::PracticeRecord(const TKeyStat& all, int student, int group, const QDateTime& t) const {
    TRecord practice(Schema::Practice());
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
    return practice;
}

namespace {

TNetKeyStats PreviousNetStats(IExerciseSaveStore& dm, int student, int practice) {
    TNetKeyStats previous{};
    for (const TKeyFigures& row : dm.ProfileRows(student, practice)) {
        if (row.Key < 1 || row.Key > 255)
            continue;
        previous[row.Key] = {row.Cnt, row.Cpm, row.Acc};
    }
    return previous;
}

QString NotSavedText(const char* key, const QString& fallback, const QString& detail) {
    QString text = Translate(key);
    if (text == QLatin1String(key))
        text = fallback;
    if (detail.isEmpty())
        return text;
    // The store's own words (SQLite's, the driver's) are not the interface's: the line says in the
    // interface's language that what follows is the technical report.
    QString lead = TranslateFormat("ResultsNotSavedDetail", {detail});
    if (lead.startsWith(QLatin1String("ResultsNotSavedDetail")))
        lead = detail;
    return text + QLatin1Char('\n') + lead;
}

// The technical line of a store error: the store leaves the wording to us.
QString Detail(const std::exception& e) {
    return QString::fromUtf8(e.what());
}

} // namespace

TSaveOutcome TStatList::Save(IExerciseSaveStore& dm, int maxWaitMs, const TWaitCallback& waiting) {
    // Everything that reads is done before the transaction starts, so other workstations wait only
    // for the writes, however long the student's history is.
    const TKeyStats stats = ComputeKeyStats(Items);
    const TKeyStat& all = stats[0];
    const int student = dm.LoggedStudent();
    const int group = dm.LoggedGroup();
    const QDateTime t = Clock().Now();
    TSaveOutcome out;
    out.Practice = PracticeRecord(all, student, group, t);
    const QString notSaved = QStringLiteral("Wyniki tego ćwiczenia nie zostały zapisane w bazie danych.");
    if (!dm.Connected() || student < 0) {
        out.Message = NotSavedText("ResultsNotSaved", notSaved, QString());
        return out; // nobody to save for
    }
    try {
        // The reads wait for another workstation as long as the writes do.
        const TBusyWaitScope wait(dm, maxWaitMs, waiting);
        int previousPractice = dm.ResultsPractice(group, student);
        TNetKeyStats profile = MergeNetStats(stats, PreviousNetStats(dm, student, previousPractice));
        std::vector<TStatCalcRow> calc;
        for (int k = 1; k < 256; ++k) {
            const TKeyStat& s = stats[k];
            if (s.Count > 0)
                calc.push_back({k, s.Cpm, s.Accuracy, s.Errors, s.Count, s.Stdev, s.Variance});
        }

        TTransactionGuard tx(dm, maxWaitMs, waiting);
        // A student deleted at another workstation gets no rows; checked under the lock so no
        // deletion can slip in between.
        if (!dm.StudentExists(group, student))
            throw EStudentGone(
                QStringLiteral("ID_STUDENT %1, ID_GROUP %2").arg(student).arg(group).toStdString());
        // Only this student's own sessions write his rows, so the profile read above is normally
        // still the latest; a keyed look makes sure of it.
        if (const int now = dm.ResultsPractice(group, student); now != previousPractice) {
            previousPractice = now;
            profile = MergeNetStats(stats, PreviousNetStats(dm, student, previousPractice));
        }
        std::vector<TKeyFigures> net;
        for (int k = 1; k < 256; ++k)
            if (profile[k].Cnt > 0)
                net.push_back({k, profile[k].Cnt, profile[k].Cpm, profile[k].Acc});

        const int practiceId = dm.AppendPractice(out.Practice);
        out.Practice.SetInteger("ID_PRACTICE", practiceId);
        dm.StoreResults({group, student, practiceId, t, all.Cpm, all.Errors, all.Accuracy, all.Duration});
        dm.AppendStatCalc(practiceId, student, calc);
        dm.AppendNetstat(student, practiceId, net);
        tx.Commit();
        out.Status = TSaveStatus::Saved;
    } catch (const EStudentGone& e) {
        out.Status = TSaveStatus::StudentGone;
        out.Message = NotSavedText(
            "ResultsStudentGone",
            QStringLiteral("Wyniki nie zostały zapisane: tego ucznia usunięto z listy na innym stanowisku."),
            Detail(e));
        return out;
    } catch (const EDBBusy& e) {
        // The message names the wait the save really gave every statement.
        const int seconds = (maxWaitMs + 999) / 1000;
        QString busy = TranslateFormat("ResultsNotSavedBusy", {seconds});
        if (busy.startsWith(QLatin1String("ResultsNotSavedBusy")))
            busy = QStringLiteral("Wyniki tego ćwiczenia nie zostały zapisane: baza danych była zajęta przez "
                                  "inne stanowisko dłużej niż %1 s.")
                       .arg(seconds);
        out.Message = busy + QLatin1Char('\n') + Detail(e);
        return out;
    } catch (const std::exception& e) {
        out.Message = NotSavedText("ResultsNotSaved", notSaved, Detail(e));
        return out;
    }
    // The cursors read again when next used, outside the lock: the practice cursor then stands on
    // the new row (the student's rows may be many).
    try {
        dm.PracticeSaved(out.Practice.AsInteger("ID_PRACTICE"));
    } catch (const std::exception&) {
    }
    return out;
}

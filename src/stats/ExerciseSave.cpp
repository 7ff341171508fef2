// The save of an exercise's keystroke record: one transaction for the practice, results,
// statcalc and netstat rows.
#include "stats/ExerciseSave.h"

#include "common/Clock.h"
#include "common/translations.h"
#include "store/Schema.h"
#include "store/StoreErrors.h"

#include <QDateTime>
#include <exception>
#include <utility>

namespace {

// The practice row of an exercise's record.
TRecord PracticeRecord(const TStatList& list, const TKeyStat& all, int student, int group,
                       const QDateTime& t) {
    TRecord practice(Schema::Practice());
    practice.SetInteger("ID_STUDENT", student);
    practice.SetInteger("ID_GROUP", group);
    practice.SetDate("DATE", t.date());
    practice.SetString("PARAMETERS", list.Parameters);
    practice.SetText("TYPE", QString::number(list.ExerciseType));
    practice.SetString("FILENAME", list.FileName);
    practice.SetString("DESC", list.Description);
    practice.SetInteger("ID_LESSON", list.LessonId);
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

TSaveOutcome SaveExercise(const TStatList& list, IExerciseSaveStore& dm, int maxWaitMs,
                          const TWaitCallback& waiting) {
    // Everything that reads is done before the transaction starts, so other workstations wait only
    // for the writes, however long the student's history is.
    const TKeyStats stats = ComputeKeyStats(list.Items);
    const TKeyStat& all = stats[0];
    const int student = dm.LoggedStudent();
    const int group = dm.LoggedGroup();
    const QDateTime t = Clock().Now();
    TSaveOutcome out;
    out.Practice = PracticeRecord(list, all, student, group, t);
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

bool SaveResults(const TStatList& list, IExerciseSaveStore& dm) {
    return SaveExercise(list, dm).Status == TSaveStatus::Saved;
}

std::optional<TSaveOutcome> SaveFinished(std::unique_ptr<TStatList> record, IExerciseSaveStore* dm,
                                         int maxWaitMs, const TWaitCallback& waiting) {
    if (!record || !dm)
        return std::nullopt;
    return SaveExercise(*record, *dm, maxWaitMs, waiting);
}

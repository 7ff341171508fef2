// Saving one exercise must not slow down as a student's history grows: the real save (practice,
// results, statcalc and netstat rows, the profile blended with the previous one) for a student with
// 10 and with 20,000 earlier practices, each with its per-key rows. Prints both medians and
// "history ratio R" = median with 20,000 / median with 10.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "stats/ExerciseSave.h"
#include "store/DataModule.h"
#include "support/RawSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kKeysPerPractice = 30;
constexpr int kStudent = 1;

// One database folder in which student 1 has `practices` earlier exercises (practice, statcalc and
// netstat rows, and his results row), and is logged on.
struct TFilledStore {
    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;

    explicit TFilledStore(int practices) {
        SetProgramFolder(Dir.path());
        QDir(Dir.path()).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        Dm = std::make_unique<TDM>(PrgReg);
        Dm->OpenDatabase();
        const auto started = std::chrono::steady_clock::now();
        // One transaction for the whole fill, with a page cache large enough that it never spills.
        TRawSql(*Dm).Select(QStringLiteral("PRAGMA cache_size = -262144"));
        {
            TTransactionGuard tx(*Dm);
            for (int s = 0; s < 4; ++s)
                TRawSql(*Dm).Write(
                    QStringLiteral(
                        "INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"SEX\") VALUES (-1, ?, 'M')"),
                    {QStringLiteral("Uczeń %1").arg(s)});
            const QString practice = QStringLiteral(
                "INSERT INTO \"practice\" (\"ID_STUDENT\", \"ID_GROUP\", \"CPM\", \"ACCURACY\", \"COUNT\", "
                "\"DURATION\", \"TYPE\", \"DESC\") VALUES (?, -1, ?, ?, ?, ?, '1', 'Teksty')");
            const QString calc =
                QStringLiteral("INSERT INTO \"statcalc\" (\"ID_PRACTICE\", \"KEY\", \"CPM\", \"ACCURACY\", "
                               "\"ERRORS\", \"COUNT\", \"ID_STUDENT\") VALUES (?, ?, ?, ?, 0, ?, ?)");
            const QString net = QStringLiteral(
                "INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\", \"KEY_NAME\", \"CNT\", "
                "\"CPM\", \"ACC\") VALUES (?, ?, ?, ?, ?, ?, ?)");
            qint64 last = 0;
            for (int p = 0; p < practices; ++p) {
                last = TRawSql(*Dm).Write(practice, {kStudent, 150.0 + p % 50, 95.0, 300, 120.0}).LastId;
                for (int k = 0; k < kKeysPerPractice; ++k) {
                    const int key = 'a' + k % 26 + (k >= 26 ? 0x60 : 0);
                    TRawSql(*Dm).Write(calc, {last, key, 140.0 + k, 90.0 + k % 10, 10, kStudent});
                    TRawSql(*Dm).Write(
                        net, {kStudent, last, key, QString(QChar(key)), 10 + p, 150.0 + k, 90.0 + k % 10});
                }
            }
            TRawSql(*Dm).Write(
                QStringLiteral("INSERT INTO \"results\" (\"ID_GROUP\", \"ID_STUDENT\", \"ID_PRACTICE\", "
                               "\"CPM\") VALUES (-1, ?, ?, 150)"),
                {kStudent, last});
            tx.Commit();
        }
        TRawSql(*Dm).Select(QStringLiteral("PRAGMA cache_size = -16384"));
        if (Dm->Logon(-1, kStudent) != 0)
            std::fprintf(stderr, "logon failed\n");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "filled %d practices of one student in %.2f s\n", practices, took.count());
    }
    ~TFilledStore() {
        Dm.reset();
        PrgReg = nullptr;
    }
};

std::map<int, std::unique_ptr<TFilledStore>> stores;

TFilledStore& Store(int practices) {
    auto& s = stores[practices];
    if (!s) {
        stores.clear(); // one filled database on disk at a time
        auto& fresh = stores[practices];
        fresh = std::make_unique<TFilledStore>(practices);
        return *fresh;
    }
    return *s;
}

// A finished exercise of 300 keystrokes over the same keys, a few of them wrong.
TStatList Exercise() {
    TStatList list(1, 1, "Teksty", "mt_01.txt", "Tekst pierwszy");
    for (int i = 0; i < 300; ++i) {
        const int k = i % kKeysPerPractice;
        const auto key = uint8_t('a' + k % 26 + (k >= 26 ? 0x60 : 0));
        list.AddKey(key, i % 37 == 5 ? uint8_t('#') : key, 150 + (i * 7) % 200);
    }
    return list;
}

void BM_SaveResults(benchmark::State& state) {
    TFilledStore& store = Store(int(state.range(0)));
    TDM& dm = *store.Dm;
    const TStatList list = Exercise();
    for (auto _ : state) {
        TStatList copy = list;
        const TSaveOutcome out = SaveExercise(copy, dm);
        if (out.Status != TSaveStatus::Saved) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveResults)
    ->Arg(10)
    ->Arg(20000)
    ->Repetitions(7)
    ->MinTime(0.3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Prints the usual table and then both medians and their ratio.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Medians;    // wall time, the commit's disk flushes included
    std::map<std::string, double> CpuMedians; // this process's own work
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports)
            if (r.aggregate_name == "median") {
                const std::string n = r.run_name.args.substr(0, r.run_name.args.find('/'));
                Medians[n] = r.GetAdjustedRealTime();
                CpuMedians[n] = r.GetAdjustedCPUTime();
            }
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    stores.clear();
    for (const auto& [n, ms] : reporter.Medians)
        std::printf("median save with %s earlier practices: %.3f ms (cpu %.3f ms)\n", n.c_str(), ms,
                    reporter.CpuMedians[n]);
    if (reporter.Medians.count("10") && reporter.Medians.count("20000"))
        std::printf("history ratio %.2f (cpu %.2f); must be <= 1.5\n",
                    reporter.Medians["20000"] / reporter.Medians["10"],
                    reporter.CpuMedians["20000"] / reporter.CpuMedians["10"]);
    benchmark::Shutdown();
    return 0;
}

// The cost of ending an exercise: computing the per-key figures of a keystroke list, and the whole
// save (four tables in one transaction) for exercises with few and with many different keys.
// Prints "keys ratio R" = median save over 200 keys / median save over 10 keys (1,500 keystrokes
// each), wall time on the ordinary temporary folder as a real data folder would be, and the same
// ratio of CPU time (the save's own work without the wait for the disk). With TMPDIR=/dev/shm the
// database lies in memory and the wall time shows the per-key cost alone.
//
// On the build machine of 2026-12-18 (a fast disk: a save of 10 keys takes 1.0-1.25 ms where 6.2 ms
// was first measured, so the same per-key cost weighs more in the ratio):
//   before:  keys ratio 1.74 / 1.51 (wall; cpu 1.76 / 1.74); in memory 0.284 -> 0.609 ms, ratio 2.14
//   texts bound as UTF-8 from one buffer, no SQL text made for a statement already prepared, the
//   key names made once:
//            keys ratio 1.59 / 1.38 / 1.38 / 1.21 / 1.41 / 1.46 / 1.44 / 1.46 (cpu 1.56-1.65);
//            in memory 0.283 -> 0.568 ms, ratio 2.01. What is left per key is SQLite's own insert of
//            its two rows (statcalc and netstat, three indexes), about 1.5 us a key, and the disk
//            writing the pages they fill.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "stats/ExerciseSave.h"
#include "store/DataModule.h"
#include "support/RawSql.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>

namespace {

// A typing session with a fixed seed: `keys` different characters, intervals of 80 to 600 ms.
std::vector<TStatItem> Session(int keystrokes, int keys) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> key(0, keys - 1), interval(80, 600), wrong(0, 19);
    std::vector<TStatItem> items;
    items.reserve(size_t(keystrokes));
    for (int i = 0; i < keystrokes; ++i) {
        const uint8_t k = uint8_t(33 + key(rng));
        items.push_back({k, wrong(rng) == 0 ? uint8_t('#') : uint8_t(0), interval(rng)});
    }
    return items;
}

void BM_ComputeKeyStats(benchmark::State& state) {
    const std::vector<TStatItem> items = Session(int(state.range(0)), 60);
    for (auto _ : state)
        benchmark::DoNotOptimize(ComputeKeyStats(items));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ComputeKeyStats)->Arg(1000)->Arg(10000)->Arg(100000);

// A database with one logged-on student who keeps finishing exercises.
struct TStore {
    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    TStore() {
        SetProgramFolder(Dir.path());
        QDir(Dir.path()).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        Dm = std::make_unique<TDM>(PrgReg);
        Dm->OpenDatabase();
        TRecord r = TRawSql{*Dm}.Student().NewRecord();
        r.SetInteger("ID_GROUP", -1);
        r.SetText("NAME", QStringLiteral("Ala"));
        r.SetInteger("COURSE", -1);
        r.SetText("SEX", QStringLiteral("W"));
        const int student = TRawSql{*Dm}.Student().Append(r).AsInteger("ID_STUDENT");
        Dm->Logon(-1, student);
    }
    ~TStore() {
        Dm.reset();
        PrgReg = nullptr;
    }
};

void BM_SaveResults(benchmark::State& state) {
    TStore store;
    TStatList list(1, 1, "bench", "bench.txt", "bench");
    list.Items = Session(1500, int(state.range(0)));
    for (auto _ : state)
        if (!SaveResults(list, *store.Dm))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveResults)
    ->Arg(10)
    ->Arg(60)
    ->Arg(200)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

// Prints the usual table and keeps the medians of the saves.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Medians;    // wall time, the commit's disk flushes included
    std::map<std::string, double> CpuMedians; // this process's own work
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports)
            if (r.aggregate_name == "median" && r.run_name.function_name == "BM_SaveResults") {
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
    for (const auto& [n, ms] : reporter.Medians)
        std::printf("median save over %s keys: %.3f ms (cpu %.3f ms)\n", n.c_str(), ms,
                    reporter.CpuMedians[n]);
    if (reporter.Medians.count("10") && reporter.Medians.count("200"))
        std::printf("keys ratio %.2f (cpu %.2f); must be <= 1.5\n",
                    reporter.Medians["200"] / reporter.Medians["10"],
                    reporter.CpuMedians["200"] / reporter.CpuMedians["10"]);
    benchmark::Shutdown();
    return 0;
}

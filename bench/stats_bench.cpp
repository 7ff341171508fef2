// The cost of ending an exercise: computing the per-key figures of a keystroke list, and the whole
// save (four tables in one transaction) for exercises with few and with many different keys.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "stats/tempstat.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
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
        Dm = std::make_unique<TDM>();
        Dm->OpenDatabase();
        TRecord r = Dm->TbStudent.NewRecord();
        r.SetInteger("ID_GROUP", -1);
        r.SetText("NAME", QStringLiteral("Ala"));
        r.SetInteger("COURSE", -1);
        r.SetText("SEX", QStringLiteral("W"));
        const int student = Dm->TbStudent.Append(r).AsInteger("ID_STUDENT");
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
        if (!list.SaveResults(*store.Dm))
            state.SkipWithError("save failed");
}
BENCHMARK(BM_SaveResults)->Arg(10)->Arg(60)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

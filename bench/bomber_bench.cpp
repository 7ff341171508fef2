// The cost of one frame of a running bomber game on the shipped default town: key judging,
// releases, bombs falling and landing, explosions, the town and panel, the status texts and the
// damage drawn into the town. Prints "median N ms" over many frames and the share of a core at 25
// frames per second, then Google Benchmark's own figures for the same frame.
#include "common/Clock.h"
#include "common/ProgramFolder.h"
#include "games/BomberScene.h"
#include "support/FakeClock.h"

#include <QGuiApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct TGame {
    TFakeClock Clock;
    TClockOverride Override{Clock};
    TDrawSurface Surface;
    TSpriteEngine Engine;
    TSoundDevice Device;
    TRandomSource Random{5};
    TBomberData Data;
    std::unique_ptr<TBomberScene> Scene;
    int Frames = 0;

    TGame() {
        Data.ReloadTowns();
        Restart();
    }

    void Restart() {
        Scene.reset();
        Data.LoadLevels();
        Scene = std::make_unique<TBomberScene>(Surface, Engine, Device, TBomberServices{}, Random);
        Scene->Towns = &Data.Towns();
        Scene->Params = Data.Levels()[2]; // the hardest row: most bombs at once
        const auto& towns = Data.Towns();
        const auto def =
            std::find_if(towns.begin(), towns.end(), [](const TTownItem& t) { return t.IsDefault; });
        Scene->Params.TownIndex = def == towns.end() ? 0 : int(def - towns.begin());
        if (!Scene->StartGame()) {
            std::fprintf(stderr, "bomber_bench: the game does not start\n");
            std::exit(1);
        }
        Scene->KeyDown(Qt::Key_Space);
    }

    void Frame() {
        Clock.Advance(TBomberScene::kFrameInterval);
        // Every fifth frame a key: now and then a bomb shot, now and then a wrong one.
        if (++Frames % 5 == 0)
            Scene->KeyChar(static_cast<unsigned char>('a' + Frames % 26));
        Scene->Frame(1);
        if (Scene->State == TBomberState::GameOver || Scene->Closed())
            Restart();
    }
};

void BM_BomberFrame(benchmark::State& state) {
    TGame game;
    for (auto _ : state) {
        game.Frame();
        benchmark::DoNotOptimize(game.Surface.Image().constBits());
    }
}
BENCHMARK(BM_BomberFrame)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    SetProgramFolder(qEnvironmentVariableIsEmpty("TYPORIA_PROGRAM_DIR")
                         ? QStringLiteral(TYPORIA_BENCH_PROGRAM_DIR)
                         : qEnvironmentVariable("TYPORIA_PROGRAM_DIR"));
    {
        TGame game;
        std::vector<double> ms;
        for (int i = 0; i < 1500; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            game.Frame();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        std::sort(ms.begin(), ms.end());
        std::printf("frames %zu of a running game (difficulty 3, default town)\n", ms.size());
        std::printf("median %.3f ms\n", ms[ms.size() / 2]);
        std::printf("p90 %.3f ms, max %.3f ms\n", ms[ms.size() * 9 / 10], ms.back());
        std::printf("share of one core at 25 frames per second: %.1f %%\n", ms[ms.size() / 2] * 25 / 10);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

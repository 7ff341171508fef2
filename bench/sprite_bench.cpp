// The cost of one game frame on the 800 x 600 surface: clear, move and draw 60 animated sprites
// (the shipped bomb explosion) and one message sprite at full wave. Prints "median N ms" over many
// frames, then Google Benchmark's own figures for the same frame.
#include "platform/DrawView.h"
#include "platform/FrameTimer.h"
#include "platform/ImageList.h"
#include "platform/KeyRouting.h"
#include "platform/MsgSprite.h"
#include "platform/Sprites.h"
#include "resources/ZLIBArchive.h"
#include "support/FakeClock.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// One frame's whole state, shared by the timed loops, the saved picture and the live window.
// Members are destroyed in reverse order, so Engine goes first, while the pictures, surface and
// clock handed to its sprites still exist.
struct TScene {
    TFakeClock Clock;
    TDrawSurface Surface;
    TImageList Images;
    TSpriteEngine Engine;

    TScene() {
        // An unset variable and one set to nothing both fall back to the folder fixed at build
        // time.
        const QString dir = qEnvironmentVariableIsEmpty("TYPORIA_PROGRAM_DIR")
                                ? QStringLiteral(TYPORIA_BENCH_PROGRAM_DIR)
                                : qEnvironmentVariable("TYPORIA_PROGRAM_DIR");
        TZLBArchive archive;
        archive.OpenFile(dir + "/bomber/bomber.zlb");
        Images.LoadFromArchive(archive, "BOMBEXPLOSION.DXG");
        const TPictureItem* item = Images.Find("Explosion");
        for (int i = 0; i < 60; ++i) {
            auto* s = Engine.Make<TImageSprite>();
            s->SetImage(item);
            // Twelve columns 64 pixels apart and five rows 100 apart: sprite 0 sits at (16, 20),
            // sprite 59 at (720, 420).
            s->X = (i % 12) * 64 + 16;
            s->Y = (i / 12) * 100 + 20;
            s->Z = 3;
            s->AnimCount = item->PatternCount();
            s->AnimSpeed = 15;
            // Neighbours start on different patterns, so one frame draws a mix of them; the
            // remainder keeps the start below the pattern count.
            s->AnimPos = i % item->PatternCount();
            s->Collisioned = true;
        }
        TMessageSprite::Create(Surface, nullptr, -1, TFontStyles{true}, "Arial", 36, "GAME OVER", Engine,
                               Clock);
    }

    void Frame() {
        // The message sprite was given Clock and the engine takes elapsed time, so both step by
        // the same 40 ms. The step is fixed, so a slow machine animates the same sequence as a
        // fast one. There is no Flip here: presenting stays out of the measured cost.
        Clock.Advance(40);
        Surface.Fill(qRgb(0, 0, 0));
        Engine.Move(40);
        Engine.Draw(Surface);
    }
};

void BM_Frame(benchmark::State& state) {
    // Built outside the loop, so reading the archive and making the sprites are not timed.
    TScene scene;
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.Surface.Image().constBits());
    }
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMillisecond);

} // namespace

// --show: the same scene live in the presenting widget at 25 frames per second, with an edit
// box holding the focus; every key routed to the scene is printed.
int Show(QApplication& app) {
    TScene scene;
    TSystemClock clock;
    // Declared after the scene and so destroyed before it: the view, which the layout makes a
    // child of this window, refers to the scene's surface.
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new TDrawView(scene.Surface);
    view->setFixedSize(TDrawSurface::kWidth, TDrawSurface::kHeight);
    auto* edit = new QLineEdit;
    layout->addWidget(view);
    layout->addWidget(edit);
    TFrameTimer timer(nullptr, clock);
    timer.SetInterval(40);
    timer.OnTimer = [&](int lag) {
        scene.Clock.Advance(40);
        scene.Surface.Fill(qRgb(0, 0, 0));
        // The engine's step is worked out from the interval and the lag, while the scene's clock
        // above goes on 40 ms a tick.
        scene.Engine.Move(TFrameTimer::MoveTime(timer.Interval(), lag));
        scene.Engine.Draw(scene.Surface);
        scene.Surface.Flip();
    };
    TKeyRouting routing([&](const QKeyEvent& e) {
        std::printf("scene key 0x%x text \"%s\" (fps %d)\n", e.key(), qPrintable(e.text()),
                    timer.FrameRate());
        std::fflush(stdout);
        if (e.key() == Qt::Key_Escape)
            app.quit();
    });
    window.show();
    edit->setFocus();
    timer.SetEnabled(true);
    return app.exec();
}

int main(int argc, char** argv) {
    bool show = false;
    for (int i = 1; i < argc; ++i)
        show = show || std::string(argv[i]) == "--show";
    // Has to come before QApplication is constructed, which is when Qt picks its platform. A
    // platform already set in the environment is kept.
    if (!show && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (show)
        return Show(app);
    {
        TScene scene;
        std::vector<double> ms;
        for (int i = 0; i < 500; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            scene.Frame();
            ms.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        }
        // The figures below are read by position: of 500 sorted times the median is at index 250,
        // p90 at 450 and the maximum last.
        std::sort(ms.begin(), ms.end());
        std::printf("frames %zu, 60 animated sprites + 1 message sprite on 800x600\n", ms.size());
        std::printf("median %.3f ms\n", ms[ms.size() / 2]);
        std::printf("p90 %.3f ms, max %.3f ms\n", ms[ms.size() * 9 / 10], ms.back());
        // Median times 25 is the milliseconds of work in a second, and a tenth of that is the
        // percentage: 2 ms gives 50 ms, so 5 %.
        std::printf("share of one core at 25 frames per second: %.1f %%\n", ms[ms.size() / 2] * 25 / 10);
    }
    // --frame=FILE.png: saves what a frame looks like 400 ms after the message appeared.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith("--frame="))
            continue;
        // A fresh scene for each file, so the ten steps of 40 ms count from the message's
        // creation.
        TScene scene;
        for (int k = 0; k < 10; ++k)
            scene.Frame();
        const QString file = arg.mid(8);
        std::printf("frame saved: %s\n", scene.Surface.Image().save(file) ? qPrintable(file) : "(failed)");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

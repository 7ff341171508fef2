// What a lesson sounds like, heard: 200 sound requests at 10 a second in the lesson's mix (key
// clicks, errors, Enter, and the metronome at 120 beats a minute on the beat while the keys fall
// between), the real waves of the built "sounds.zlb", played through the real sound module into a
// private PulseAudio server's null sink whose monitor is recorded. Prints how many requests were
// heard and how long after its request each sound started.
//
//   build/bench/sound_bench [--machine 2]     "heard N of M", "latency p95 X ms" (and more)
//
// Timing. The requests are stamped with the steady clock when Play is called. The recording is a
// stream of samples without clock times; it is put on the same clock by its arrival: every read
// from parec is stamped when it returns, and the sink cannot have played a sample before it was
// handed over, so "recording start <= arrival - samples so far / rate" for every read, and the
// smallest such value over the whole run is taken (tests/support/NullSink.h). An onset at sample k
// is then put at "start + k / rate", never before its real time: the latencies printed are upper
// bounds, too long by at most parec's own delay (2 ms asked for), never too short; the null sink
// renders ahead of its clock, and that bound (twice its configured latency) is counted in as well.
// Onsets: the recording is the sum of the waves played (the module adds samples, the null sink and
// its monitor pass them on unchanged), so each request's wave is looked for, by its first 5 ms,
// from 3 ms before the request to 60 ms after it (later would belong to the next key) and taken
// out of the recording once found, so a click is found also under the Enter bell still ringing;
// a request whose wave is not there is not heard (tests/support/NullSink.h).
//
// Needs pulseaudio and pulseaudio-utils (scripts/deps.sh); runs as root too.
#include "common/SoundOutput.h"
#include "platform/Sound.h"
#include "resources/ZLIBArchive.h"
#include "support/NullSink.h"

#include <QCoreApplication>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int MachineType = 1;

struct TFigures {
    int Heard = 0, Requests = 0;
    double P50 = 0, P95 = 0, Max = 0, PlayMaxUs = 0, SinkMs = 0;
    std::string Error;
} Figures;

std::string ProgramDir() {
    const char* env = std::getenv("TYPORIA_PROGRAM_DIR");
    return env && *env ? env : TYPORIA_BENCH_PROGRAM_DIR;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Run() {
    nullsink::TServer server;
    if (!server.Start(&Figures.Error))
        return;
    setenv("PULSE_SERVER", server.Address().c_str(), 1); // before the module's first connect

    TSoundDevice device;
    if (!device.Initialize()) {
        Figures.Error = "no sound module beside the bench";
        return;
    }
    TWaveList waves(device);
    std::vector<TSoundClip> clips; // what the module is given, to find in the recording
    TZLBArchive archive;
    archive.OpenFile(QString::fromStdString(ProgramDir() + "/sounds.zlb"));
    const std::string n = std::to_string(MachineType);
    // Wave order as the lesson's: 0 metronome, 1 error, 2 Enter, 3 key.
    for (const std::string& member :
         {std::string("metronom1.wav"), "error" + n + ".wav", "enter" + n + ".wav", "key" + n + ".wav"}) {
        const std::string bytes = archive.Extract(member);
        clips.push_back(DecodeWave(bytes.data(), bytes.size()));
        if (!clips.back() || !waves.Add(QByteArray(bytes.data(), qsizetype(bytes.size())))) {
            Figures.Error = "no " + member + " in sounds.zlb";
            return;
        }
    }

    // The first sound opens the stream: a key until the recording hears one.
    bool heard = false;
    for (int i = 0; i < 50 && !heard; ++i) {
        if (!server.StartRecording()) {
            Figures.Error = "parec does not record";
            return;
        }
        waves.Play(3);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        heard = !nullsink::Onsets(server.StopRecording()).empty();
    }
    if (!heard) {
        Figures.Error = "nothing heard from the sound module";
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));

    if (!server.StartRecording()) {
        Figures.Error = "parec does not record";
        return;
    }
    constexpr int kRequests = 200;
    const nullsink::TClock::time_point t0 = nullsink::TClock::now() + std::chrono::milliseconds(50);
    std::vector<nullsink::TClock::time_point> at;
    std::vector<int> kinds;
    uint32_t seed = 12345;
    for (int i = 0; i < kRequests; ++i) {
        // Slots of 100 ms; the metronome on the slot's start every fifth slot, the keys 0-40 ms
        // into theirs (a typist's unevenness), each over whatever still sounds.
        seed = seed * 1103515245u + 12345u;
        const int wave = i % 5 == 0 ? 0 : i % 13 == 7 ? 2 : i % 9 == 4 ? 1 : 3;
        const int jitterMs = wave == 0 ? 0 : int((seed >> 16) % 41);
        const auto when = t0 + std::chrono::milliseconds(100 * i + jitterMs);
        std::this_thread::sleep_until(when);
        const auto before = nullsink::TClock::now();
        waves.Play(wave);
        kinds.push_back(wave);
        const auto after = nullsink::TClock::now();
        at.push_back(before);
        Figures.PlayMaxUs =
            std::max(Figures.PlayMaxUs, std::chrono::duration<double, std::micro>(after - before).count());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // the last Enter's bell
    const std::vector<int16_t> recording = server.StopRecording();
    std::vector<double> requests;
    for (const auto& t : at)
        requests.push_back(std::chrono::duration<double>(t - server.RecordingStart()).count());
    std::vector<const std::vector<int16_t>*> played;
    for (int w : kinds)
        played.push_back(clips[size_t(w)].get());
    const std::vector<double> latencies = nullsink::MatchClips(recording, requests, played);
    Figures.Requests = kRequests;
    Figures.SinkMs = double(server.SinkAhead().count()) / 1000;
    Figures.Heard = int(latencies.size());
    Figures.P50 = Percentile(latencies, 0.5) * 1000;
    Figures.P95 = Percentile(latencies, 0.95) * 1000;
    Figures.Max = latencies.empty() ? 0 : *std::max_element(latencies.begin(), latencies.end()) * 1000;
}

void SoundLessonMix(benchmark::State& state) {
    for (auto _ : state)
        Run();
    if (!Figures.Error.empty()) {
        state.SkipWithError(Figures.Error.c_str());
        return;
    }
    state.counters["heard"] = Figures.Heard;
    state.counters["p95_ms"] = Figures.P95;
}
BENCHMARK(SoundLessonMix)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--machine") == 0)
            MachineType = std::atoi(argv[i + 1]) == 2 ? 2 : 1;
    QCoreApplication app(argc, argv); // the module is found beside the executable
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!Figures.Error.empty()) {
        std::printf("sound_bench: %s\n", Figures.Error.c_str());
        return 1;
    }
    std::printf("heard %d of %d\n", Figures.Heard, Figures.Requests);
    std::printf("latency p95 %.1f ms (median %.1f ms, max %.1f ms; request to onset, upper bounds)\n",
                Figures.P95, Figures.P50, Figures.Max);
    std::printf("null sink's render-ahead bound %.1f ms (counted in)\n", Figures.SinkMs);
    std::printf("play call max %.0f us (the GUI thread's cost of a request)\n", Figures.PlayMaxUs);
    return 0;
}

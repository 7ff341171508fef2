// One word generation of 100 words from the shipped dictionary, as the lesson window runs it: the
// dictionary read afresh from "ty.zlb", every word scored, the candidates ranked and laid out on
// lines of a typing table's width. Two letter sets: the home row with "ei" (few candidates) and
// every letter (the whole dictionary ranks). Prints the median of each in milliseconds.
#include "common/ProgramFolder.h"
#include "exercises/dictionary.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <string>

namespace {

constexpr int kWidth = 60; // characters a line of the lesson window's table, about
constexpr int kWords = 100;

struct TSets {
    const char* Name;
    const char* Allowed;
    const char* Preferred;
};
const TSets kSets[] = {
    {"home row + ei", "asdfjkl;ei", "ei"},
    {"all letters", "", ""},
};

void BM_GenerateWords(benchmark::State& state) {
    const TSets& sets = kSets[state.range(0)];
    TRandomSource random(1);
    size_t lines = 0;
    for (auto _ : state) {
        std::vector<std::string> text;
        GenerateWords(text, sets.Allowed, sets.Preferred, kWidth, kWords, random);
        lines = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["lines"] = double(lines);
    state.SetLabel(sets.Name);
}
BENCHMARK(BM_GenerateWords)
    ->Arg(0)
    ->Arg(1)
    ->Repetitions(9)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

// The dictionary read into a list of strings, for comparison: a generation reads the member in
// place and copies only the words it places.
void BM_LoadDictionary(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(LoadDictionary().size());
}
BENCHMARK(BM_LoadDictionary)->Repetitions(9)->ReportAggregatesOnly(true)->Unit(benchmark::kMillisecond);

class TMedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Medians; // set index -> median real time (ms)
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median" && run.run_name.function_name == "BM_GenerateWords")
                Medians[run.run_name.args] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SetProgramFolder(QStringLiteral(TYPORIA_PROGRAM_DIR));
    std::printf("dictionary: %zu words\n", LoadDictionary().size());
    // "--callgrind SET N": N generations with set 0 or 1 and nothing else, for an instruction
    // count that the load of a shared machine does not blur.
    if (argc == 4 && std::string(argv[1]) == "--callgrind") {
        const TSets& sets = kSets[std::stoi(argv[2]) == 0 ? 0 : 1];
        TRandomSource random(1);
        for (int i = std::stoi(argv[3]); i > 0; --i) {
            std::vector<std::string> text;
            GenerateWords(text, sets.Allowed, sets.Preferred, kWidth, kWords, random);
        }
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [arg, ms] : reporter.Medians)
        std::printf("median %s: %.2f ms (limit 30 ms)\n", kSets[std::stoi(arg)].Name, ms);
    return 0;
}

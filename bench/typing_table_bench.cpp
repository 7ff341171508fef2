// Cost of one keystroke in the typing table, end to end: the key event is judged, the owner's
// callback runs and the region the key invalidated is painted into an offscreen pixmap. Texts of
// 10, 1,000 and 100,000 lines; the cost must not grow with the text (ratio 100,000 : 10).
#include "common/Cp1250.h"
#include "lesson/TypingTable.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kRepetitions = 15;

std::vector<std::string> MakeText(int lines) {
    static const char* const words[] = {
        "ala", "ma", "kota,", "psa", "i", "kanarka.", "\xBF\xF3\xB3w", "g\xEA\x9Cl\xB9", "zielone", "drzewo"};
    std::vector<std::string> text;
    text.reserve(static_cast<size_t>(lines));
    size_t w = 0;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        while (line.size() < 60) {
            if (!line.empty())
                line += ' ';
            line += words[w++ % (sizeof(words) / sizeof(words[0]))];
        }
        text.push_back(std::move(line));
    }
    return text;
}

// The key event a student would send for the table's next character.
QKeyEvent KeyFor(unsigned char next) {
    if (next == typing::kEndOfLine || next == typing::kEnter)
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    const QString text(QChar(cp1250::ToUnicode(next)));
    return QKeyEvent(QEvent::KeyPress, next == ' ' ? Qt::Key_Space : Qt::Key_unknown, Qt::NoModifier, text);
}

// A table holding `lines` lines with the student in the middle of the text: the cost must not
// depend on how far he is.
struct TBenchTable {
    explicit TBenchTable(int lines) : Text(MakeText(lines)) {
        Table.resize(784, 260);
        Table.setFont(QFont(QStringLiteral("Courier New"), 10));
        Table.OnKeyTyped = [this](unsigned char e, unsigned char c) { Reports += e + c; };
        Table.LoadLines(Text);
        while (Table.Logic().CurrentLine() < lines / 2)
            Table.Logic().TypeKey(Table.NextChar() == typing::kEndOfLine ? typing::kEnter : Table.NextChar());
        Pixmap = QPixmap(Table.size());
        Pixmap.fill(Qt::white);
        Table.render(&Pixmap);
    }
    // One keystroke end to end: judged, reported, its region painted. True when the text ended.
    bool Keystroke() {
        QKeyEvent key = KeyFor(Table.NextChar());
        QApplication::sendEvent(&Table, &key);
        const QRegion asked = Table.PendingRepaint(); // painting empties it
        Table.render(&Pixmap, asked.boundingRect().topLeft(), asked);
        return Table.Finished();
    }
    std::vector<std::string> Text;
    TTypingTable Table;
    QPixmap Pixmap;
    long long Reports = 0;
};

void BM_Keystroke(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    TBenchTable bench(lines);
    for (auto _ : state) {
        if (bench.Keystroke()) {
            state.PauseTiming();
            bench.Table.LoadLines(bench.Text);
            state.ResumeTiming();
        }
    }
    benchmark::DoNotOptimize(bench.Reports);
    state.SetLabel(std::to_string(lines) + " lines");
}

// The keystrokes measured under callgrind: instruction counts repeat exactly, whatever else the
// machine is doing. The function is in an anonymous namespace, so its symbol is
// "(anonymous namespace)::CountedKeystrokes(...)" and the pattern needs the leading "*":
//   valgrind --tool=callgrind --toggle-collect='*CountedKeystrokes*' build/bench/typing_table_bench
//   --callgrind 1000
// Returns how many keystrokes it typed: it stops early when the text ends.
__attribute__((noinline)) int CountedKeystrokes(TBenchTable& bench, int count) {
    for (int i = 0; i < count; ++i)
        if (bench.Keystroke())
            return i + 1;
    return count;
}

// `count` keystrokes; a text that ends is loaded again outside the counted part.
void TypeCounted(TBenchTable& bench, int count) {
    while (count > 0) {
        count -= CountedKeystrokes(bench, count);
        if (bench.Table.Finished())
            bench.Table.LoadLines(bench.Text);
    }
}

BENCHMARK(BM_Keystroke)
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

// Keeps the median of every benchmark while printing as usual.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    // Argument (line count) -> median real and CPU time (us).
    std::map<std::string, std::pair<double, double>> Medians;

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.aggregate_name == "median")
                Medians[run.run_name.args] = {run.GetAdjustedRealTime(), run.GetAdjustedCPUTime()};
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // "--callgrind LINES": 520 keystrokes in a LINES-line text, for an exact instruction count.
    if (argc == 3 && std::string(argv[1]) == "--callgrind") {
        TBenchTable bench(std::atoi(argv[2]));
        TypeCounted(bench, 20); // fonts and caches warm
        TypeCounted(bench, 500);
        std::printf("typed %d lines text, reports %lld\n", std::atoi(argv[2]), bench.Reports);
        return 0;
    }
    // Repetitions of the three sizes are interleaved so that the noise of a shared machine falls
    // on all of them alike.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const auto small = reporter.Medians.find("10");
    const auto medium = reporter.Medians.find("1000");
    const auto large = reporter.Medians.find("100000");
    if (small == reporter.Medians.end() || medium == reporter.Medians.end() ||
        large == reporter.Medians.end())
        return 0; // filtered run: nothing to compare
    const auto [smallReal, smallCpu] = small->second;
    const auto [mediumReal, mediumCpu] = medium->second;
    const auto [largeReal, largeCpu] = large->second;
    std::printf(
        "\nmedian per keystroke (CPU): 10 lines %.2f us, 1,000 lines %.2f us, 100,000 lines %.2f us\n",
        smallCpu, mediumCpu, largeCpu);
    std::printf("median per keystroke (real): 10 lines %.2f us, 1,000 lines %.2f us, 100,000 lines %.2f us\n",
                smallReal, mediumReal, largeReal);
    std::printf("ratio 100,000 : 10 lines = %.3f CPU, %.3f real (must be <= 1.2)\n", largeCpu / smallCpu,
                largeReal / smallReal);
    return 0;
}

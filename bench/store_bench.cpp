// Saving one exercise must not slow down as the per-key profiles grow: the previous-profile query
// and the insert of one practice with 80 netstat rows, on 10^3 and on 10^6 netstat rows.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kKeysPerPractice = 80;
constexpr int kPracticesPerStudent = 25;

// One database folder filled with `rows` netstat rows over many students and practices.
struct TFilledStore {
    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    int Students = 0;
    int Practices = 0;

    explicit TFilledStore(int rows) {
        SetProgramFolder(Dir.path());
        QDir(Dir.path()).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        Dm = std::make_unique<TDM>();
        Dm->OpenDatabase();
        Practices = std::max(1, rows / kKeysPerPractice);
        Students = std::max(4, Practices / kPracticesPerStudent);
        const auto started = std::chrono::steady_clock::now();
        // One transaction and one prepared statement for the whole fill, with a page cache large
        // enough that the transaction never spills (each spill syncs the journal).
        Dm->Select(QStringLiteral("PRAGMA cache_size = -262144"));
        TTransactionGuard tx(*Dm);
        for (int s = 0; s < Students; ++s)
            Dm->Write(QStringLiteral(
                          "INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"SEX\") VALUES (-1, ?, 'M')"),
                      {QStringLiteral("Uczeń %1").arg(s)});
        for (int p = 1; p <= Practices; ++p)
            Dm->Write(
                QStringLiteral(
                    "INSERT INTO \"practice\" (\"ID_STUDENT\", \"ID_GROUP\", \"CPM\") VALUES (?, -1, ?)"),
                {(p - 1) % Students + 1, 100.0 + p % 50});
        const QString insert =
            QStringLiteral("INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\", "
                           "\"KEY_NAME\", \"CNT\", \"CPM\", \"ACC\") VALUES (?, ?, ?, ?, ?, ?, ?)");
        for (int i = 0; i < rows; ++i) {
            const int practice = i / kKeysPerPractice + 1;
            const int key = 33 + i % kKeysPerPractice;
            Dm->Write(insert, {(practice - 1) % Students + 1, practice, key, QString(QChar(key)), 10 + i % 90,
                               150.0 + i % 100, 90.0 + i % 10});
        }
        tx.Commit();
        Dm->Select(QStringLiteral("PRAGMA cache_size = -16384"));
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
        std::fprintf(stderr, "filled %d netstat rows (%d students, %d practices) in %.2f s\n", rows, Students,
                     Practices, took.count());
    }
    ~TFilledStore() {
        Dm.reset();
        PrgReg = nullptr;
    }
};

// The filled databases; emptied before the application object goes.
std::map<int, std::unique_ptr<TFilledStore>> stores;

TFilledStore& Store(int rows) {
    auto& s = stores[rows];
    if (!s) {
        stores.clear(); // one filled database on disk at a time
        auto& fresh = stores[rows];
        fresh = std::make_unique<TFilledStore>(rows);
        return *fresh;
    }
    return *s;
}

void BM_SaveExercise(benchmark::State& state) {
    TFilledStore& store = Store(int(state.range(0)));
    TDM& dm = *store.Dm;
    int student = 1;
    for (auto _ : state) {
        student = student % store.Students + 1;
        const int previous = dm.LatestProfilePractice(student);
        const std::vector<TRecord> profile = dm.PreviousProfile(student, previous);
        benchmark::DoNotOptimize(profile.size());
        TTransactionGuard tx(dm);
        const qint64 practice =
            dm.Write(
                  QStringLiteral(
                      "INSERT INTO \"practice\" (\"ID_STUDENT\", \"ID_GROUP\", \"CPM\") VALUES (?, -1, ?)"),
                  {student, 123.0})
                .LastId;
        for (int k = 0; k < kKeysPerPractice; ++k) {
            TRecord n = dm.TbNetstat.NewRecord();
            n.SetInteger(QStringLiteral("ID_STUDENT"), student);
            n.SetInteger(QStringLiteral("ID_PRACTICE"), int(practice));
            n.SetInteger(QStringLiteral("KEY"), 33 + k);
            n.SetInteger(QStringLiteral("CNT"), 20);
            n.SetFloat(QStringLiteral("CPM"), 160);
            n.SetFloat(QStringLiteral("ACC"), 95);
            dm.TbNetstat.Append(n);
        }
        tx.Commit();
    }
}
BENCHMARK(BM_SaveExercise)
    ->Arg(1000)
    ->Arg(1000000)
    ->Repetitions(7)
    ->MinTime(0.5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Prints the usual table and then both medians and their ratio.
class TMedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Medians;    // wall time, commits' disk flushes included
    std::map<std::string, double> CpuMedians; // this process's own work
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports)
            if (r.aggregate_name == "median") {
                const std::string rows = r.run_name.args.substr(0, r.run_name.args.find('/'));
                Medians[rows] = r.GetAdjustedRealTime();
                CpuMedians[rows] = r.GetAdjustedCPUTime();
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
    for (const auto& [rows, ms] : reporter.Medians)
        std::printf("median with %s netstat rows: %.3f ms (cpu %.3f ms)\n", rows.c_str(), ms,
                    reporter.CpuMedians[rows]);
    if (reporter.Medians.count("1000") && reporter.Medians.count("1000000"))
        std::printf("ratio 10^6 / 10^3: %.2f (cpu %.2f); must be <= 2\n",
                    reporter.Medians["1000000"] / reporter.Medians["1000"],
                    reporter.CpuMedians["1000000"] / reporter.CpuMedians["1000"]);
    benchmark::Shutdown();
    return 0;
}

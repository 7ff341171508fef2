// The statistics window for a student with 100,000 practices (100 keys in the profile of each of
// the latest ones): from creating the page to its first paint, and each further tab (speed and
// accuracy charts, progress chart and heat map) from its click to the first paint of its chart.
// Prints one line a figure, "statwindow <what> median N ms", and the resident size after the
// fourth tab as "statwindow rss N MB".
#include "BenchSupport.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "resources/ZLIBArchive.h"
#include "stats/StatCharts.h"
#include "stats/Statistics.h"
#include "store/DataModule.h"
#include "ui/PageContext.h"
#include "ui/TyCheckbox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGraphicsView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kPractices = 100000;
// Practices 99,950 to 99,999 get one, and at 100 keys each that makes 5,000 netstat rows.
constexpr int kProfiled = 50; // the latest practices have a per-key profile
constexpr int kKeys = 100;
// Fill inserts a single student without reading back its id, so the history rows and the logon
// both rely on the first row of a new table getting 1.
constexpr int kStudent = 1;

using bench::TPaintWatch;

// The constructor hands raw pointers to these members to Context and to the globals PrgReg, DM,
// Translations and KeybList, so the object has to outlive every page built on it. Dir is declared
// first and therefore destroyed last, once nothing else here uses the folder.
struct TBenchStore {
    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    TZLBArchive Archive;
    TTranslations Messages;
    std::unique_ptr<TKeybList> Layouts;
    TPageContext Context;

    TBenchStore() {
        SetProgramFolder(Dir.path());
        QDir(Dir.path()).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        // The data module creates the tables; the history is written behind its back, faster.
        Dm = std::make_unique<TDM>(PrgReg);
        Dm->OpenDatabase();
        // Fill writes through a connection of its own, so the data module lets go of the file
        // first. It reopens it afterwards, because the logon needs the student that Fill has
        // inserted.
        Dm->CloseDatabase();
        Fill(Dir.path() + QStringLiteral("/data/") + TDM::DatabaseFileName());
        Dm->OpenDatabase();
        DM = Dm.get();
        if (Dm->Logon(-1, kStudent) != 0)
            std::fprintf(stderr, "logon failed\n");

        // Settings and database are temporary, but pictures, messages and keyboard layouts are
        // read from the program directory fixed at build time.
        const QString program = QString::fromUtf8(TYPORIA_BENCH_PROGRAM_DIR);
        Archive.SetArchiveName(program + QStringLiteral("/interface.zlb"));
        Archive.Open();
        Context.SetStores(Dm.get());
        Context.Settings = Settings.get();
        Context.Archive = &Archive;
        Archive.LoadWith("messages.txt",
                         [this](QIODevice& s) { Messages.LoadFromStream(s.readAll().toStdString()); });
        Translations = &Messages;
        Layouts = std::make_unique<TKeybList>(program + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
    }
    // The globals are cleared before the members they point at go. Dm was built on PrgReg, so it
    // is destroyed while the settings still exist.
    ~TBenchStore() {
        KeybList = nullptr;
        Translations = nullptr;
        DM = nullptr;
        Dm.reset();
        PrgReg = nullptr;
    }

    static void Fill(const QString& file) {
        QElapsedTimer took;
        took.start();
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
            db.setDatabaseName(file);
            db.open();
            QSqlQuery q(db);
            // SQLite does not change this setting inside a transaction, so it comes before BEGIN.
            // Without waits for the disk a power cut could ruin the file, which is no loss for a
            // throwaway database.
            q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            // One transaction for all rows; otherwise each insert would commit separately.
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral(
                "INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") VALUES (-1, "
                "'Ala', -1, 'W')"));
            // Both statements are prepared once and run many times. Values are bound by position,
            // so the addBindValue calls must keep the order of the question marks.
            QSqlQuery practice(db), net(db);
            practice.prepare(QStringLiteral(
                "INSERT INTO \"practice\" (\"ID_STUDENT\", \"ID_GROUP\", \"CPM\", \"ACCURACY\", \"COUNT\", "
                "\"DURATION\", \"DATE\", \"TYPE\", \"DESC\") VALUES (?, -1, ?, ?, 300, 120.0, ?, '1', "
                "'Teksty')"));
            net.prepare(
                QStringLiteral("INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\", "
                               "\"KEY_NAME\", \"CNT\", \"CPM\", \"ACC\") VALUES (?, ?, ?, ?, ?, ?, ?)"));
            const QDate first(2024, 1, 1);
            qint64 last = 0;
            for (int p = 0; p < kPractices; ++p) {
                practice.addBindValue(kStudent);
                // A sawtooth of 80 steps on a slow rise: practice 0 gets 120, practice 79 gets
                // 199.395, practice 80 drops back to 120.4, and the last one reaches 698.995.
                practice.addBindValue(120.0 + p % 80 + p / 200.0);
                practice.addBindValue(90.0 + p % 10);
                // Twelve practices a day: the last one, 99,999 / 12 = 8,333 days after the first,
                // puts the history's length at nearly 23 years.
                practice.addBindValue(first.addDays(p / 12).toString(Qt::ISODate));
                practice.exec();
                last = practice.lastInsertId().toLongLong();
                // The bound is 0 for the older practices, so the loop body runs only for the
                // profiled ones.
                for (int k = 0; k < (p >= kPractices - kProfiled ? kKeys : 0); ++k) {
                    // Codes 33 to 132; k = 32 gives 65, stored with the name "A".
                    const int key = 33 + k;
                    net.addBindValue(kStudent);
                    net.addBindValue(last);
                    net.addBindValue(key);
                    net.addBindValue(QString(QChar(key)));
                    net.addBindValue(10 + p);
                    net.addBindValue(150.0 + k);
                    net.addBindValue(90.0 + k % 10);
                    net.exec();
                }
            }
            // A single results row, pointing at the latest practice through the id left in last.
            q.prepare(QStringLiteral(
                "INSERT INTO \"results\" (\"ID_GROUP\", \"ID_STUDENT\", \"ID_PRACTICE\", \"CPM\", "
                "\"ACCURACY\") VALUES (-1, ?, ?, 180, 95)"));
            q.addBindValue(kStudent);
            q.addBindValue(last);
            q.exec();
            q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        // A connection may be removed only when no QSqlDatabase or QSqlQuery object uses it any
        // more, which is why those live in the inner block.
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        std::fprintf(stderr, "filled %d practices and %d netstat rows in %.1f s\n", kPractices,
                     kProfiled * kKeys, double(took.elapsed()) / 1000);
    }
};

// Filled once in main, after the application object exists, and shared by all benchmarks. main
// also empties it while the application is still alive.
std::unique_ptr<TBenchStore> store;

// Creating the page, showing it and letting it paint once.
void BM_OpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto page = std::make_unique<TStatForm>(store->Context);
        TPaintWatch watch;
        // The page itself is covered by its background picture, which paints first.
        page->findChild<QWidget*>(QStringLiteral("TyImage1"))->installEventFilter(&watch);
        page->show();
        // The limit counts passes of the event loop, not time, so a page that never paints ends in
        // a message instead of a hang.
        for (int i = 0; i < 1000 && !watch.Painted; ++i)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (!watch.Painted)
            std::fprintf(stderr, "the page never painted\n");
        page.reset();
        QCoreApplication::processEvents();
        // The library stops the timer itself when the loop ends, so it must be running again by
        // then.
        state.ResumeTiming();
    }
}
// Each repetition opens one new page, so the median is taken over nine separate openings.
BENCHMARK(BM_OpenToFirstPaint)->Repetitions(9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Where a tab's content paints: a chart on its view's viewport, the summary on its page.
QWidget* PaintTarget(TStatForm& page, int tab) {
    QWidget* content = nullptr;
    switch (tab) {
    case 1:
        content = page.DBChart1;
        break;
    case 2:
        content = page.DBChart2;
        break;
    default:
        content = page.ProgressChart;
    }
    // A scroll area gets its paint events on the viewport, so a filter on the view itself would
    // miss them. Content without a graphics view is watched directly.
    auto* view = content->findChild<QGraphicsView*>();
    return view ? view->viewport() : content;
}

// One tab of an open page, from the click to its chart's first paint (the page starts on "0").
void BM_Tab(benchmark::State& state) {
    const int tab = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<TStatForm>(store->Context);
        page->show();
        // Works off the events of showing the page, so that they do not count towards the tab.
        QCoreApplication::processEvents();
        TPaintWatch watch;
        PaintTarget(*page, tab)->installEventFilter(&watch);
        // The index is the tab number: BM_Tab/1 clicks TyCheckbox2 and waits for DBChart1.
        TTyCheckbox* const boxes[] = {page->TyCheckbox1, page->TyCheckbox2, page->TyCheckbox3,
                                      page->TyCheckbox4};
        state.ResumeTiming();
        page->TabClick(boxes[tab]);
        for (int i = 0; i < 1000 && !watch.Painted; ++i)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (!watch.Painted)
            std::fprintf(stderr, "tab %d never painted\n", tab);
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Tab)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Repetitions(9)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The second field of statm is the resident size in pages: 25,600 pages of 4,096 bytes give 100
// MB. The result is 0 if the file cannot be read.
double ResidentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

class TMedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Medians;
    void ReportRuns(const std::vector<Run>& reports) override {
        // Single runs have an empty aggregate name and are passed over. The key leaves out the
        // repetition and iteration parts of the full name, giving "BM_Tab/1", or plain
        // "BM_OpenToFirstPaint" where there is no argument.
        for (const Run& r : reports)
            if (r.aggregate_name == "median")
                Medians[r.run_name.function_name +
                        (r.run_name.args.empty() ? std::string() : "/" + r.run_name.args)] =
                    r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

int main(int argc, char** argv) {
    // Lets the benchmark run without a display, unless the caller has chosen a platform.
    // QApplication picks its platform plugin when constructed, so this must come first.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    store = std::make_unique<TBenchStore>();
    TMedianReporter reporter;
    // The fourth tab first, while the heap is fresh: what the history costs in memory.
    double before = 0, after = 0;
    {
        TStatForm page(store->Context);
        page.show();
        QCoreApplication::processEvents();
        // Taken with the page already shown, so the difference covers the fourth tab alone.
        before = ResidentMb();
        page.TabClick(page.TyCheckbox4);
        QCoreApplication::processEvents();
        after = ResidentMb();
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    store.reset();
    const auto median = [&reporter](const char* name) {
        const auto it = reporter.Medians.find(name);
        // A benchmark left out by a filter on the command line has no median and is printed as
        // -1.0.
        return it == reporter.Medians.end() ? -1.0 : it->second;
    };
    // The console reporter leaves its colour reset without a newline: each figure on a line of its own.
    std::printf("\n");
    std::printf("statwindow open median %.1f ms\n", median("BM_OpenToFirstPaint"));
    std::printf("statwindow speed tab median %.1f ms\n", median("BM_Tab/1"));
    std::printf("statwindow accuracy tab median %.1f ms\n", median("BM_Tab/2"));
    std::printf("statwindow progress tab median %.1f ms\n", median("BM_Tab/3"));
    std::printf("statwindow progress tab rss +%.1f MB\n", after - before);
    benchmark::Shutdown();
    return 0;
}

// Opening the statistics window for a student with 10,000 practices and 10^6 netstat rows (100
// keys per practice), from creating the page to its first paint; and opening its fourth tab
// (progress chart and heat map) on top. Prints "median N ms" of the first, then the tab's median.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "resources/ZLIBArchive.h"
#include "stats/Statistics.h"
#include "store/DataModule.h"
#include "ui/TyCheckbox.h"
#include "ui/UiContext.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>

namespace {

constexpr int kPractices = 10000;
constexpr int kKeys = 100;
constexpr int kStudent = 1;

// Paint events of one widget, counted.
class TPaintWatch : public QObject {
public:
    bool Painted = false;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

struct TBenchStore {
    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    std::unique_ptr<TDM> Dm;
    TZLBArchive Archive;
    TTranslations Messages;
    std::unique_ptr<TKeybList> Layouts;

    TBenchStore() {
        SetProgramFolder(Dir.path());
        QDir(Dir.path()).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        // The data module creates the tables; the history is written behind its back, faster.
        Dm = std::make_unique<TDM>(PrgReg);
        Dm->OpenDatabase();
        Dm->CloseDatabase();
        Fill(Dir.path() + QStringLiteral("/data/") + TDM::DatabaseFileName());
        Dm->OpenDatabase();
        DM = Dm.get();
        if (Dm->Logon(-1, kStudent) != 0)
            std::fprintf(stderr, "logon failed\n");

        const QString program = QString::fromUtf8(TYPORIA_BENCH_PROGRAM_DIR);
        Archive.SetArchiveName(program + QStringLiteral("/interface.zlb"));
        Archive.Open();
        SetInterfaceArchive(&Archive);
        Archive.LoadWith("messages.txt",
                         [this](QIODevice& s) { Messages.LoadFromStream(s.readAll().toStdString()); });
        Translations = &Messages;
        Layouts = std::make_unique<TKeybList>(program + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
    }
    ~TBenchStore() {
        KeybList = nullptr;
        Translations = nullptr;
        SetInterfaceArchive(nullptr);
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
            q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
            q.exec(QStringLiteral("BEGIN"));
            q.exec(QStringLiteral(
                "INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") VALUES (-1, "
                "'Ala', -1, 'W')"));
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
                practice.addBindValue(120.0 + p % 80 + p / 200.0);
                practice.addBindValue(90.0 + p % 10);
                practice.addBindValue(first.addDays(p / 12).toString(Qt::ISODate));
                practice.exec();
                last = practice.lastInsertId().toLongLong();
                for (int k = 0; k < kKeys; ++k) {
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
            q.prepare(QStringLiteral(
                "INSERT INTO \"results\" (\"ID_GROUP\", \"ID_STUDENT\", \"ID_PRACTICE\", \"CPM\", "
                "\"ACCURACY\") VALUES (-1, ?, ?, 180, 95)"));
            q.addBindValue(kStudent);
            q.addBindValue(last);
            q.exec();
            q.exec(QStringLiteral("COMMIT"));
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("fill"));
        std::fprintf(stderr, "filled %d practices and %d netstat rows in %.1f s\n", kPractices,
                     kPractices * kKeys, double(took.elapsed()) / 1000);
    }
};

std::unique_ptr<TBenchStore> store;

// Creating the page, showing it and letting it paint once.
void BM_OpenToFirstPaint(benchmark::State& state) {
    for (auto _ : state) {
        auto page = std::make_unique<TStatForm>();
        TPaintWatch watch;
        // The page itself is covered by its background picture, which paints first.
        page->findChild<QWidget*>(QStringLiteral("TyImage1"))->installEventFilter(&watch);
        page->show();
        for (int i = 0; i < 1000 && !watch.Painted; ++i)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (!watch.Painted)
            std::fprintf(stderr, "the page never painted\n");
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToFirstPaint)->Repetitions(9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The fourth tab of an open page: reading the history and the profile, the charts, first paint.
void BM_FourthTab(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto page = std::make_unique<TStatForm>();
        page->show();
        QCoreApplication::processEvents();
        TPaintWatch watch;
        // A chart paints on its view's viewport.
        page->findChild<QGraphicsView*>(QStringLiteral("ProgressChart"))
            ->viewport()
            ->installEventFilter(&watch);
        state.ResumeTiming();
        page->TabClick(page->TyCheckbox4);
        for (int i = 0; i < 1000 && !watch.Painted; ++i)
            QCoreApplication::processEvents();
        state.PauseTiming();
        if (!watch.Painted)
            std::fprintf(stderr, "the fourth tab never painted\n");
        page.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FourthTab)->Repetitions(9)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

class TMedianReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> Medians;
    void ReportRuns(const std::vector<Run>& reports) override {
        for (const Run& r : reports)
            if (r.aggregate_name == "median")
                Medians[r.run_name.function_name] = r.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(reports);
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    store = std::make_unique<TBenchStore>();
    TMedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    store.reset();
    std::printf("median %.1f ms\n", reporter.Medians["BM_OpenToFirstPaint"]);
    std::printf("fourth tab median %.1f ms\n", reporter.Medians["BM_FourthTab"]);
    benchmark::Shutdown();
    return 0;
}

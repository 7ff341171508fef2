// What the check of a database at start costs: PRAGMA quick_check against integrity_check on a
// classroom database of about 400 MB (40 students, their practices with per-key statcalc and netstat
// rows, in the program's own tables and indexes), and a whole OpenDatabase on it. The file is made
// once, outside the timing; TYPORIA_INTEGRITY_MB sets another size.
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "store/DataModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <sqlite3.h>
#include <string>

namespace {

constexpr int kStudents = 40;
// More than the 26 letters used as keys, so each practice has a to d twice.
constexpr int kKeysPerPractice = 30;

// The database that all three benchmarks share, with the settings and the folder it needs. PrgReg
// points into this object for as long as it lives.
struct TClassroom {
    QTemporaryDir Dir;
    std::unique_ptr<TPrgReg> Settings;
    QString File;

    TClassroom() {
        SetProgramFolder(Dir.path());
        QDir(Dir.path()).mkpath(QStringLiteral("data"));
        Settings = std::make_unique<TPrgReg>(Dir.path() + QStringLiteral("/typoria.ini"));
        PrgReg = Settings.get();
        { // the program makes its schema
            // The data module goes at the end of this block, before the file is opened directly
            // through SQLite below.
            TDM dm(PrgReg);
            dm.OpenDatabase();
        }
        File = Dir.path() + QStringLiteral("/data/typoria.db");
        // The cast comes before the multiplication, so sizes of 2048 MB and more do not overflow
        // an int. The default is 419,430,400 bytes.
        const qint64 wantBytes = qint64(qEnvironmentVariableIsSet("TYPORIA_INTEGRITY_MB")
                                            ? qEnvironmentVariableIntValue("TYPORIA_INTEGRITY_MB")
                                            : 400) *
                                 1024 * 1024;
        sqlite3* db = nullptr;
        sqlite3_open_v2(QFile::encodeName(File).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
        // A negative cache_size is in KiB, here 256 MB. The rows go in within large transactions,
        // as a commit for each row would make the filling very slow.
        sqlite3_exec(db, "PRAGMA cache_size = -262144; BEGIN", nullptr, nullptr, nullptr);
        for (int s = 0; s < kStudents; ++s) {
            const std::string sql =
                "INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"SEX\") VALUES (1, 'Uczeń " +
                std::to_string(s) + "', 'M')";
            sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        }
        // Prepared once and run again for each row, which saves parsing the SQL each time.
        sqlite3_stmt *practice = nullptr, *calc = nullptr, *net = nullptr;
        sqlite3_prepare_v2(
            db,
            "INSERT INTO \"practice\" (\"ID_STUDENT\", \"ID_GROUP\", \"CPM\", \"ACCURACY\", "
            "\"COUNT\", \"DATE\", \"TYPE\", \"DESC\", \"FILENAME\") VALUES (?, 1, ?, 95.5, 300, "
            "'2026-11-05', '1', 'Teksty', 'courses/texts/t_03.txt')",
            -1, &practice, nullptr);
        sqlite3_prepare_v2(
            db,
            "INSERT INTO \"statcalc\" (\"ID_PRACTICE\", \"KEY\", \"CPM\", \"ACCURACY\", "
            "\"ERRORS\", \"COUNT\", \"STDEV\", \"VARIANCE\", \"ID_STUDENT\") VALUES (?, ?, ?, ?, "
            "1, 10, 31.5, 992.25, ?)",
            -1, &calc, nullptr);
        sqlite3_prepare_v2(db,
                           "INSERT INTO \"netstat\" (\"ID_STUDENT\", \"ID_PRACTICE\", \"KEY\", \"KEY_NAME\", "
                           "\"CNT\", \"CPM\", \"ACC\") VALUES (?, ?, ?, ?, ?, ?, ?)",
                           -1, &net, nullptr);
        // The size of the file ends the loop, looked at every 2000 practices. Rows still in
        // SQLite's cache do not show in it yet, so the database can end up somewhat larger than
        // asked.
        for (int p = 0;; ++p) {
            if (p % 2000 == 0 && QFileInfo(File).size() >= wantBytes)
                break;
            // Deals the practices out in turn: practice 0 goes to student 1, 39 to student 40, 40
            // to student 1 again. It relies on the ids running from 1 to 40.
            const int student = 1 + p % kStudents;
            sqlite3_bind_int(practice, 1, student);
            sqlite3_bind_double(practice, 2, 150.0 + p % 50);
            sqlite3_step(practice);
            // A statement must be reset before its values can be bound anew for the next row.
            sqlite3_reset(practice);
            // Read before the inserts below, since each of them changes the last row id.
            const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
            for (int k = 0; k < kKeysPerPractice; ++k) {
                const int key = 'a' + k % 26;
                sqlite3_bind_int64(calc, 1, id);
                sqlite3_bind_int(calc, 2, key);
                sqlite3_bind_double(calc, 3, 140.0 + k + p % 7);
                sqlite3_bind_double(calc, 4, 90.0 + k % 10);
                sqlite3_bind_int(calc, 5, student);
                sqlite3_step(calc);
                sqlite3_reset(calc);
                const char name[2] = {char(key), 0};
                sqlite3_bind_int(net, 1, student);
                sqlite3_bind_int64(net, 2, id);
                sqlite3_bind_int(net, 3, key);
                // SQLITE_STATIC makes no copy of the text; name stays alive until the row has been
                // written.
                sqlite3_bind_text(net, 4, name, 1, SQLITE_STATIC);
                sqlite3_bind_int(net, 5, 10 + p % 100);
                sqlite3_bind_double(net, 6, 150.0 + k);
                sqlite3_bind_double(net, 7, 90.0 + k % 10);
                sqlite3_step(net);
                sqlite3_reset(net);
            }
            // Commits after every 20,000 practices, which with their 60 key rows each are
            // 1,220,000 rows.
            if (p % 20000 == 19999)
                sqlite3_exec(db, "COMMIT; BEGIN", nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // SQLite does not close a connection that still has unfinalized statements, so they go
        // first.
        sqlite3_finalize(practice);
        sqlite3_finalize(calc);
        sqlite3_finalize(net);
        sqlite3_close(db);
        std::fprintf(stderr, "classroom database: %.0f MB\n", double(QFileInfo(File).size()) / (1024 * 1024));
    }
    ~TClassroom() {
        // Runs before the members are destroyed, so PrgReg is cleared while Settings still exists.
        PrgReg = nullptr;
        SetProgramFolder(QString());
    }
};

// Built at the first call and kept until the program ends. The benchmarks make that call before
// their timed loops, so the filling is not measured.
TClassroom& Classroom() {
    static TClassroom c;
    return c;
}

void RunPragma(benchmark::State& state, const char* pragma) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(QFile::encodeName(Classroom().File).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    std::string verdict;
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, pragma, -1, &st, nullptr);
        // Only the first row is read: "ok" for a sound database, otherwise the first problem
        // found. It becomes the label beside the time.
        if (sqlite3_step(st) == SQLITE_ROW)
            verdict = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    state.SetLabel(verdict);
}

void BM_QuickCheck(benchmark::State& state) {
    RunPragma(state, "PRAGMA quick_check(1)");
}
void BM_IntegrityCheck(benchmark::State& state) {
    RunPragma(state, "PRAGMA integrity_check(1)");
}
// What the student waits for at start: the check and everything else opening does.
void BM_OpenDatabase(benchmark::State& state) {
    // Makes sure the file and PrgReg are there before the timing starts, also when a filter
    // selects this benchmark alone.
    Classroom();
    for (auto _ : state) {
        // Made and destroyed in each iteration, so closing is part of the time as well.
        TDM dm(PrgReg);
        dm.OpenDatabase();
    }
}

// A fixed three iterations, because one pass over a database of this size is long and the library
// would otherwise choose the number itself.
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_IntegrityCheck)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A classroom under load: 30 workstations, each a separate process, log on, save an exercise of 80
// keystrokes every few seconds the way the lesson window saves it, and log off again; for 60 s
// against a PostgreSQL server and 60 s against a shared SQLite folder. Prints, for each, saves per
// second, the 99th percentile of the save's latency and the lock retries, and last `lost N`: the
// rows of committed saves missing at the end, over both runs (row counts checked).
//
//   classroom_bench [--seconds S] [--workstations N] [--host H --port P --dbname D --user U]
//
// With --growth it measures instead a classroom's size, on the local database and on a shared
// folder's (all students in the configured group), with 10, 10,000 and 100,000 students: the start (opening
// the database and logging the last student on), the students window from its creation to its first paint,
// and its OK (choosing and logging on). One line a figure: "growth <local|shared> <what> <students> students
// median N ms".
//
// Without a server it runs itself inside a throw-away cluster (scripts/pg-cluster.sh, durable).
// The password of a given server comes from libpq's password file, as the program's does.
#include "BenchSupport.h"
#include "app/logon.h"
#include "common/OptionKeys.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "resources/ZLIBArchive.h"
#include "stats/ExerciseSave.h"
#include "store/DataModule.h"
#include "ui/PageContext.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <unistd.h>

namespace {

// Where the PostgreSQL run connects. An empty Host tells main that no server was given on the
// command line. The SQLite run gets the same struct, but WriteSettings takes nothing from it.
struct TServer {
    QString Host, Database, User;
    int Port = 0;
};

// Writes the settings that the parent and its worker processes share: each worker opens the same
// typoria.ini, so all of them reach the same database. Run calls this before it makes its own
// TPrgReg on that file.
void WriteSettings(const QString& folder, TDbEngine engine, const TServer& server) {
    TPrgReg ini(folder + QStringLiteral("/typoria.ini"));
    if (engine == TDbEngine::PostgreSQL) {
        ini.Write(OptKeys::DBEngine, QStringLiteral("postgresql"));
        ini.Write(OptKeys::DBHost, server.Host);
        ini.Write(OptKeys::DBPort, server.Port);
        ini.Write(OptKeys::DBName, server.Database);
        ini.Write(OptKeys::DBUser, server.User);
    }
    // SQLite: the program folder's "data", which every workstation process opens.
}

// ---- one workstation ----------------------------------------------------------------------

int Worker(const QString& folder, int student, int seconds) {
    // The folder is the one Run prepared, with the ini, the schema and the student already in
    // place; a worker creates none of them.
    SetProgramFolder(folder);
    TPrgReg settings(folder + QStringLiteral("/typoria.ini"));
    PrgReg = &settings;
    // Seeded by the student's number, so each workstation draws its own sequence of pauses and
    // keys and draws the same one on a repeated run with the same numbers: student 1 gets 7919,
    // student 2 gets 15838.
    std::mt19937 rng(unsigned(student) * 7919u);
    // Pauses and key intervals are in milliseconds. With 2 to 4 s between saves, 30 workstations
    // offer at most about 10 saves a second on average, so the rate printed at the end reflects
    // this pacing as well as the database.
    std::uniform_int_distribution<int> pause(2000, 4000), saves(3, 6), letter(0, 25), interval(120, 400);
    std::uniform_int_distribution<int> percent(0, 99);
    std::vector<long long> latencies;
    std::vector<int> practices;
    long long retries = 0;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    // The end is tested before each logon and each save, not during a pause, so a worker can run
    // on past it by one pause and one save.
    const qint64 end = qint64(seconds) * 1000;
    try {
        TDM dm(PrgReg);
        dm.OpenDatabase();
        while (clock.elapsed() < end) {
            // Anything but 0 means the logon did not succeed. It counts as a retry and is tried
            // again after 200 ms until the time is up.
            if (dm.Logon(-1, student) != 0) {
                ++retries;
                QThread::msleep(200);
                continue;
            }
            // The number of saves is drawn once for each logon; the clock is tested as well, so a
            // session can end with fewer.
            for (int n = saves(rng); n > 0 && clock.elapsed() < end; --n) {
                // Stands for the time spent typing. It comes before the save's timer starts, so it
                // is not part of the latency.
                QThread::msleep(ulong(pause(rng)));
                TStatList list(0, 1, "classroom_bench", "", "Obciążenie klasy");
                for (int k = 0; k < 80; ++k) {
                    // Every sixth key is a space (k = 5, 11, ... 77, which makes 13 of the 80);
                    // the others are random letters.
                    const uint8_t expected = k % 6 == 5 ? uint8_t(' ') : uint8_t('a' + letter(rng));
                    // In about 3 of 100 keys a second letter is drawn as the one typed by mistake;
                    // 0 stands for no mistake.
                    const uint8_t typed = percent(rng) < 3 ? uint8_t('a' + letter(rng)) : 0;
                    // The mistaken letter can happen to be the expected one. That is no error, so
                    // it is passed as 0 too.
                    list.AddKey(expected, typed == expected ? 0 : typed, interval(rng));
                }
                // Runs from the first attempt until the save succeeds, so the latency includes the
                // failed attempts before it, as the person at the workstation would feel them.
                QElapsedTimer t;
                t.start();
                TSaveOutcome out = SaveExercise(list, dm);
                // Up to three further attempts with the same list, four in all, each counted as a
                // retry.
                for (int again = 0; out.Status != TSaveStatus::Saved && again < 3; ++again) {
                    ++retries;
                    out = SaveExercise(list, dm);
                }
                if (out.Status == TSaveStatus::Saved) {
                    // Kept in microseconds; Run divides by 1000 to print milliseconds.
                    latencies.push_back(t.nsecsElapsed() / 1000);
                    // The id is the claim that this save was committed. Run later looks for
                    // exactly these ids in the database, so an id may be added only after the
                    // status says Saved.
                    practices.push_back(out.Practice.AsInteger(QStringLiteral("ID_PRACTICE")));
                } else {
                    // A save that fails all its attempts is reported as failed and adds no id, so
                    // it cannot count as lost.
                    ++failed;
                    std::fprintf(stderr, "workstation %d: %s\n", student,
                                 out.Message.toLocal8Bit().constData());
                }
            }
            dm.Logoff();
            QThread::msleep(300);
        }
        // Adds the lock retries the data module counted itself to the logons and saves repeated
        // above.
        retries += dm.LockRetries();
        dm.CloseDatabase();
    } catch (const std::exception& e) {
        // After an exception no figures go to standard output; the parent sees the message and the
        // exit code 1.
        std::fprintf(stderr, "workstation %d: %s\n", student, e.what());
        return 1;
    }
    // Printed only after the work is done, so that output does not disturb the timing. Run tells
    // the lines apart by their first word and their number of words, so a change of format here
    // needs the same change there.
    std::printf("failed %d retries %lld\n", failed, retries);
    for (long long l : latencies)
        std::printf("latency %lld\n", l);
    for (int p : practices)
        std::printf("practice %d\n", p);
    return 0;
}

// ---- the classroom ----------------------------------------------------------------------

struct TRunResult {
    // Committed saves, counted by the latency lines the workers print.
    int Saves = 0;
    int Failed = 0;
    // Failed logons, repeated saves and the data module's own lock retries, summed over the
    // workstations.
    long long Retries = 0;
    double SavesPerSecond = 0;
    // Stays 0 when no save was committed.
    double P99Ms = 0;
    // Failed checks of committed saves against the database; main adds up both runs and ends with
    // 1 if the sum is not 0.
    long long Lost = 0;
};

// Prepares a folder and the students, starts one process for each student, gathers what the
// processes print, and then opens the database anew to compare its rows with the ids reported as
// committed.
TRunResult Run(const char* self, TDbEngine engine, const TServer& server, int workstations, int seconds) {
    TRunResult result;
    // Holds the ini and, for SQLite, the database. It is removed when Run returns, so the check of
    // the rows has to happen in here.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("data"));
    WriteSettings(dir.path(), engine, server);
    SetProgramFolder(dir.path());
    TPrgReg settings(dir.path() + QStringLiteral("/typoria.ini"));
    PrgReg = &settings;
    std::vector<int> students;
    {
        // The database is opened, filled with the students and closed before any worker starts, so
        // the workers do not compete to set it up and each finds its student.
        TDM dm(PrgReg);
        dm.OpenDatabase();
        for (int i = 0; i < workstations; ++i)
            students.push_back(
                dm.AddStudent(QStringLiteral("Stanowisko %1").arg(i + 1), QStringLiteral("W"), -1).Student);
        dm.CloseDatabase();
    }

    // QProcess can be neither copied nor moved, hence the pointers. procs[i] belongs to
    // students[i]; the reading loop relies on the same order.
    std::vector<std::unique_ptr<QProcess>> procs;
    QElapsedTimer wall;
    wall.start();
    for (int s : students) {
        auto p = std::make_unique<QProcess>();
        // Keeps error messages out of the lines that are parsed as figures.
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->setProcessEnvironment(QProcessEnvironment::systemEnvironment());
        // Starts this same program again. The four arguments must match what main expects of a
        // worker: "--worker", folder, student, seconds.
        p->start(QString::fromLocal8Bit(self),
                 {QStringLiteral("--worker"), dir.path(), QString::number(s), QString::number(seconds)});
        procs.push_back(std::move(p));
    }
    std::vector<long long> latencies;
    std::map<int, std::vector<int>> saved; // by student
    for (size_t i = 0; i < procs.size(); ++i) {
        QProcess& p = *procs[i];
        // Waits without a limit, one process after another; the total wait is that of the slowest.
        p.waitForFinished(-1);
        std::fputs(p.readAllStandardError().constData(), stderr);
        if (p.exitCode() != 0)
            std::fprintf(stderr, "workstation %d ended with %d\n", students[i], p.exitCode());
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            // The number of fields is tested along with the first word, which also passes over the
            // empty piece after the last line break. "failed 0 retries 3" has four fields: f[1] is
            // 0 and f[3] is 3.
            const QList<QByteArray> f = line.split(' ');
            if (f.size() == 4 && f[0] == "failed") {
                result.Failed += f[1].toInt();
                result.Retries += f[3].toLongLong();
            } else if (f.size() == 2 && f[0] == "latency") {
                latencies.push_back(f[1].toLongLong());
            } else if (f.size() == 2 && f[0] == "practice") {
                saved[students[i]].push_back(f[1].toInt());
            }
        }
    }
    // Includes starting the processes and the last worker's overrun, so the rate comes out a
    // little below that of the busy phase alone.
    const double elapsed = wall.elapsed() / 1000.0;
    result.Saves = int(latencies.size());
    result.SavesPerSecond = result.Saves / std::max(elapsed, 1.0);
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        // With 250 latencies the index is 247, the 248th smallest. The min keeps the index inside
        // the list.
        result.P99Ms = latencies[std::min(latencies.size() - 1, size_t(latencies.size() * 0.99))] / 1000.0;
    }

    // Every committed save must be there with its per-key rows, and nothing more.
    TDM dm(PrgReg);
    // A new connection, opened after all workers have ended, reads what the database really holds.
    dm.OpenDatabase();
    for (int s : students) {
        const std::vector<int>& ids = saved[s];
        const auto records = dm.PracticeRecords(s);
        std::set<int> stored;
        for (const TRecord& r : records)
            stored.insert(r.AsInteger(QStringLiteral("ID_PRACTICE")));
        int found = 0;
        for (int id : ids) {
            // found counts the rows that are present even if their profile is empty, so the
            // comparison with records.size() below sees only rows that no worker reported.
            if (!stored.count(id))
                ++result.Lost; // the practice row
            else if (++found, dm.ProfileRows(s, id).empty())
                ++result.Lost; // its per-key profile
        }
        // A row nobody reported committed would be a save told as failed that was kept after all.
        if (records.size() > size_t(found))
            std::fprintf(stderr, "student %d: %zu rows more than committed saves\n", s,
                         records.size() - found);
        // The worker saves one after another, so the last id is the newest, and the result kept
        // for the student must come from it. A student without a committed save has nothing to
        // compare.
        if (!ids.empty() && dm.ResultsPractice(-1, s) != ids.back())
            ++result.Lost;
    }
    dm.CloseDatabase();
    // settings is local to this call, so the global pointer must not outlive it.
    PrgReg = nullptr;
    return result;
}

// Makes an empty database for the run, dropping one left by an earlier run. main calls it only for
// a server taken from the environment; a database named along with --host is left as it is.
bool CreateDatabase(const TServer& server) {
    bool ok;
    {
        // The connection and the query live in this inner block because Qt wants every object
        // using a connection gone before removeDatabase.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(server.Host);
        db.setPort(server.Port);
        db.setUserName(server.User);
        // PostgreSQL does not drop the database a session is connected to, so the session uses the
        // standard "postgres" one.
        db.setDatabaseName(QStringLiteral("postgres"));
        ok = db.open();
        if (ok) {
            QSqlQuery q(db);
            // Silences the notice that DROP ... IF EXISTS gives when there is nothing to drop.
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(server.Database));
            ok = q.exec(QStringLiteral("CREATE DATABASE %1").arg(server.Database));
        }
        if (!ok)
            std::fprintf(stderr, "cannot create the database: %s\n",
                         db.lastError().text().toLocal8Bit().constData());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return ok;
}

// ---- a classroom's size ---------------------------------------------------------------------

using bench::TPaintWatch;

// `students` students; in a shared database all in one group, which the database shows. Returns
// the students' group.
int FillStudents(const QString& file, int students, bool shared) {
    // Stays -1, meaning no group, for the local database; Growth passes the value on to Logon.
    int group = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        // The filling is not measured, so it need not wait for the disk.
        q.exec(QStringLiteral("PRAGMA synchronous = OFF"));
        // One transaction for all rows; otherwise each of up to 100,000 inserts would be a commit
        // of its own.
        q.exec(QStringLiteral("BEGIN"));
        if (shared) {
            q.exec(QStringLiteral("INSERT INTO \"group\" (\"NAME\", \"DATE\") VALUES ('1a', '2026-09-01')"));
            group = q.lastInsertId().toInt();
            q.prepare(QStringLiteral("INSERT INTO \"config\" (\"PARAM\", \"VALUE\") VALUES ('id_group', ?)"));
            q.addBindValue(QString::number(group));
            q.exec();
        }
        q.prepare(QStringLiteral(
            "INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") VALUES (?, ?, -1, ?)"));
        for (int i = 0; i < students; ++i) {
            q.addBindValue(group);
            q.addBindValue(QStringLiteral("Uczeń %1").arg(i + 1));
            q.addBindValue(i % 2 ? QStringLiteral("W") : QStringLiteral("M"));
            q.exec();
        }
        q.exec(QStringLiteral("COMMIT"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    return group;
}

// Takes a copy, so the caller's order stays. Of 7 values it gives the fourth smallest, of an even
// number the upper of the middle two, and -1 when there are none.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

int Growth() {
    // The texts come from the shipped program's folder and are read once, before the program
    // folder is pointed at temporary ones below.
    const QString program = QString::fromUtf8(TYPORIA_BENCH_PROGRAM_DIR);
    TZLBArchive archive;
    archive.SetArchiveName(program + QStringLiteral("/interface.zlb"));
    archive.Open();
    TTranslations messages;
    archive.LoadWith("messages.txt",
                     [&messages](QIODevice& s) { messages.LoadFromStream(s.readAll().toStdString()); });
    // Points to a local object, so it is cleared again before the return.
    Translations = &messages;
    constexpr int kRounds = 7;
    for (const bool shared : {false, true})
        for (const int students : {10, 10000, 100000}) {
            // Each of the six cases gets a folder and a database of its own, so no case sees
            // another's students.
            QTemporaryDir dir;
            SetProgramFolder(dir.path());
            QDir(dir.path()).mkpath(QStringLiteral("data"));
            TPrgReg settings(dir.path() + QStringLiteral("/typoria.ini"));
            PrgReg = &settings;
            // A classroom's database lies in a shared folder (here one of the machine's own).
            const QString folder =
                dir.path() + (shared ? QStringLiteral("/shared") : QStringLiteral("/data"));
            if (shared) {
                QDir(dir.path()).mkpath(QStringLiteral("shared"));
                settings.Write(OptKeys::DBLocal, false);
                settings.Write(OptKeys::DBPath, folder);
            }
            int group = -1;
            {
                // Opening creates the schema; the database is closed again before FillStudents
                // writes to the file over its own connection.
                TDM dm(PrgReg);
                dm.OpenDatabase();
                dm.CloseDatabase();
                group =
                    FillStudents(folder + QStringLiteral("/") + TDM::DatabaseFileName(), students, shared);
            }
            // The last student is one in the middle of the list.
            const int last = students / 2 + 1;
            // Used as a student id: the filling of a new database is relied on to number the
            // students from 1 upwards. For 10 students it is 6, for 100,000 it is 50,001.
            settings.Write(OptKeys::LastID_STUDENT, last);
            std::vector<double> start, window, logon;
            for (int round = 0; round < kRounds; ++round) {
                // The first figure covers making the data module, opening the database and logging
                // on; logging off falls outside it.
                QElapsedTimer t;
                t.start();
                TDM dm(PrgReg);
                dm.OpenDatabase();
                const bool started = dm.Logon(group, last) == 0;
                start.push_back(double(t.nsecsElapsed()) / 1e6);
                dm.Logoff();
                if (!started)
                    std::fprintf(stderr, "the start's logon failed\n");

                TPageContext context;
                context.SetStores(&dm);
                context.Settings = &settings;
                context.Archive = &archive;
                // The second figure starts before the form is made, so filling the list of
                // students is part of it.
                t.restart();
                auto form = std::make_unique<TLogonForm>(context);
                TPaintWatch watch;
                // The list is what the student waits for (the dialog itself is covered by its pages).
                form->StudentsBox1->installEventFilter(&watch);
                form->show();
                // A limit of its own, so that a window that does not paint ends the wait after 5 s
                // instead of hanging the benchmark.
                QElapsedTimer limit;
                limit.start();
                // No event loop runs here, so the events that lead to the paint have to be
                // processed by hand.
                while (!watch.Painted && limit.elapsed() < 5000)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                window.push_back(double(t.nsecsElapsed()) / 1e6);
                if (!watch.Painted || form->StudentsBox1->count() != students)
                    std::fprintf(stderr, "the window painted %d, showing %d of %d students\n",
                                 int(watch.Painted), form->StudentsBox1->count(), students);
                // Chooses the entry at the far end of the list, before the timer restarts, so the
                // third figure holds only the OK handler with its logon.
                form->StudentsBox1->setCurrentIndex(form->StudentsBox1->count() - 1);
                t.restart();
                form->EnterBtn1Click();
                logon.push_back(double(t.nsecsElapsed()) / 1e6);
                if (!form->LoggedOn())
                    std::fprintf(stderr, "the window's logon failed\n");
                // The form works on the data module through the context, so it goes before the
                // database is closed.
                form.reset();
                dm.CloseDatabase();
            }
            const char* kind = shared ? "shared" : "local";
            std::printf("growth %s start %d students median %.1f ms\n", kind, students, Median(start));
            std::printf("growth %s students window %d students median %.1f ms\n", kind, students,
                        Median(window));
            std::printf("growth %s logon %d students median %.1f ms\n", kind, students, Median(logon));
            // Shows each case's figures as soon as they are known, even when the output goes to a
            // file.
            std::fflush(stdout);
            PrgReg = nullptr;
        }
    Translations = nullptr;
    return 0;
}

} // namespace

// One program in three roles: the growth measurement, a single workstation started by Run, and the
// parent that runs the classroom.
int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == "--growth") {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // The growth measurement shows widgets and needs a QApplication; the other roles do
        // without a display.
        QApplication app(argc, argv);
        return Growth();
    }
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--worker"))
        return Worker(args[1], args[2].toInt(), args[3].toInt());

    int seconds = 60, workstations = 30;
    TServer server;
    // Options are read in pairs. An unknown name is passed over with its value, and a last option
    // without a value is not read.
    for (int i = 0; i + 1 < args.size(); i += 2) {
        const QString& k = args[i];
        const QString& v = args[i + 1];
        if (k == QLatin1String("--seconds"))
            seconds = v.toInt();
        else if (k == QLatin1String("--workstations"))
            workstations = v.toInt();
        else if (k == QLatin1String("--host"))
            server.Host = v;
        else if (k == QLatin1String("--port"))
            server.Port = v.toInt();
        else if (k == QLatin1String("--dbname"))
            server.Database = v;
        else if (k == QLatin1String("--user"))
            server.User = v;
    }
    if (server.Host.isEmpty()) {
        if (qEnvironmentVariableIsEmpty("TYPORIA_PG_HOST")) {
            // No server given: start a throw-away one and run again inside it.
            QStringList again{QStringLiteral("run"), QStringLiteral("--durable"),
                              QString::fromLocal8Bit(argv[0])};
            // The original arguments go along, and the exit code of the inner run becomes this
            // one's. The inner run has to find TYPORIA_PG_HOST set, or it would start a cluster
            // again.
            again << args;
            return QProcess::execute(QStringLiteral(TYPORIA_SOURCE_DIR "/scripts/pg-cluster.sh"), again);
        }
        server.Host = qEnvironmentVariable("TYPORIA_PG_HOST");
        server.Port = qEnvironmentVariableIntValue("TYPORIA_PG_PORT");
        server.User = qEnvironmentVariable("TYPORIA_PG_USER");
        server.Database = QStringLiteral("classroom_bench");
        if (!CreateDatabase(server))
            return 1;
    }

    long long lost = 0;
    for (const TDbEngine engine : {TDbEngine::PostgreSQL, TDbEngine::SQLite}) {
        const TRunResult r = Run(argv[0], engine, server, workstations, seconds);
        std::printf(
            "%-10s %d workstations, %d s: %d saves, %.1f saves/s, p99 save %.1f ms, lock retries %lld, "
            "failed saves %d\n",
            engine == TDbEngine::PostgreSQL ? "postgresql" : "sqlite", workstations, seconds, r.Saves,
            r.SavesPerSecond, r.P99Ms, r.Retries, r.Failed);
        std::fflush(stdout);
        lost += r.Lost;
    }
    std::printf("lost %lld\n", lost);
    // Only lost saves decide the exit code; failed saves and retries are just printed.
    return lost == 0 ? 0 : 1;
}

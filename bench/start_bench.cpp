// Start-up of the real program against the floor: the time from starting the process to the first
// paint of the main menu, and the same for a bare Qt window holding a text editor (start_floor),
// both on the same headless X server (Xvfb, the real xcb platform), in interleaved rounds, from a
// copy of the built program folder with a home folder of their own. Both mark their first paint
// the same way: TYPORIA_FIRST_PAINT_MARK=exit makes them print "first paint <ns>" (the monotonic
// clock once the first painted page has gone to the X server) and end there.
//
//   build/bench/start_bench                 "start ratio R program P ms floor F ms" (medians), then
//                                           "start instructions ratio R program P M floor F M"
//                                           counted by callgrind up to the first paint
//   build/bench/start_bench --rounds N      N timed rounds (default 15) after one warm-up round
//   build/bench/start_bench --no-callgrind  the times only
//   build/bench/start_bench --keep DIR      leaves the callgrind profiles in DIR (callgrind_annotate)
//
// The program starts as a classroom workstation does: its database made by an earlier start, one
// student logged on again at start-up (after the first paint, so outside the figure). DISPLAY in
// the environment is used when set; otherwise the bench starts its own Xvfb. Needs Xvfb and
// valgrind (scripts/deps.sh).
//
// Figures (Xvfb, this machine shared with four builds, so the times move by a few ms between
// runs; the instruction counts repeat to within 0.1 M):
//   before:                     start ratio 1.78 program 34.7 ms floor 19.5 ms;
//                               188.9 M instructions against the floor's 57.1 M
//   the archives' CRC folded with PCLMULQDQ:                       147.6 M
//   the bomber's towns read when first needed, faces and hints
//   decoded when first drawn:                                       98.8 M
//   plain bitmaps decoded without Qt's BMP reader:                  77.6 M
//   page pictures decoded straight to RGB888 (no conversion, no
//   thread pool):                                                   71.5 M
//   the start page's background stored in interface.zlb:           60.9 M
//   the archive check in 256 KiB blocks (three runs of 15 rounds):
//                               start ratio 1.44 / 1.30 / 1.31 (program 31.5 / 29.8 / 25.4 ms,
//                               floor 22.0 / 22.9 / 19.4 ms); 61.3 M instructions against 57.1 M
//   the program's run path without its empty (current-folder) entry, page pictures drawn in bands
//   on the GUI thread (no thread pool: 2 threads started instead of 10), the packed file list
//   inflated into room made at once (page faults 3,400 -> 3,230, perf stat):
//                               program 26.3 / 25.6 ms against 26.3 / 26.8 ms before in the same
//                               session (floor 20.5-21.1 ms; start ratio 1.25); 60.0 M instructions
// Where the rest goes (callgrind): the dynamic loader 20 M (the floor's 15 M), QApplication 9.6 M
// (as the floor's), the main menu's page 9.5 M, opening the database 7.9 M, interface.zlb's check
// and registry 7.8 M; the floor spends 26 M on the font database, which the menu never needs
// before its first paint. In time the database (2 ms), the window (2 ms) and the paint are what
// the floor does not have.
#include "BenchSupport.h"
#include "support/FolderCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

QProcess* RunningX = nullptr;

[[noreturn]] void Fail(const QString& what) {
    std::fprintf(stderr, "start_bench: %s\n", qPrintable(what));
    if (RunningX && RunningX->state() != QProcess::NotRunning) {
        RunningX->terminate();
        RunningX->waitForFinished(5000);
    }
    std::exit(1);
}

qint64 NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// The two programs measured, started the same way.
struct TSubject {
    QString Name;
    QString Executable;
    QString WorkingDir;
};

class TRunner {
public:
    TRunner(QString display, QString home, QString runtime)
        : Display_(std::move(display)), Home_(std::move(home)), Runtime_(std::move(runtime)) {}

    // Milliseconds from the start of the process to its first paint; `wrapper` runs it under a
    // profiler.
    double Run(const TSubject& s, const QStringList& wrapper = {}, int timeoutMs = 30000) const {
        QProcess p;
        QProcessEnvironment env;
        // Only what a desktop start gives a program that matters here: no session bus, no settings
        // of whoever runs the bench.
        const QProcessEnvironment outer = QProcessEnvironment::systemEnvironment();
        for (const char* keep : {"PATH", "LANG", "LC_ALL", "LC_CTYPE"})
            if (outer.contains(QString::fromLatin1(keep)))
                env.insert(QString::fromLatin1(keep), outer.value(QString::fromLatin1(keep)));
        env.insert(QStringLiteral("DISPLAY"), Display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("HOME"), Home_);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), Runtime_);
        env.insert(QStringLiteral("TYPORIA_FIRST_PAINT_MARK"), QStringLiteral("exit"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(s.WorkingDir);
        p.setStandardOutputFile(QProcess::nullDevice());
        const qint64 started = NowNs();
        if (wrapper.isEmpty())
            p.start(s.Executable, {});
        else
            p.start(wrapper.front(), wrapper.mid(1) << s.Executable);
        if (!p.waitForFinished(timeoutMs)) {
            p.kill();
            p.waitForFinished(5000);
            Fail(s.Name + QStringLiteral(" did not reach its first paint"));
        }
        const QByteArray err = p.readAllStandardError();
        const int at = err.lastIndexOf("first paint ");
        if (at < 0)
            Fail(s.Name + QStringLiteral(" ended without a first paint:\n") + QString::fromLocal8Bit(err));
        const QByteArray number = err.mid(at + 12, err.indexOf('\n', at) - at - 12);
        bool ok = false;
        const qint64 painted = number.trimmed().toLongLong(&ok);
        if (!ok)
            Fail(QStringLiteral("unreadable mark: ") + QString::fromLatin1(number));
        return double(painted - started) / 1e6;
    }

private:
    QString Display_;
    QString Home_;
    QString Runtime_;
};

// Instructions of the whole process up to its first paint (callgrind's total).
double CountInstructions(const TRunner& runner, const TSubject& s, const QString& outDir) {
    const QString out = outDir + QStringLiteral("/callgrind.") + s.Name;
    QFile::remove(out);
    runner.Run(s,
               {QStringLiteral("valgrind"), QStringLiteral("--tool=callgrind"), QStringLiteral("--quiet"),
                QStringLiteral("--callgrind-out-file=") + out},
               300000);
    QFile f(out);
    if (!f.open(QIODevice::ReadOnly))
        Fail(QStringLiteral("callgrind wrote no profile for ") + s.Name);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("totals:") || line.startsWith("summary:"))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').front().toDouble();
    Fail(QStringLiteral("no totals in ") + out);
}

// The database made by a first start, then one student whom the start logs on again.
void PrepareClassroom(const TRunner& runner, const TSubject& program, const QString& folder) {
    runner.Run(program, {}, 60000);
    const QString db = folder + QStringLiteral("/data/typoria.db");
    qint64 id = -1;
    {
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        sql.setDatabaseName(db);
        if (!QFile::exists(db) || !sql.open())
            Fail(QStringLiteral("no database after the first start"));
        QSqlQuery q(sql);
        if (!q.exec(QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") "
                                   "VALUES (-1, 'Ala', -1, 'W')")))
            Fail(QStringLiteral("cannot add a student: ") + q.lastError().text());
        id = q.lastInsertId().toLongLong();
        q.finish();
        sql.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));
    QFile ini(folder + QStringLiteral("/typoria.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        Fail(QStringLiteral("cannot write typoria.ini"));
    ini.write(QStringLiteral("[Options]\nShowLogonAtStartup=0\nLastID_STUDENT=%1\nLastID_GROUP=-1\n")
                  .arg(id)
                  .toUtf8());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    int rounds = 15;
    bool callgrind = true;
    QString keep;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--rounds") && i + 1 < args.size())
            rounds = std::max(1, args[++i].toInt());
        else if (args[i] == QStringLiteral("--no-callgrind"))
            callgrind = false;
        else if (args[i] == QStringLiteral("--keep") && i + 1 < args.size())
            keep = args[++i];
    }

    const QByteArray env = qgetenv("TYPORIA_PROGRAM_DIR");
    const QString built =
        env.isEmpty() ? QStringLiteral(TYPORIA_DEFAULT_PROGRAM_DIR) : QString::fromLocal8Bit(env);
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/typoria");
    if (!dir.isValid() || !CopyFolder(built, folder))
        Fail(QStringLiteral("cannot copy the program folder"));
    QFile::remove(folder + QStringLiteral("/typoria.ini"));
    QDir(folder + QStringLiteral("/data")).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString home = dir.path() + QStringLiteral("/home");
    const QString runtime = dir.path() + QStringLiteral("/runtime");
    QDir().mkpath(home);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    bench::TXvfb xvfb;
    RunningX = &xvfb.Process();
    const QString display = xvfb.Start(150);
    if (display.isEmpty())
        Fail(QStringLiteral("Xvfb does not start"));

    const TSubject program{QStringLiteral("program"), folder + QStringLiteral("/typoria"), folder};
    const TSubject floor{QStringLiteral("floor"), QStringLiteral(START_FLOOR_PATH), dir.path()};
    const TRunner runner(display, home, runtime);
    PrepareClassroom(runner, program, folder);

    // One round unmeasured (caches of the file system, fontconfig, the X server), then rounds that
    // take turns at going first.
    runner.Run(program);
    runner.Run(floor);
    std::vector<double> programMs;
    std::vector<double> floorMs;
    for (int r = 0; r < rounds; ++r) {
        if (r % 2 == 0) {
            programMs.push_back(runner.Run(program));
            floorMs.push_back(runner.Run(floor));
        } else {
            floorMs.push_back(runner.Run(floor));
            programMs.push_back(runner.Run(program));
        }
    }
    const double p = Median(programMs);
    const double f = Median(floorMs);
    std::printf("start ratio %.2f program %.1f ms floor %.1f ms\n", p / f, p, f);
    std::fflush(stdout);

    if (callgrind) {
        const QString out = keep.isEmpty() ? dir.path() : keep;
        QDir().mkpath(out);
        const double pi = CountInstructions(runner, program, out);
        const double fi = CountInstructions(runner, floor, out);
        std::printf("start instructions ratio %.2f program %.1f M floor %.1f M\n", pi / fi, pi / 1e6,
                    fi / 1e6);
    }
    return 0;
}

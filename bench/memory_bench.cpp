// Resident memory of the real program on the road of a free exercise: the main menu, the exercise
// chooser, a lesson, then 100 keys typed in it with every sound on. The program runs from a copy
// of the built program folder on a headless X server (Xvfb) and is driven like a student drives
// it (xdotool clicks and keys); its sounds go to a private PulseAudio server's null sink, whose
// monitor is recorded (the onsets heard are printed, so a silent run shows). The figures are VmRSS
// from /proc once each page has settled. The floor is measured in the same run: a bare Qt window
// holding a text editor (memory_floor), on the same X server, after the same 100 keys.
//
//   build/bench/memory_bench        prints "menu rss N MB, chooser rss N MB", the lesson before the
//                                   keys and its parts after them, and last the line for scripts:
//                                   "lesson rss N floor N ratio R" (after the keys, with sound)
//   build/bench/memory_bench --maps also the resident size per mapped file in the lesson after the
//                                   keys, under the main menu and in the floor, biggest first
//
//   build/bench/memory_bench --wrap "heaptrack -o /tmp/lesson" --slow 10 --kill
//                                   runs the measured start under a profiler (the first start, which
//                                   only makes the database, runs bare), waits F times longer for
//                                   every page, and with --kill ends the program with SIGKILL in the
//                                   lesson, so that heaptrack's "leaked" figures are what the lesson
//                                   holds live; massif (valgrind --tool=massif) works the same way.
//   build/bench/memory_bench --hold S   waits S seconds on the menu, the chooser and the lesson before
//                                   and after the keys (the pid is printed) to look into /proc or
//                                   take a screenshot.
//
// DISPLAY in the environment is used when set; otherwise the bench starts its own Xvfb.
// Needs Xvfb and xdotool (scripts/deps.sh).
//
// Before trimming hidden pages: menu rss 35.9 MB, chooser rss 48.3 MB, lesson rss 53.7 MB.
// Hidden pages without their background pictures, heap trimmed after a page switch:
//                               menu rss 35.9 MB, chooser rss 46.5 MB, lesson rss 49.7 MB.
// Hidden pages also without skinned faces and the menu's hint pictures:
//                               menu rss 36.0 MB, chooser rss 44.8 MB, lesson rss 47.2 MB
//                               (anonymous 10.4, files 35.0, shared 1.8): the mapped libraries and
//                               fonts, 27 MB of them already under the main menu, are most of it.
// The same build measured again on a busier machine: menu rss 37.6 MB, chooser rss 46.5 MB,
//                               lesson rss 49.0 MB (anonymous 10.7, files 36.5, shared 1.8).
// Audio started by the first sound played, not by opening the lesson:
//                               menu rss 37.6 MB, chooser rss 46.5 MB,
//                               lesson rss 48.1 MB (anonymous 10.7, files 35.6, shared 1.8).
// Measured again before the next steps (the same build):
//                               menu rss 39.6 MB, chooser rss 48.7 MB,
//                               lesson rss 50.4 MB (anonymous 12.6, files 36.0, shared 1.8).
// Charts, printing and sound as modules beside the executable, loaded on first use (the executable
// no longer links Qt Charts, Print Support, Multimedia, nor through them OpenGL, Network, Kerberos
// and the sound server's codecs):
//                               menu rss 35.3 MB, chooser rss 44.1 MB,
//                               lesson rss 45.8 MB (anonymous 11.9, files 32.1, shared 1.8).
// One malloc arena, a fixed mmap threshold (dropped pictures go back to the system):
//                               menu rss 35.2 MB, chooser rss 44.0 MB,
//                               lesson rss 45.0 MB (anonymous 11.2, files 32.0, shared 1.8).
// Bitmaps decoded without offering them to every image plugin first (no plugins, no Qt Svg), and
// the games' 800 x 600 surface made by the first game instead of at start-up:
//                               menu rss 33.1 MB, chooser rss 42.0 MB,
//                               lesson rss 43.0 MB (anonymous 9.3, files 31.8, shared 1.8).
// What remains in the lesson (--maps): Qt Gui, Widgets and Core 14.3 MB of mapped code (2.7 MB of
// it paged in by the chooser and the lesson alone), the heap and other private memory 7.6 MB (the
// lesson's background 1.9 MB and keyboard 0.5 MB are on screen; a massif snapshot puts 0.6 MB in
// the widgets' style data, 0.7 MB in FreeType and HarfBuzz, 0.25 MB in SQLite), the C and C++
// runtimes 2.7 MB, the window's pixels shared with X 1.8 MB, ICU 1.7 MB, SQLite 1.2 MB, fonts and
// shaping about 2.5 MB, X, D-Bus, GL dispatch and glib (all needed by Qt Gui itself) about 3 MB.
// Exercise folders matched without the regular-expression engine (libpcre2-16 no longer paged in,
// 0.4 MB) and the chooser's headers styled by the page's one style sheet:
//                               menu rss 33.0 MB, chooser rss 41.6 MB,
//                               lesson rss 42.6 MB (anonymous 9.3, files 31.4, shared 1.8).
// Measured by trial builds, not kept: without any style sheet on the chooser and the lesson page
// (QStyleSheetStyle's rule caches and what it pages in of libm) lesson rss 41.1 MB (anonymous 8.3,
// files 31.0); also without the chooser's five HTML views loading their pages (their layout and the
// oblique and bold-italic faces of the help pages' italic notes) 40.1 MB (anonymous 7.8, files
// 30.5). Letting the hidden chooser's pages go while a lesson runs freed their heap blocks but
// returned only 0.07 MB to the system: they lie between blocks that stay.
// Measured again after the PostgreSQL support came in (libpq linked into the executable, and with
// it TLS, Kerberos, LDAP and GnuTLS mapped at start-up):
//                               menu rss 38.9 MB, chooser rss 47.3 MB,
//                               lesson rss 48.3 MB (anonymous 10.4, files 36.1, shared 1.8).
// libpq loaded only when a server is used:
//                               menu rss 33.8 MB, chooser rss 42.1 MB,
//                               lesson rss 43.1 MB (anonymous 9.3, files 31.9, shared 1.8).
// The bomber's town list (read at start-up) matched without QDir's name filters, whose regular
// expression paged libpcre2-16 in again:
//                               menu rss 33.3 MB, chooser rss 41.7 MB,
//                               lesson rss 42.7 MB (anonymous 9.4, files 31.5, shared 1.8).
// The chooser's HTML views laying out a page only while their tab is shown, dropping it when hidden:
//                               menu rss 33.3 MB, chooser rss 41.6 MB,
//                               lesson rss 42.6 MB (anonymous 9.3, files 31.5, shared 1.8).
// No style sheet on the road (the chooser drawn by its own proxy style, the lesson's saving notice
// painted by hand), so the style-sheet engine is never made:
//                               menu rss 33.4 MB, chooser rss 40.5 MB,
//                               lesson rss 41.7 MB (anonymous 8.3, files 31.6, shared 1.8).
// The help pages' notes without italics (the oblique and bold-oblique faces no longer loaded):
//                               menu rss 33.5 MB, chooser rss 39.8 MB,
//                               lesson rss 40.7 MB (anonymous 8.0, files 30.9, shared 1.8);
//                               again: 33.4 / 39.6 / 40.5 MB (anonymous 8.0, files 30.7).
// heaptrack in the lesson: 5.73 MB live, 3.04 MB of it pictures (background 1.92, keyboard 0.54).
// The background was drawn again at every key (TTyImage::paintEvent 11 % of a key's instructions:
// under the transparent keyboard at each highlight change, and under the pause button, set again
// at each key), and an RGB888 region costs 3.3 times the instructions of an RGB32 one (26,100
// against 7,800 under callgrind for 200 x 30 px), so it stayed RGB32.
// Keyboard opaque, pause button set only when the run state changes, the figures painting their
// own piece of the picture (no key paints the background now), then the background at 3 bytes a
// pixel (its mapping 1,408 kB resident instead of 1,876 in /proc/PID/smaps):
//   main before:                lesson rss 40.7 / 40.8 / 40.6 MB (anonymous 8.1 / 8.1 / 8.0)
//   no key paints the picture:  lesson rss 40.9 / 40.9 / 40.7 MB (anonymous 8.1)
//   background RGB888:          lesson rss 40.9 / 40.8 / 40.9 MB (anonymous 8.2 / 8.1 / 8.2)
// so the 0.47 MB the picture gave back does not show in the resident size of these runs. The
// keyboard at 3 bytes a pixel would save 0.14 MB more, but it is the one picture drawn at every
// key (its drawImage calls are 23,400 instructions a key, 18 % of a key): kept RGB32.
// Freed heap given back also when an HTML window closes (the exercise's instruction is closed just
// before the lesson is measured; until now only a page switch trimmed the heap):
//                               lesson rss 40.1 / 40.2 / 40.2 MB (anonymous 7.5, files 30.7-30.8).
// A page's picture cut down, once the page is painted, to what its opaque controls leave visible
// (the lesson's typing table and keyboard cover 1.01 MB of its 1.44 MB background; a moved or hidden
// control makes it read the picture again):
//                               menu rss 33.1-33.3 MB, chooser rss 39.3-39.5 MB,
//                               lesson rss 39.2 / 39.2 / 39.3 / 39.4 / 39.4 MB (anonymous 6.6,
//                               files 30.8-31.0, shared 1.8); the heap 4.0 MB resident (the kept
//                               pieces under 128 KB live there), other private memory 0.8 MB (the
//                               keyboard). Tried, not kept: the executable's relative relocations
//                               packed (-z pack-relative-relocs: .rela.dyn 102,672 -> 62,016 bytes)
//                               gave 39.1-39.3 MB, within the noise, and makes the executable need
//                               glibc 2.36 where the package's computed dependency says 2.34.
// Sound through one libpulse stream mixed by the sound module (was Qt Multimedia's QSoundEffect):
// the lesson measured with --hold, 40 keys typed by xdotool, the program's PULSE_SERVER a private
// null sink: lesson rss 40.5 MB before the first sound, 42.4 MB after (+1.9 MB, libpulse, its
// common library and the codecs libsndfile links; QSoundEffect's first sound added 3.9 MB).
// After 100 keys with sound on a null sink, against the floor in the same run (lesson rss / floor):
//   main:                       lesson rss 42.6 floor 30.1 ratio 1.42 (before the keys 40.8)
//   the store's CREATE statements read without a regular expression (libpcre2-16 no longer paged
//   in at start-up, 0.5 MB):    lesson rss 42.0 floor 30.1 ratio 1.40 (before the keys 40.2)
// What the sound adds (smaps before and after the keys, --hold): 1.9 MB, all of it mapped library
// pages: libpulse and libpulsecommon 0.8 MB of code and relocated data, and the codec libraries
// libpulsecommon needs through libsndfile (vorbisenc 0.19 MB of relocated tables, FLAC, opus,
// vorbis, mpg123, mp3lame, sndfile about 0.1 MB each: what the loader touches mapping them); the
// module's own heap, its thread's stack and the wave buffers are under 0.1 MB.
// Where the lesson is above the floor (--maps, lesson / floor MB): the heap 4.6 / 1.0 (heaptrack:
// pictures 1.5 of it, the keyboard 0.54 and the background's kept pieces 0.43; SQLite 0.5; fonts'
// FreeType, HarfBuzz and fontconfig data 0.6), the executable 1.4 / 0, SQLite, Qt Sql and its
// driver 1.7 / 0, Qt Widgets 4.8 / 3.7 and Gui 5.7 / 5.4 (code the menu, the chooser's views and
// the lesson page in), the lesson's and the help pages' faces (bold, monospace, serif) 0.8 / 0.2,
// other private memory 1.0 / 0.4, the sound libraries 1.9 / 0.
// Qt's pool of blend threads (one a core, 8 here) was started by drawing the 3-byte background onto
// the 4-byte window in one piece; the Fusion scroll bars' gradient fills start 6 of them on their
// own. The pictures drawn in bands (measured with bands of 16 k pixels; the kept code draws 32
// lines, the same single-threaded road):
//   before:                     lesson rss 41.7 / 41.7 / 41.9 MB (floor 30.1-30.2)
//   pictures in bands:          lesson rss 41.4 / 41.6 / 41.4 / 41.6 / 41.5 MB (floor 30.1-30.3),
//                               pooled threads in the lesson 8 -> 6 (the scroll bars' remain).
// Tried, not kept: SQLite's page cache freed at every page switch (sqlite3_db_release_memory; this
// SQLite is built without lookaside) gave 41.4 / 41.4 / 41.5 MB, no change beyond the noise.
#include "BenchSupport.h"
#include "support/FolderCopy.h"
#include "support/NullSink.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <memory>

namespace {

// What a failure must not leave running: std::exit runs no destructors.
QProcess* RunningX = nullptr;
QProcess* RunningProgram = nullptr;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "memory_bench: %s\n", what);
    for (QProcess* p : {RunningProgram, RunningX})
        if (p && p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    std::exit(1);
}

// How much slower the measured program runs (a profiler); every wait is stretched by it.
double Slowdown = 1.0;

void Sleep(int ms) {
    QThread::msleep(ulong(ms * Slowdown));
}

QString Run(const QString& program, const QStringList& args, const QString& display) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    p.setProcessEnvironment(env);
    p.start(program, args);
    p.waitForFinished(15000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// A "Name:  N kB" field of /proc/PID/status in MB.
double StatusMb(qint64 pid, const QByteArray& field) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        Fail("the program is gone");
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').front().toDouble() / 1024.0;
    Fail("no such field in /proc/PID/status");
}

// Resident kB of every mapped file (all its mappings summed), the biggest first; anonymous memory
// under "[anon]", the heap under "[heap]".
QList<QPair<qint64, QString>> RssByFile(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/smaps").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        Fail("the program is gone");
    QHash<QString, qint64> sums;
    QString current;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.isEmpty())
            continue;
        // A mapping's header: "start-end perms offset dev inode [path]".
        const int dash = line.indexOf('-');
        if (dash > 0 && dash < line.indexOf(' ') && !line.endsWith("kB")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            current =
                parts.size() > 5 ? QString::fromLocal8Bit(parts.mid(5).join(' ')) : QStringLiteral("[anon]");
        } else if (line.startsWith("Rss:")) {
            sums[current] += line.mid(4).trimmed().split(' ').front().toLongLong();
        }
    }
    QList<QPair<qint64, QString>> rows;
    for (auto it = sums.cbegin(); it != sums.cend(); ++it)
        if (it.value() > 0)
            rows.append({it.value(), it.key()});
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    return rows;
}

double RssMb(qint64 pid) {
    return StatusMb(pid, "VmRSS");
}

// The INFO1 of the session rows: what page the student is on.
QString SessionPage(const QString& dbFile) {
    QString page;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
        db.setDatabaseName(dbFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT \"INFO1\" FROM \"SESSIONS\"")) && q.next())
                page = q.value(0).toString();
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench"));
    return page;
}

// The pid of the program itself: `root` or, when root is a wrapper that starts it as a child
// (heaptrack), the descendant named "typoria".
qint64 ProgramPid(qint64 root) {
    QHash<qint64, qint64> parent;
    QList<qint64> named;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (comm) state ppid ...": the name may hold blanks, so read after the last ')'.
        const QByteArray line = stat.readAll();
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> rest = line.mid(close + 2).split(' ');
        if (close < 0 || rest.size() < 2)
            continue;
        parent[pid] = rest[1].toLongLong();
        if (line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == "typoria")
            named.append(pid);
    }
    for (qint64 pid : named)
        for (qint64 p = pid; p > 1; p = parent.value(p, 0))
            if (p == root)
                return pid;
    return root;
}

class TProgram {
public:
    TProgram(const QString& folder, const QString& display) : Folder_(folder), Display_(display) {}
    // The sound server the program plays into (PULSE_SERVER); empty: the environment's.
    void SetPulseServer(const QString& address) { Pulse_ = address; }
    ~TProgram() { Stop(); }
    void Start(const QStringList& wrapper = {}) {
        Process_ = std::make_unique<QProcess>();
        RunningProgram = Process_.get();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Display_);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!Pulse_.isEmpty())
            env.insert(QStringLiteral("PULSE_SERVER"), Pulse_);
        Process_->setProcessEnvironment(env);
        Process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        Process_->setWorkingDirectory(Folder_);
        const QString exe = Folder_ + QStringLiteral("/typoria");
        if (wrapper.isEmpty())
            Process_->start(exe, {});
        else
            Process_->start(wrapper.front(), wrapper.mid(1) << exe);
        if (!Process_->waitForStarted(10000))
            Fail("the program does not start");
        Pid_ = 0;
    }
    // SIGTERM lets the program close as a student would; SIGKILL leaves a profiler the state of
    // the moment.
    void Stop(int signal = SIGTERM) {
        if (!Process_ || Process_->state() == QProcess::NotRunning)
            return;
        ::kill(pid_t(Pid()), signal);
        // A profiler still has its data to write when the program is gone.
        if (!Process_->waitForFinished(int(10000 * Slowdown)))
            Process_->kill();
        Process_->waitForFinished(5000);
    }
    qint64 Pid() const {
        if (Pid_ == 0)
            Pid_ = ProgramPid(Process_->processId());
        return Pid_;
    }
    // The program's visible windows, the frame first.
    QStringList Windows() const {
        return Run(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                    QString::number(Pid())},
                   Display_)
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    void Xdotool(const QStringList& args) const { Run(QStringLiteral("xdotool"), args, Display_); }
    bool Running() const { return Process_ && Process_->state() == QProcess::Running; }

private:
    QString Folder_;
    QString Display_;
    QString Pulse_;
    std::unique_ptr<QProcess> Process_;
    mutable qint64 Pid_ = 0;
};

// Waits until the session shows a page other than `from` (or any page when `from` is empty).
QString WaitForPage(const TProgram& program, const QString& db, const QString& from) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 30000 * Slowdown) {
        if (!program.Running())
            Fail("the program ended");
        const QString page = SessionPage(db);
        if (!page.isEmpty() && page != from)
            return page;
        Sleep(100);
    }
    Fail("the page did not change");
}

// Whether the first run has made the tables yet: the file appears before its schema, and on a
// busy machine a fixed wait after the file is not enough.
bool HasStudentTable(const QString& dbFile) {
    bool found = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("probe"));
        db.setDatabaseName(dbFile);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=1000"));
        if (db.open()) {
            QSqlQuery q(db);
            found = q.exec(QStringLiteral(
                        "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'student'")) &&
                    q.next();
            q.finish();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("probe"));
    return found;
}

// The keys typed in the lesson and into the floor's editor: the first standard exercise's first
// line, Enter, and its second line, with two wrong keys among them, so that key clicks, the Enter
// bell and the error sound all play (should the exercise change, every key still sounds: a wrong
// one plays the error sound).
constexpr int kTypedKeys = 100;
QString TypedText() {
    const QString line = QStringLiteral("fff jj jjj ff ");
    QString text =
        line.repeated(3) + QStringLiteral("fff jj jjj\n") + QStringLiteral("ff fff jj jjj ").repeated(4);
    text[20] = QLatin1Char('d');
    text[70] = QLatin1Char('d');
    return text.left(kTypedKeys);
}

// Types `text` into window `w` as real key presses (XTEST), about 8 keys a second; a line break is
// pressed as Return (xdotool's own "type" of it is not a Return key press, and "type" takes every
// argument after it as text, so each piece is a command of its own).
void TypeInto(const QString& display, const QString& w, const QString& text) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    const QString delay = QString::number(int(120 * Slowdown));
    const auto xdotool = [&](const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdotool"),
                QStringList{QStringLiteral("windowfocus"), QStringLiteral("--sync"), w} + args);
        p.waitForFinished(int(60000 * Slowdown));
    };
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            QThread::msleep(ulong(delay.toInt()));
            xdotool({QStringLiteral("key"), QStringLiteral("Return")});
            QThread::msleep(ulong(delay.toInt()));
        }
        if (!lines[i].isEmpty())
            xdotool({QStringLiteral("type"), QStringLiteral("--delay"), delay, lines[i]});
    }
}

// The floor's resident size: a bare Qt window holding a text editor, on the same X server, after
// the same keys.
double FloorRss(const QString& display, QList<QPair<qint64, QString>>* maps) {
    QProcess floor;
    RunningProgram = &floor;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    floor.setProcessEnvironment(env);
    floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    floor.start(QStringLiteral(TYPORIA_MEMORY_FLOOR), {});
    if (!floor.waitForStarted(10000))
        Fail("the floor window does not start");
    const QString pid = QString::number(floor.processId());
    QString window;
    for (int i = 0; i < 100 && window.isEmpty(); ++i) {
        Sleep(100);
        window =
            Run(QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"), pid},
                display)
                .section(QLatin1Char('\n'), 0, 0);
    }
    if (window.isEmpty())
        Fail("no floor window");
    Sleep(1500);
    TypeInto(display, window, TypedText());
    Sleep(2000);
    const double rss = StatusMb(floor.processId(), "VmRSS");
    *maps = RssByFile(floor.processId());
    floor.terminate();
    if (!floor.waitForFinished(5000))
        floor.kill();
    floor.waitForFinished(5000);
    RunningProgram = nullptr;
    return rss;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QStringList wrapper;
    bool kill = false;
    int holdSeconds = 0;
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QStringLiteral("--wrap") && i + 1 < args.size())
            wrapper = args[++i].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        else if (args[i] == QStringLiteral("--slow") && i + 1 < args.size())
            Slowdown = std::max(1.0, args[++i].toDouble());
        else if (args[i] == QStringLiteral("--kill"))
            kill = true;
        else if (args[i] == QStringLiteral("--hold") && i + 1 < args.size())
            holdSeconds = args[++i].toInt();
    }
    const QByteArray env = qgetenv("TYPORIA_PROGRAM_DIR");
    const QString built =
        env.isEmpty() ? QStringLiteral(TYPORIA_DEFAULT_PROGRAM_DIR) : QString::fromLocal8Bit(env);
    QTemporaryDir dir;
    if (!dir.isValid() || !CopyFolder(built, dir.path()))
        Fail("cannot copy the program folder");
    const QString folder = dir.path();
    QFile::remove(folder + QStringLiteral("/typoria.ini"));
    QDir(folder + QStringLiteral("/data")).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString db = folder + QStringLiteral("/data/typoria.db");

    // A headless X server of our own unless one is given.
    bench::TXvfb xvfb;
    RunningX = &xvfb.Process();
    const QString display = xvfb.Start(140);
    if (display.isEmpty())
        Fail("Xvfb does not start");

    // The program's sounds go to a private null sink, recorded to show that they were played.
    nullsink::TServer pulse;
    std::string why;
    if (!pulse.Start(&why)) {
        std::fprintf(stderr, "memory_bench: %s\n", why.c_str());
        Fail("no sound server");
    }
    // Recording from the start also keeps the server from ending while nobody plays (it ends 20 s
    // after its last client, and a profiled start takes longer than that).
    if (!pulse.StartRecording())
        Fail("the null sink's monitor cannot be recorded");

    TProgram program(folder, display);
    program.SetPulseServer(QString::fromStdString(pulse.Address()));
    {
        // First run: the database is made; then one student who is logged on again at start-up.
        program.Start();
        QElapsedTimer t;
        t.start();
        while (!(QFile::exists(db) && HasStudentTable(db)) && t.elapsed() < 60000)
            Sleep(200);
        Sleep(1500);
        program.Stop();
        QSqlDatabase sql = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup"));
        sql.setDatabaseName(db);
        if (!sql.open())
            Fail("no database after the first run");
        QSqlQuery q(sql);
        if (!q.exec(QStringLiteral("INSERT INTO \"student\" (\"ID_GROUP\", \"NAME\", \"COURSE\", \"SEX\") "
                                   "VALUES (-1, 'Ala', -1, 'W')"))) {
            std::fprintf(stderr, "memory_bench: %s\n", qPrintable(q.lastError().text()));
            Fail("cannot add a student");
        }
        const qint64 id = q.lastInsertId().toLongLong();
        q.finish();
        sql.close();
        QFile ini(folder + QStringLiteral("/typoria.ini"));
        if (!ini.open(QIODevice::WriteOnly))
            Fail("cannot write typoria.ini");
        ini.write(QStringLiteral("[Options]\nShowLogonAtStartup=0\nLastID_STUDENT=%1\nLastID_GROUP=-1\n")
                      .arg(id)
                      .toUtf8());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup"));

    program.Start(wrapper);
    const QString menu = WaitForPage(program, db, QString());
    Sleep(2000);
    const QStringList windows = program.Windows();
    if (windows.isEmpty())
        Fail("no window");
    const QString frame = windows.front();
    const double menuRss = RssMb(program.Pid());
    // With --hold the program waits on every page for a look from outside.
    const auto Hold = [&](const char* page) {
        if (holdSeconds <= 0)
            return;
        std::printf("%s: pid %lld on display %s for %d s\n", page, program.Pid(), qPrintable(display),
                    holdSeconds);
        std::fflush(stdout);
        QThread::sleep(ulong(holdSeconds));
    };
    const QList<QPair<qint64, QString>> menuMaps = RssByFile(program.Pid());
    Hold("menu");

    // The main menu's exercises button (64, 230, 150 x 38 in the frame).
    program.Xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"), frame, QStringLiteral("139"),
                     QStringLiteral("249"), QStringLiteral("click"), QStringLiteral("1")});
    const QString chooser = WaitForPage(program, db, menu);
    Sleep(2000);
    const double chooserRss = RssMb(program.Pid());
    Hold("chooser");

    // Enter starts the first standard exercise; its instruction page is closed with Enter.
    program.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), frame, QStringLiteral("key"),
                     QStringLiteral("Return")});
    WaitForPage(program, db, chooser);
    Sleep(1500);
    for (const QString& w : program.Windows())
        if (w != frame)
            program.Xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), w,
                             QStringLiteral("key"), QStringLiteral("Return")});
    Sleep(2000);
    const double silentRss = RssMb(program.Pid());
    Hold("lesson");
    // The student types: every key plays its sound, which opens the sound stream.
    TypeInto(display, frame, TypedText());
    Sleep(2000);
    const size_t heard = nullsink::Onsets(pulse.StopRecording()).size();
    const double lessonRss = RssMb(program.Pid());
    Hold("lesson after the keys");
    // Where it lies: the heap and other private memory, mapped files (libraries, fonts), shared
    // memory (the window's pixels shared with the X server).
    const double anon = StatusMb(program.Pid(), "RssAnon");
    const double file = StatusMb(program.Pid(), "RssFile");
    const double shmem = StatusMb(program.Pid(), "RssShmem");
    const QList<QPair<qint64, QString>> maps = RssByFile(program.Pid());
    program.Stop(kill ? SIGKILL : SIGTERM);

    QList<QPair<qint64, QString>> floorMaps;
    const double floorRss = FloorRss(display, &floorMaps);
    if (args.contains(QStringLiteral("--maps"))) {
        QHash<QString, qint64> atMenu, inFloor;
        for (const auto& row : menuMaps)
            atMenu[row.second] = row.first;
        for (const auto& row : floorMaps)
            inFloor[row.second] = row.first;
        std::printf("  lesson    menu   floor  (MB)\n");
        for (const auto& row : maps)
            std::printf("%8.1f %7.1f %7.1f  %s\n", double(row.first) / 1024.0,
                        double(atMenu.value(row.second)) / 1024.0, double(inFloor.value(row.second)) / 1024.0,
                        qPrintable(row.second));
        for (const auto& row : floorMaps)
            if (!atMenu.contains(row.second) && !std::any_of(maps.cbegin(), maps.cend(), [&](const auto& m) {
                    return m.second == row.second;
                }))
                std::printf("%8.1f %7.1f %7.1f  %s\n", 0.0, 0.0, double(row.first) / 1024.0,
                            qPrintable(row.second));
    }

    std::printf("menu rss %.1f MB, chooser rss %.1f MB\n", menuRss, chooserRss);
    std::printf("before the keys %.1f MB; after them anonymous %.1f, files %.1f, shared %.1f MB; "
                "sound onsets recorded %zu\n",
                silentRss, anon, file, shmem, heard);
    // The one line for scripts.
    std::printf("lesson rss %.1f floor %.1f ratio %.2f\n", lessonRss, floorRss, lessonRss / floorRss);
    return 0;
}

// Cost of one keystroke in the real lesson window, end to end: a key event reaches the focused
// typing table, which judges it; the window records the statistics, asks for the sound, moves the
// keyboard's highlight; then the event loop runs until idle, painting the regions that changed.
// The window is driven only through its entry point and real key events.
//
// Timing:        build/bench/lesson_bench [--coloured]
//                prints "lesson key median N us p99 N us rss N MB": per key over 2,000 keystrokes, and
//                the bench's resident size after them (offscreen, no sound).
// Idle:          build/bench/lesson_bench --idle SECONDS
//                the lesson open, nothing typed: every timer tick and repaint in that time, by
//                owner (what runs while nobody types).
// Looks:         DISPLAY=:N QT_QPA_PLATFORM=xcb build/bench/lesson_bench [--coloured] --shot F.png
//                saves the screen after the warm-up keys (compare before and after a change).
// Instructions:  valgrind --tool=callgrind --toggle-collect='*CountedKeystrokes*'
//                    --callgrind-out-file=lesson.cg build/bench/lesson_bench --callgrind 500
//                (one command line), then callgrind_annotate lesson.cg | head -30; instructions per key = the
//                "PROGRAM TOTALS" Ir / N (the program prints the figure to divide by). The pattern needs the
//                leading "*": the function lives in an anonymous namespace, so its symbol is "(anonymous
//                namespace)::CountedKeystrokes(...)".
//
// Measured on the build machine (RelWithDebInfo, offscreen, plain keyboard, --callgrind 500):
//   before the partial repaints:  588,262,000 Ir / 500 = 1,176,524 instructions per key
//   (median 254 us, p99 2082 us on the shared machine)
//   keyboard and typing table repainting only what a key changed:
//                                  98,735,231 Ir / 500 =   197,470 instructions per key (16.8 %)
//   (coloured keyboard 98,821,644 Ir / 500 = 197,643; timing on the busy shared machine: median
//   76-137 us, p99 586-6492 us)
//   measured again before the next step:  97,406,522 Ir / 500 = 194,813 instructions per key
//   no key repainting the page's background (opaque keyboard, the pause button set only when the
//   run state changes, the figures painting their own piece of the picture):
//                                  66,391,808 Ir / 500 =   132,784 instructions per key
//   with the background kept at 3 bytes a pixel:
//                                  66,494,418 Ir / 500 =   132,989 instructions per key
#include "common/Cp1250.h"
#include "common/ProgramFolder.h"
#include "common/translations.h"
#include "lesson/KeybList.h"
#include "lesson/StdLesson.h"
#include "lesson/TypingLogic.h"
#include "lesson/TypingTable.h"
#include "resources/ZLIBArchive.h"
#include "ui/PageContext.h"

#include <QAbstractButton>
#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kTimedKeys = 2000;
constexpr int kWarmKeys = 200;
constexpr int kWrongEvery = 23; // one wrong key in so many: the error path is part of the cost

// A text of Polish-looking words in lines of about 60 characters, long enough for `keys`
// keystrokes without reaching its end (which would save and close the window).
std::string MakeText(int keys) {
    static const char* const words[] = {"ala",     "ma",       "kota,",         "psa",
                                        "i",       "kanarka.", "\xBF\xF3\xB3w", "g\xEA\x9Cl\xB9",
                                        "zielone", "drzewo",   "Zosia",         "\xA3\xF3\x64\x9F"};
    std::string text = "#title=Benchmark\r\n";
    const int lines = keys / 50 + 20;
    size_t w = 0;
    for (int i = 0; i < lines; ++i) {
        std::string line;
        while (line.size() < 60) {
            if (!line.empty())
                line += ' ';
            line += words[w++ % (sizeof(words) / sizeof(words[0]))];
        }
        text += line + "\r\n";
    }
    return text;
}

// The program folder's shipped archives, as the frame would open them.
struct TProgramData {
    TProgramData() {
        const QByteArray env = qgetenv("TYPORIA_PROGRAM_DIR");
        Folder = env.isEmpty() ? QStringLiteral(TYPORIA_DEFAULT_PROGRAM_DIR) : QString::fromLocal8Bit(env);
        SetProgramFolder(Folder);
        Interface.OpenFile(Folder + QStringLiteral("/interface.zlb"));
        Context.Archive = &Interface;
        Messages.LoadFromStream(Interface.Extract("messages.txt"));
        Translations = &Messages;
        Layouts = std::make_unique<TKeybList>(Folder + QStringLiteral("/keyboards.zlb"));
        KeybList = Layouts.get();
    }
    ~TProgramData() {
        KeybList = nullptr;
        Translations = nullptr;
    }
    QString Folder;
    TZLBArchive Interface;
    // What the lesson page is handed: the archive's pictures, no database, default settings.
    TPageContext Context;
    TTranslations Messages;
    std::unique_ptr<TKeybList> Layouts;
};

struct TBenchLesson {
    TBenchLesson(const TPageContext& context, int keys, bool coloured) {
        const QString path = Dir.filePath(QStringLiteral("bench.txt"));
        QFile f(path);
        const std::string text = MakeText(keys);
        if (!f.open(QIODevice::WriteOnly) ||
            f.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            std::exit(1);
        }
        f.close();
        Form = new TStdLessonForm(context);
        Form->show();
        Form->activateWindow();
        if (!Form->StartTextExercise(path, "Benchmark", "bench")) {
            std::fprintf(stderr, "the lesson did not start\n");
            std::exit(1);
        }
        Table = Form->findChild<TTypingTable*>();
        if (coloured)
            if (auto* fingers = Form->findChild<QAbstractButton*>(QStringLiteral("CheckBoxFingers")))
                fingers->click();
        Idle();
    }
    ~TBenchLesson() { delete Form.data(); }

    static void Idle() {
        QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
        QCoreApplication::sendPostedEvents();
        for (int i = 0; i < 8 && dispatcher->processEvents(QEventLoop::AllEvents); ++i) {
        }
    }

    // One keystroke as the window system would deliver it to the focused control, then the event
    // loop until idle (the repaint happens there).
    void Keystroke() {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Table.data();
        const unsigned char next = Table->NextChar();
        ++Count;
        int key = Qt::Key_unknown;
        QString text;
        if (Count % kWrongEvery == 0) {
            key = Qt::Key_Q;
            text = QStringLiteral("q");
        } else if (next == typing::kEndOfLine || next == typing::kEnter) {
            key = Qt::Key_Return;
            text = QStringLiteral("\r");
        } else {
            text = QString(QChar(cp1250::ToUnicode(next)));
            if (next == ' ')
                key = Qt::Key_Space;
        }
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &release);
        Idle();
    }

    QTemporaryDir Dir;
    QPointer<TStdLessonForm> Form;
    QPointer<TTypingTable> Table;
    long Count = 0;
};

// The keystrokes counted under callgrind (see the command at the top).
__attribute__((noinline)) void CountedKeystrokes(TBenchLesson& lesson, int count) {
    for (int i = 0; i < count; ++i)
        lesson.Keystroke();
}

// What a QObject is, for the idle count: class and name of it (a timer: of its owner too).
std::string Describe(QObject* o) {
    std::string what = o->metaObject()->className();
    if (!o->objectName().isEmpty())
        what += " " + o->objectName().toStdString();
    if (QObject* owner = o->parent())
        what += " in " + Describe(owner);
    return what;
}

// Runs the event loop for `seconds` with nothing typed and prints the timer ticks and paints.
int CountIdle(int seconds) {
    struct TCounter : QObject {
        std::map<std::string, int> Timers, Paints;
        bool eventFilter(QObject* o, QEvent* e) override {
            if (e->type() == QEvent::Timer)
                ++Timers[Describe(o)];
            else if (e->type() == QEvent::Paint)
                ++Paints[Describe(o)];
            return false;
        }
    } counter;
    qApp->installEventFilter(&counter);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < seconds * 1000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    qApp->removeEventFilter(&counter);
    std::printf("idle %d s, nothing typed\n", seconds);
    for (const auto& [what, n] : counter.Timers)
        std::printf("  timer %4d  %s\n", n, what.c_str());
    for (const auto& [what, n] : counter.Paints)
        std::printf("  paint %4d  %s\n", n, what.c_str());
    return 0;
}

// This process's resident size (VmRSS), MB; 0 when /proc cannot tell.
double ResidentMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool coloured = false;
    int counted = 0;
    QString shot;
    int idleSeconds = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--coloured")
            coloured = true;
        else if (arg == "--idle" && i + 1 < argc)
            idleSeconds = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--shot" && i + 1 < argc)
            shot = QString::fromLocal8Bit(argv[++i]);
        else if (arg == "--callgrind" && i + 1 < argc)
            counted = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--coloured] [--callgrind N | --shot FILE.png]\n", argv[0]);
            return 2;
        }
    }
    TProgramData data;
    TBenchLesson lesson(data.Context, kWarmKeys + std::max(counted, kTimedKeys), coloured);
    if (!lesson.Table) {
        std::fprintf(stderr, "no typing table\n");
        return 1;
    }
    if (idleSeconds > 0)
        return CountIdle(idleSeconds);
    CountedKeystrokes(lesson, 0); // keeps the symbol even when nothing is counted
    for (int i = 0; i < kWarmKeys; ++i)
        lesson.Keystroke(); // fonts, glyph caches, backing store
    if (!shot.isEmpty()) {
        // What the screen shows after the warm-up keys: the partial repaints must add up to the
        // same picture as a full one.
        const QPixmap screen = lesson.Form->screen()->grabWindow(0);
        return screen.save(shot) ? 0 : 1;
    }
    if (counted > 0) {
        CountedKeystrokes(lesson, counted);
        std::printf("counted keystrokes %d (%s keyboard): divide the collected Ir by %d\n", counted,
                    coloured ? "coloured" : "plain", counted);
        return lesson.Form ? 0 : 1;
    }
    std::vector<double> micros;
    micros.reserve(kTimedKeys);
    QElapsedTimer timer;
    for (int i = 0; i < kTimedKeys; ++i) {
        timer.start();
        lesson.Keystroke();
        micros.push_back(double(timer.nsecsElapsed()) / 1000.0);
    }
    if (!lesson.Form) {
        std::fprintf(stderr, "the lesson ended before the last keystroke\n");
        return 1;
    }
    std::printf("lesson keystrokes %d (%s keyboard)\n", kTimedKeys, coloured ? "coloured" : "plain");
    // The one line for scripts.
    std::printf("lesson key median %.0f us p99 %.0f us rss %.1f MB\n", Percentile(micros, 0.5),
                Percentile(micros, 0.99), ResidentMb());
    return 0;
}

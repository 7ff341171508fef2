// Program body: the settings store first, then the frame; the message loop runs only when the
// frame was fully built, and the settings store is freed last.
#include "Application.h"
#include "common/OptionsReg.h"
#include "common/ProgramFolder.h"
#include "common/RandomSource.h"
#include "panel.h"
#include "resources/ZLIBArchive.h"
#include "stats/levels.h"
#include "store/DataModule.h"
#include "ui/MsgDialog.h"

#include <QApplication>
#include <QTimer>
#include <exception>
#include <malloc.h>
#include <memory>

namespace {

// Waits until no other modal window (the students window at start-up, say) is up, so the two
// never lie over each other.
void ShowSettingsMessage(const QString& message) {
    QTimer::singleShot(500, [message] {
        if (QApplication::activeModalWidget())
            ShowSettingsMessage(message);
        else
            ShowMessageDialog(message, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK});
    });
}

// Builds the frame and runs the message loop only when the frame was fully built and the database
// is connected. Pages and the frame are freed before the data module and the settings store.
int RunFrame(TTyApplication& app) {
    auto frame = std::make_unique<TPanelForm>();
    PanelForm = frame.get();
    bool ready = false;
    try {
        frame->Create();
        ready = frame->Ready() && DM->Connected();
    } catch (const std::exception& e) {
        ShowErrorReportNow(ErrorReportText(e));
    }
    if (!ready || TerminationRequested())
        return 1;
    // Trouble with the settings file is told once, after the frame is up, never from inside
    // another event's handling.
    if (PrgReg)
        PrgReg->SetNotifier([](const QString& message) { ShowSettingsMessage(message); });
    return app.exec();
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts: one malloc arena for all threads (the work is done on the GUI
    // thread; the toolkit's helper threads allocate little, yet each would keep an arena of its
    // own), and a fixed size from which a block gets a mapping of its own, so that the decoded
    // pictures a page drops go back to the system instead of leaving holes in the heap.
    mallopt(M_ARENA_MAX, 1);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);

    TTyApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Typoria 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Typoria 2"));
    // The installed desktop entry's name: the desktop matches the window to its entry and icon.
    QApplication::setDesktopFileName(QStringLiteral("org.typoria.Typoria"));

    InstallTerminationHandler();
    ProgramRandom().SeedFromClock();

    // The level tables of the keystroke statistics come before any window; without "ty.zlb"
    // the program cannot judge a result and ends here.
    try {
        LoadLevels();
    } catch (const std::exception& e) {
        // A levels.txt refused for its size names itself and its archive; anything else names the
        // archive after the reader's words.
        const auto* refused = dynamic_cast<const EZLBError*>(&e);
        ShowErrorReportNow(refused && refused->TooLarge() ? refused->Report()
                                                          : QString::fromUtf8(e.what()) + QLatin1Char('\n') +
                                                                ProgramFolderPath(QStringLiteral("ty.zlb")));
        return 1;
    }

    auto settings = std::make_unique<TPrgReg>();
    PrgReg = settings.get();

    int exitCode = 1;
    try {
        auto dataModule = std::make_unique<TDM>(PrgReg);
        DM = dataModule.get();
        exitCode = RunFrame(app);
        // The data module goes while the application object still exists.
        DM = nullptr;
    } catch (const std::exception& e) {
        DM = nullptr;
        ShowErrorReportNow(ErrorReportText(e));
    }

    PrgReg = nullptr;
    settings.reset();
    return exitCode;
}

// Program body: the settings store first, then the frame; the message loop runs only when the
// frame was fully built, and the settings store is freed last.
#include "Application.h"
#include "common/OptionsReg.h"
#include "panel.h"

#include <exception>
#include <memory>

int main(int argc, char** argv) {
    TTyApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Typoria 2"));
    QApplication::setApplicationDisplayName(QStringLiteral("Typoria 2"));

    InstallTerminationHandler();

    auto settings = std::make_unique<TPrgReg>();
    PrgReg = settings.get();

    int exitCode = 1;
    {
        auto frame = std::make_unique<TPanelForm>();
        PanelForm = frame.get();
        bool ready = false;
        try {
            frame->Create();
            ready = frame->Ready();
        } catch (const std::exception& e) {
            ShowErrorReportNow(QString::fromUtf8(e.what()));
        }
        if (ready && !TerminationRequested())
            exitCode = app.exec();
        // Pages and the frame go before the settings store they may still read.
    }

    PrgReg = nullptr;
    settings.reset();
    return exitCode;
}

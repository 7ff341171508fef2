#include "common/UnfinishedWork.h"

#include <QCoreApplication>
#include <QTimer>
#include <utility>

namespace {

int g_unfinished = 0;
std::function<void()> g_pendingQuit;

} // namespace

TUnfinishedWork::TUnfinishedWork() {
    ++g_unfinished;
}

TUnfinishedWork::~TUnfinishedWork() {
    if (--g_unfinished > 0 || !g_pendingQuit)
        return;
    // Not from here: the work's own code still has to show what it did (the results page).
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        if (g_unfinished == 0 && g_pendingQuit)
            std::exchange(g_pendingQuit, nullptr)();
    });
}

bool WorkUnfinished() {
    return g_unfinished > 0;
}

void QuitWhenWorkDone(std::function<void()> quit) {
    if (g_unfinished == 0) {
        g_pendingQuit = nullptr;
        quit();
        return;
    }
    g_pendingQuit = std::move(quit);
}

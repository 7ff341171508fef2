/*
 * Sleeps the calling thread, or hands the wait to a sleeper put in its place; nested overrides
 * must end in reverse order.
 */
#include "LockSleep.h"

#include <chrono>
#include <thread>

namespace {
TLockSleeper* g_sleeper = nullptr;
} // namespace

void LockSleep(int ms) {
    if (g_sleeper)
        g_sleeper->Sleep(ms);
    else if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TLockSleeperOverride::TLockSleeperOverride(TLockSleeper& sleeper) : Previous_(g_sleeper) {
    g_sleeper = &sleeper;
}

TLockSleeperOverride::~TLockSleeperOverride() {
    g_sleeper = Previous_;
}

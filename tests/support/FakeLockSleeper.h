// For tests: the store's lock waits without the waiting. Each pause only adds to the time slept,
// so a wait of seconds for another workstation's lock (a real lock, held by a real peer process)
// passes at once; actions set for a moment of that time run when the pauses reach it.
#pragma once

#include "store/LockSleep.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TFakeLockSleeper : public TLockSleeper {
public:
    TFakeLockSleeper() : Use_(*this) {}
    void Sleep(int ms) override {
        SleptMs_ += ms;
        ++Pauses_;
        for (auto& [at, action] : Actions_)
            if (action && SleptMs_ >= at)
                std::exchange(action, nullptr)();
    }
    // Runs `action` once, at the first pause that brings the time slept to `atMs`.
    void At(int64_t atMs, std::function<void()> action) { Actions_.emplace_back(atMs, std::move(action)); }
    int64_t SleptMs() const { return SleptMs_; }
    int Pauses() const { return Pauses_; }
    void Reset() {
        SleptMs_ = 0;
        Pauses_ = 0;
        Actions_.clear();
    }

private:
    TLockSleeperOverride Use_;
    int64_t SleptMs_ = 0;
    int Pauses_ = 0;
    std::vector<std::pair<int64_t, std::function<void()>>> Actions_;
};

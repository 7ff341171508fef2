// A program clock that moves only when a test (or a benchmark) tells it to: put in place with
// TClockOverride, it runs an exercise, a session timeout or a game at any speed.
#pragma once

#include "common/Clock.h"

#include <QDateTime>
#include <cstdint>

// The wall time advances together with the monotonic counter, as on a real machine.
class TFakeClock : public TClock {
public:
    explicit TFakeClock(const QDateTime& start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)),
                        int64_t startMs = 1000)
        : Wall_(start), StartMs_(startMs), Ms_(startMs) {}
    int64_t MonotonicMs() const override { return Ms_; }
    QDateTime Now() const override { return Wall_.addMSecs(Ms_ - StartMs_); }
    void Advance(int64_t ms) { Ms_ += ms; }
    void SetMonotonicMs(int64_t ms) { Ms_ = ms; }
    // Moves the wall time without moving the monotonic counter (the user changed the date).
    void SetNow(const QDateTime& now) {
        Wall_ = now;
        StartMs_ = Ms_;
    }

private:
    QDateTime Wall_;
    int64_t StartMs_;
    int64_t Ms_;
};

// The games' frame timer: a fixed interval on the UI thread; each tick reports its lag count (whole
// intervals since the previous tick, at least 1) from the program clock, and the timer keeps the
// frame rate. The game moves its sprites by the move time derived from the lag, never by a clock.
#pragma once

#include "common/Clock.h"

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class TFrameTimer : public QObject {
    Q_OBJECT
public:
    explicit TFrameTimer(QObject* parent = nullptr, const TClock& clock = Clock());

    void SetInterval(int ms);
    int Interval() const { return Interval_; }
    // Enabling starts a new lag count: the first tick after it has lag 1.
    void SetEnabled(bool enabled);
    bool Enabled() const { return Timer_.isActive(); }

    // The frame: called on every tick with the lag count.
    std::function<void(int lagCount)> OnTimer;

    // Frames per second over the last whole second of ticks.
    int FrameRate() const { return FrameRate_; }

    // One tick at `nowMs`: computes the lag count, keeps the frame rate, calls OnTimer; returns the
    // lag count. The timer calls it with the clock's time; tests call it directly.
    int Tick(int64_t nowMs);

    // The move time of a frame: interval div lag count, so lagging frames move less.
    static int MoveTime(int interval, int lagCount) { return lagCount > 0 ? interval / lagCount : interval; }

private:
    const TClock& Clock_;
    QTimer Timer_;
    int Interval_ = 40;
    int64_t LastTick_ = -1;
    int64_t RateStart_ = -1;
    int RateFrames_ = 0;
    int FrameRate_ = 0;
};

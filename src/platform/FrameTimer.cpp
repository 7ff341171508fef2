/*
 * Each timer timeout feeds the clock's time to Tick, which turns the gap since the previous tick
 * into a lag count, updates the frame rate and then hands the lag to OnTimer.
 */
#include "FrameTimer.h"

#include <algorithm>

TFrameTimer::TFrameTimer(QObject* parent, const TClock& clock) : QObject(parent), Clock_(clock) {
    Timer_.setTimerType(Qt::PreciseTimer);
    Timer_.setInterval(Interval_);
    connect(&Timer_, &QTimer::timeout, this, [this] { Tick(Clock_.MonotonicMs()); });
}

void TFrameTimer::SetInterval(int ms) {
    Interval_ = std::max(1, ms);
    Timer_.setInterval(Interval_);
}

void TFrameTimer::SetEnabled(bool enabled) {
    // Enabling a running timer leaves its lag and rate measurement going.
    if (enabled == Timer_.isActive())
        return;
    LastTick_ = -1;
    RateStart_ = -1;
    RateFrames_ = 0;
    if (enabled)
        Timer_.start();
    else
        Timer_.stop();
}

int TFrameTimer::Tick(int64_t nowMs) {
    int lag = 1;
    // At interval 40, ticks at 1000 and 1130 give 130 / 40 = 3.
    if (LastTick_ >= 0 && nowMs > LastTick_)
        lag = int(std::clamp<int64_t>((nowMs - LastTick_) / Interval_, 1, 1000000));
    LastTick_ = nowMs;

    // Frames counted after the first tick of a measuring second.
    if (RateStart_ < 0) {
        RateStart_ = nowMs;
    } else if (++RateFrames_, nowMs - RateStart_ >= 1000) {
        // Divides by the real span: 26 frames in 1040 ms give 25.
        FrameRate_ = int(int64_t(RateFrames_) * 1000 / (nowMs - RateStart_));
        RateStart_ = nowMs;
        RateFrames_ = 0;
    }
    if (OnTimer)
        OnTimer(lag);
    return lag;
}

/*
 * Serves time through Clock(), which returns the object behind g_clock or, while that is null, a
 * system clock built on first use. Nested overrides must end in reverse order.
 */
#include "Clock.h"

#include <QElapsedTimer>

namespace {

const TClock* g_clock = nullptr;

} // namespace

int64_t TSystemClock::MonotonicMs() const {
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    // Starts at 1 s so that a tick of 0 never looks like "not yet".
    return timer.elapsed() + 1000;
}

QDateTime TSystemClock::Now() const {
    return QDateTime::currentDateTime();
}

TFakeClock::TFakeClock(const QDateTime& start, int64_t startMs)
    : Wall_(start), StartMs_(startMs), Ms_(startMs) {}

// Rebasing StartMs_ makes Now() give `now` itself at this moment; otherwise the milliseconds
// already counted would be added on top.
void TFakeClock::SetNow(const QDateTime& now) {
    Wall_ = now;
    StartMs_ = Ms_;
}

const TClock& Clock() {
    static const TSystemClock system;
    return g_clock ? *g_clock : system;
}

TClockOverride::TClockOverride(const TClock& clock) : Previous_(g_clock) {
    g_clock = &clock;
}

TClockOverride::~TClockOverride() {
    g_clock = Previous_;
}

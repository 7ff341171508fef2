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

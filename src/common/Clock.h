// The program's one source of time. Every part that needs "now" asks Clock(): the lesson's
// ticks, the dates written into rows, the session pings, timers that fade or animate. Tests put
// a clock of their own in place with TClockOverride (tests/support/FakeClock.h).
#pragma once

#include <QDateTime>
#include <cstdint>

class TClock {
public:
    virtual ~TClock() = default;
    // Milliseconds on a monotonic counter that never goes back (not related to the wall clock).
    virtual int64_t MonotonicMs() const = 0;
    // The local wall date and time, for what is stored or shown.
    virtual QDateTime Now() const = 0;
};

// The real clocks of the machine.
class TSystemClock : public TClock {
public:
    int64_t MonotonicMs() const override;
    QDateTime Now() const override;
};

// The program's clock: the system clock unless a test has put another in place.
const TClock& Clock();

// Puts `clock` in place for the lifetime of this object (tests), then restores the previous one.
class TClockOverride {
public:
    explicit TClockOverride(const TClock& clock);
    ~TClockOverride();
    TClockOverride(const TClockOverride&) = delete;
    TClockOverride& operator=(const TClockOverride&) = delete;

private:
    const TClock* Previous_;
};

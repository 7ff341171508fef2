// The program's one source of time. Every part that needs "now" asks Clock(): the lesson's
// ticks, the dates written into rows, the session pings, timers that fade or animate. Tests put
// a TFakeClock in place with TClockOverride and run an exercise, a session timeout or a game at
// any speed.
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

// A clock that moves only when told to. The wall time advances together with the monotonic
// counter, as on a real machine.
class TFakeClock : public TClock {
public:
    explicit TFakeClock(const QDateTime& start = QDateTime(QDate(2026, 1, 5), QTime(9, 0)),
                        int64_t startMs = 1000);
    int64_t MonotonicMs() const override { return Ms_; }
    QDateTime Now() const override { return Wall_.addMSecs(Ms_ - StartMs_); }
    void Advance(int64_t ms) { Ms_ += ms; }
    void SetMonotonicMs(int64_t ms) { Ms_ = ms; }
    // Moves the wall time without moving the monotonic counter (the user changed the date).
    void SetNow(const QDateTime& now);

private:
    QDateTime Wall_;
    int64_t StartMs_;
    int64_t Ms_;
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

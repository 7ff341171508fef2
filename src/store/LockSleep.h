// The pauses between the tries of a lock another workstation holds. Every lock wait of the store
// sleeps through here (the write lock, the semaphores, the session locks, SQLite's busy waits), so
// a test can let the whole wait pass at once while another process really holds the lock.
#pragma once

class TLockSleeper {
public:
    virtual ~TLockSleeper() = default;
    virtual void Sleep(int ms) = 0;
};

// Pauses the calling thread for `ms` milliseconds (or whatever the sleeper in place does).
void LockSleep(int ms);

// Puts `sleeper` in place for the lifetime of this object (tests), then restores the previous one.
class TLockSleeperOverride {
public:
    explicit TLockSleeperOverride(TLockSleeper& sleeper);
    ~TLockSleeperOverride();
    TLockSleeperOverride(const TLockSleeperOverride&) = delete;
    TLockSleeperOverride& operator=(const TLockSleeperOverride&) = delete;

private:
    TLockSleeper* Previous_;
};

// Locks shared by every workstation that opens one database folder: byte-range open-file-description
// locks on a lock file there. The kernel drops them when the holding process ends, however it ends.
#pragma once

#include <QString>
#include <sys/types.h>

class TSharedLockFile {
public:
    // Opens (creating) the lock file; throws std::runtime_error when it cannot.
    explicit TSharedLockFile(const QString& path);
    ~TSharedLockFile();
    TSharedLockFile(const TSharedLockFile&) = delete;
    TSharedLockFile& operator=(const TSharedLockFile&) = delete;

    // Tries to take the exclusive lock on byte `slot`, `tries` times `waitMs` apart; never blocks
    // longer. A slot this object already holds is taken again at once.
    bool Acquire(off_t slot, int tries = kLockRetries, int waitMs = kLockWaitMs);
    void Release(off_t slot);

    // True when no process at all (this one included) holds a lock on `slot`.
    bool LockedByNobody(off_t slot) const;

    static constexpr int kLockRetries = 15;
    static constexpr int kLockWaitMs = 100;

private:
    int Fd_ = -1;     // the description that holds this process's locks
    int TestFd_ = -1; // a second description: through it our own locks look taken, as they must
};

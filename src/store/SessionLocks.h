// The two kinds of lock the session protocol needs between workstations: numbered semaphores
// (number 1 serialises logon, logoff and the purges) and one lock per live session, keyed by its
// ID_SESSION, that vanishes with the workstation's process or connection. A shared folder keeps
// them as byte-range locks of lock files; a database server as its advisory locks.
#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <set>
#include <vector>

class QVariant;

class TSessionLocks {
public:
    virtual ~TSessionLocks() = default;
    // Tries kLockRetries times kLockWaitMs apart; true when the lock is ours (already held: at once).
    virtual bool AcquireSemaphore(int number) = 0;
    virtual void ReleaseSemaphore(int number) = 0;
    virtual bool AcquireSession(qint64 session) = 0;
    virtual void ReleaseSession(qint64 session) = 0;
    // True when nobody at all (this workstation included) holds the session's lock.
    virtual bool SessionLockedByNobody(qint64 session) = 0;
    // Tries that failed and were repeated since this object was made.
    long long Retries() const { return Retries_; }

    static constexpr int kLockRetries = 15;
    static constexpr int kLockWaitMs = 100;

protected:
    // Calls `tryOnce` up to kLockRetries times kLockWaitMs apart until it succeeds.
    bool Retry(const std::function<bool()>& tryOnce);
    long long Retries_ = 0;
};

class TSharedLockFile;

// Lock files "semaphores.lck" and "locks.lck" in the database folder.
class TFileSessionLocks final : public TSessionLocks {
public:
    explicit TFileSessionLocks(const QString& folder); // std::runtime_error when a file cannot be opened
    ~TFileSessionLocks() override;
    bool AcquireSemaphore(int number) override;
    void ReleaseSemaphore(int number) override;
    bool AcquireSession(qint64 session) override;
    void ReleaseSession(qint64 session) override;
    bool SessionLockedByNobody(qint64 session) override;

private:
    std::unique_ptr<TSharedLockFile> Semaphores_;
    std::unique_ptr<TSharedLockFile> Sessions_;
};

// Session-level advisory locks of the server, taken on the data module's own connection: the
// server drops them when that connection ends, however it ends. Keys are pairs (namespace, number)
// of this database only.
class TAdvisorySessionLocks final : public TSessionLocks {
public:
    // Runs a statement with bound values on the connection and returns the first column of its
    // first row (EDBError on failure).
    using TQuery = std::function<QVariant(const QString&, const std::vector<QVariant>&)>;
    explicit TAdvisorySessionLocks(TQuery query);
    bool AcquireSemaphore(int number) override;
    void ReleaseSemaphore(int number) override;
    bool AcquireSession(qint64 session) override;
    void ReleaseSession(qint64 session) override;
    bool SessionLockedByNobody(qint64 session) override;
    // The connection was lost: the server has dropped every lock it held.
    void Forget();

    static constexpr int kSemaphoreSpace = 0x54590001;
    static constexpr int kSessionSpace = 0x54590002;

private:
    bool TryLock(int space, qint64 key);
    void Unlock(int space, qint64 key);
    TQuery Query_;
    // Advisory locks count how often they were taken; each is taken once and released once.
    std::set<std::pair<int, qint64>> Held_;
};

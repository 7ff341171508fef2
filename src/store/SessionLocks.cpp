/*
 * Lock requests from both back ends run through one bounded retry loop, which repeats a single
 * non-waiting attempt and sleeps between attempts. The file back end passes each number or session
 * to one of two lock files. The advisory one asks the server and remembers in Held_ what it was
 * granted, so that set must be emptied whenever the connection is replaced.
 */
#include "SessionLocks.h"

#include "LockSleep.h"
#include "SharedLocks.h"

#include <QVariant>

bool TSessionLocks::Retry(const std::function<bool()>& tryOnce) {
    for (int i = 0; i < kLockRetries; ++i) {
        if (tryOnce())
            return true;
        // No pause follows the last try: 15 failures cost 14 sleeps of 100 ms, about 1.4 s, and
        // add 14 to Retries_.
        if (i + 1 < kLockRetries) {
            ++Retries_;
            LockSleep(kLockWaitMs);
        }
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

TFileSessionLocks::TFileSessionLocks(const QString& folder)
    : Semaphores_(std::make_unique<TSharedLockFile>(folder + QStringLiteral("/semaphores.lck"))),
      Sessions_(std::make_unique<TSharedLockFile>(folder + QStringLiteral("/locks.lck"))) {}

// Defined here because the header only forward-declares TSharedLockFile, and unique_ptr needs the
// complete type to delete it.
TFileSessionLocks::~TFileSessionLocks() = default;

bool TFileSessionLocks::AcquireSemaphore(int number) {
    return Retry([&] { return Semaphores_->Acquire(number, 1, 0); });
}

void TFileSessionLocks::ReleaseSemaphore(int number) {
    Semaphores_->Release(number);
}

bool TFileSessionLocks::AcquireSession(qint64 session) {
    return Retry([&] { return Sessions_->Acquire(off_t(session), 1, 0); });
}

void TFileSessionLocks::ReleaseSession(qint64 session) {
    Sessions_->Release(off_t(session));
}

bool TFileSessionLocks::SessionLockedByNobody(qint64 session) {
    return Sessions_->LockedByNobody(off_t(session));
}

// ---------------------------------------------------------------------------------------------

TAdvisorySessionLocks::TAdvisorySessionLocks(TQuery query) : Query_(std::move(query)) {}

bool TAdvisorySessionLocks::TryLock(int space, qint64 key) {
    // Asking the server again would stack a second hold, which the single unlock in Unlock would
    // not undo.
    if (Held_.count({space, key}))
        return true;
    if (!Query_(QStringLiteral("SELECT pg_try_advisory_lock(?, ?)"), {space, int(key)}).toBool())
        return false;
    Held_.insert({space, key});
    return true;
}

void TAdvisorySessionLocks::Unlock(int space, qint64 key) {
    // A key not in Held_ sends nothing to the server, so releasing twice, or after Forget, is
    // harmless.
    if (!Held_.erase({space, key}))
        return;
    Query_(QStringLiteral("SELECT pg_advisory_unlock(?, ?)"), {space, int(key)});
}

bool TAdvisorySessionLocks::AcquireSemaphore(int number) {
    return Retry([&] { return TryLock(kSemaphoreSpace, number); });
}

void TAdvisorySessionLocks::ReleaseSemaphore(int number) {
    Unlock(kSemaphoreSpace, number);
}

bool TAdvisorySessionLocks::AcquireSession(qint64 session) {
    return Retry([&] { return TryLock(kSessionSpace, session); });
}

void TAdvisorySessionLocks::ReleaseSession(qint64 session) {
    Unlock(kSessionSpace, session);
}

bool TAdvisorySessionLocks::SessionLockedByNobody(qint64 session) {
    // A lock on (int4, int4) shows its halves as classid and objid, with objsubid 2.
    return Query_(QStringLiteral("SELECT NOT EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' "
                                 "AND database = (SELECT oid FROM pg_database WHERE datname = "
                                 "current_database()) AND classid = ?::oid AND objid = ?::oid AND "
                                 "objsubid = 2 AND granted)"),
                  {kSessionSpace, int(session)})
        .toBool();
}

// Reconnect calls this before AcquireSession; with stale entries TryLock would report success
// without taking the lock on the new connection.
void TAdvisorySessionLocks::Forget() {
    Held_.clear();
}

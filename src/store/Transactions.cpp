// Transactions and lock waits: BEGIN IMMEDIATE and COMMIT, the guards' door, and the waits for
// another workstation's lock with growing pauses between the tries.
#include "DataModule.h"
#include "LockSleep.h"
#include "PgLib.h"
#include "StoreInternal.h"
#include "common/Clock.h"

#include <algorithm>
#include <sqlite3.h>

using namespace storeimpl;

void TDM::StartTransaction() {
    RefuseNested();
    PendingProfile_.reset();
    Write(Dialect_->BeginWrite());
}

void TDM::Commit() {
    CheckCommittable();
    Write(QStringLiteral("COMMIT"));
    Committed();
}

void TDM::RefuseNested() {
    // A server only warns about BEGIN inside a transaction and goes on in the outer one, whose
    // COMMIT would then be ours: refuse it as SQLite does.
    if (InTransaction())
        throw EDBError("a transaction is already open");
}

void TDM::CheckCommittable() {
    // The server answers COMMIT of a transaction that already failed with a quiet ROLLBACK: that
    // must not pass for a save.
    if (pg_conn* c = PgHandle(); c && PgLib::TransactionStatus(c) == PQTRANS_INERROR)
        throw EDBError("the transaction failed earlier and was rolled back");
}

void TDM::Committed() {
    if (PendingProfile_)
        LastProfile_ = std::exchange(PendingProfile_, std::nullopt);
}

void TDM::Rollback() {
    PendingProfile_.reset();
    if (InTransaction())
        Write(QStringLiteral("ROLLBACK"));
}

bool TDM::InTransaction() const {
    if (Engine == TDbEngine::PostgreSQL) {
        pg_conn* c = PgHandle();
        if (!c || PgLib::Status(c) == CONNECTION_BAD)
            return false; // the server ended it with the connection
        const PGTransactionStatusType st = PgLib::TransactionStatus(c);
        return st == PQTRANS_INTRANS || st == PQTRANS_INERROR;
    }
    sqlite3* db = Handle();
    // SQLite may end a transaction by itself after some errors; ask it rather than keep a flag.
    return db && sqlite3_get_autocommit(db) == 0;
}

void TDM::WriteWaiting(const QString& statement, int maxWaitMs, const TWaitCallback& waiting) {
    RetryWhileBusy([&] { Write(statement); }, maxWaitMs, waiting);
}

void TDM::RetryWhileBusy(const std::function<void()>& attempt, int maxWaitMs, const TWaitCallback& waiting) {
    // Each try gives up at once, so the pauses between tries are ours: short at first (a peer's
    // ordinary save takes milliseconds), longer later, and the caller runs between them.
    SetBusyTimeout(0);
    struct TRestore {
        TDM& Dm;
        std::optional<TBusyWait> Scope;
        ~TRestore() {
            Dm.BusyWait_ = std::move(Scope);
            Dm.SetBusyTimeout(kBusyTimeoutMs);
        }
    } restore{*this, std::move(BusyWait_)};
    BusyWait_.reset(); // the statement tried here does not wait once more inside
    // The time waited is the program clock's, and never less than the pauses slept: a test clock
    // that stands still cannot make the wait endless.
    const int64_t start = Clock().MonotonicMs();
    int64_t slept = 0;
    const auto elapsed = [&] { return std::max(Clock().MonotonicMs() - start, slept); };
    int pause = 10;
    for (;;) {
        try {
            attempt();
            return;
        } catch (const EDBBusy&) {
            if (elapsed() >= maxWaitMs)
                throw;
        }
        const int64_t until = std::min<int64_t>(elapsed() + pause, maxWaitMs);
        while (elapsed() < until) {
            if (waiting)
                waiting(int(elapsed()));
            const int64_t nap = std::clamp<int64_t>(until - elapsed(), 1, 20);
            LockSleep(int(nap));
            slept += nap;
        }
        pause = std::min(pause * 2, 500);
    }
}

void TDM::StartTransactionWaiting(int maxWaitMs, const TWaitCallback& waiting) {
    RefuseNested();
    PendingProfile_.reset();
    WriteWaiting(Dialect_->BeginWrite(), maxWaitMs, waiting);
}

void TDM::CommitWaiting(int maxWaitMs, const TWaitCallback& waiting) {
    CheckCommittable();
    WriteWaiting(QStringLiteral("COMMIT"), maxWaitMs, waiting);
    Committed();
}

void TDM::GuardBegin(int maxWaitMs, const TWaitCallback& waiting) {
    if (maxWaitMs >= 0)
        StartTransactionWaiting(maxWaitMs, waiting);
    else
        StartTransaction();
}

void TDM::GuardCommit(int maxWaitMs, const TWaitCallback& waiting) {
    if (maxWaitMs >= 0)
        CommitWaiting(maxWaitMs, waiting);
    else
        Commit();
}

void TDM::GuardRollback() {
    Rollback();
}

void TDM::BusyWaitBegin(int maxWaitMs, TWaitCallback waiting) {
    BusyWait_ = TBusyWait{maxWaitMs, std::move(waiting)};
}

void TDM::BusyWaitEnd() {
    BusyWait_.reset();
}

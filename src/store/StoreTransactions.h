// Transactions and lock waits as a store's client sees them: a scoped guard that rolls back every
// transaction not committed, and a scope in which plain statements wait for another workstation's
// lock as long as the transaction does. Window-free; TDM does the work behind IStoreTransactions.
#pragma once

#include <functional>
#include <utility>

// Called while a write waits for another workstation's lock, with the milliseconds waited so far.
using TWaitCallback = std::function<void(int)>;

class TTransactionGuard;
class TBusyWaitScope;

// What the guards below need of a store; a client never begins or ends a transaction otherwise.
class IStoreTransactions {
public:
    virtual ~IStoreTransactions() = default;
    // Whether a transaction is open on the database.
    virtual bool InTransaction() const = 0;

protected:
    friend class TTransactionGuard;
    friend class TBusyWaitScope;
    // BEGIN (a write transaction) and COMMIT; with `maxWaitMs` >= 0 each waits that long for another
    // workstation's lock, `waiting` called between the tries, instead of the usual lock retries.
    virtual void GuardBegin(int maxWaitMs, const TWaitCallback& waiting) = 0;
    virtual void GuardCommit(int maxWaitMs, const TWaitCallback& waiting) = 0;
    virtual void GuardRollback() = 0;
    virtual void BusyWaitBegin(int maxWaitMs, TWaitCallback waiting) = 0;
    virtual void BusyWaitEnd() = 0;
};

// While one lives, every statement the store runs outside a transaction (the reads before a save)
// waits for another workstation's lock as BEGIN and COMMIT of a waiting transaction do: up to
// `maxWaitMs` each, with `waiting` called between the tries. Without one a statement gives up
// after the usual lock retries.
class TBusyWaitScope {
public:
    TBusyWaitScope(IStoreTransactions& store, int maxWaitMs, TWaitCallback waiting) : Store_(store) {
        Store_.BusyWaitBegin(maxWaitMs, std::move(waiting));
    }
    ~TBusyWaitScope() { Store_.BusyWaitEnd(); }
    TBusyWaitScope(const TBusyWaitScope&) = delete;
    TBusyWaitScope& operator=(const TBusyWaitScope&) = delete;

private:
    IStoreTransactions& Store_;
};

// Rolls back the database's transaction unless Commit was called: no transaction is ever left
// open, since an open write transaction stops every workstation's writes.
class TTransactionGuard {
public:
    explicit TTransactionGuard(IStoreTransactions& store) : Store_(store) { Store_.GuardBegin(-1, {}); }
    // The same, waiting up to `maxWaitMs` for another workstation's write lock (and again for the
    // commit), `waiting` called between the tries.
    TTransactionGuard(IStoreTransactions& store, int maxWaitMs, TWaitCallback waiting)
        : Store_(store), MaxWaitMs_(maxWaitMs), Waiting_(std::move(waiting)) {
        Store_.GuardBegin(MaxWaitMs_, Waiting_);
    }
    ~TTransactionGuard() {
        if (!Done_) {
            try {
                Store_.GuardRollback();
            } catch (...) {
                // the connection is gone; the engine has dropped the transaction with it
            }
        }
    }
    TTransactionGuard(const TTransactionGuard&) = delete;
    TTransactionGuard& operator=(const TTransactionGuard&) = delete;
    void Commit() {
        Store_.GuardCommit(MaxWaitMs_, Waiting_);
        Done_ = true;
    }

private:
    IStoreTransactions& Store_;
    bool Done_ = false;
    int MaxWaitMs_ = -1;
    TWaitCallback Waiting_;
};

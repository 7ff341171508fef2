// What a store's client links: the interfaces' guards over any IStoreTransactions, without the data
// module, Qt Sql or SQLite (this executable links typoria_store_api only).
#include "store/IExerciseSaveStore.h"

#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Writes down what the guards ask for.
class TRecordingTransactions : public IStoreTransactions {
public:
    // Reports the fake's own flag, so the tests can see whether a guard closed the transaction
    // without any database behind it.
    bool InTransaction() const override { return Open; }
    std::vector<std::string> Calls;
    bool Open = false;
    bool RollbackFails = false;

protected:
    void GuardBegin(int maxWaitMs, const TWaitCallback& waiting) override {
        Calls.push_back("begin " + std::to_string(maxWaitMs));
        // Calls the callback once with zero, which lets a test count that the guard handed it
        // through; a guard built without one passes an empty callback, which must not be called.
        if (waiting)
            waiting(0);
        Open = true;
    }
    void GuardCommit(int maxWaitMs, const TWaitCallback&) override {
        Calls.push_back("commit " + std::to_string(maxWaitMs));
        Open = false;
    }
    void GuardRollback() override {
        Calls.push_back("rollback");
        // Throws before Open is cleared, as a lost connection leaves things: the call is recorded
        // but the transaction still counts as open.
        if (RollbackFails)
            throw std::runtime_error("connection gone");
        Open = false;
    }
    void BusyWaitBegin(int maxWaitMs, TWaitCallback waiting) override {
        Calls.push_back("wait " + std::to_string(maxWaitMs));
        if (waiting)
            waiting(0);
    }
    void BusyWaitEnd() override { Calls.push_back("wait end"); }
};

} // namespace

TEST(StoreGuards, ATransactionEndsCommittedOrRolledBackNeverOpen) {
    int waited = 0;
    const TWaitCallback waiting = [&](int) { ++waited; };
    const struct {
        const char* Name;
        bool Commit, Throw, Waiting, RollbackFails;
        // The exact calls expected, in order. A wait of -1 is what the guard passes when it is
        // given no limit, and commit repeats the limit given to begin.
        std::vector<std::string> Calls;
    } cases[] = {
        {"committed", true, false, false, false, {"begin -1", "commit -1"}},
        {"left without commit", false, false, false, false, {"begin -1", "rollback"}},
        {"left by an exception", true, true, false, false, {"begin -1", "rollback"}},
        {"waiting for the lock", true, false, true, false, {"begin 10000", "commit 10000"}},
        {"rollback on a lost connection", false, false, false, true, {"begin -1", "rollback"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TRecordingTransactions store;
        store.RollbackFails = c.RollbackFails;
        waited = 0;
        EXPECT_NO_THROW({
            try {
                // The optional lets either constructor be chosen, yet the guard still dies at the
                // end of the try block, before the checks below read the store.
                std::optional<TTransactionGuard> tx;
                if (c.Waiting)
                    tx.emplace(store, 10000, waiting);
                else
                    tx.emplace(store);
                EXPECT_TRUE(store.InTransaction());
                // Throwing comes before the Commit test, so the exception case has Commit set and
                // still has to end in a rollback.
                if (c.Throw)
                    throw std::runtime_error("a write failed");
                if (c.Commit)
                    tx->Commit();
            } catch (const std::runtime_error&) {
            }
        });
        EXPECT_EQ(store.Calls, c.Calls);
        EXPECT_EQ(waited, c.Waiting ? 1 : 0);
        // Only the failing rollback leaves the flag set, and its exception must not get out of the
        // guard's destructor.
        EXPECT_EQ(store.InTransaction(), c.RollbackFails);
    }
}

TEST(StoreGuards, ABusyWaitScopeLastsAsLongAsItLives) {
    TRecordingTransactions store;
    int waited = 0;
    {
        const TBusyWaitScope wait(store, 2500, [&](int) { ++waited; });
        // While the scope lives only the start is recorded; the end has to come from its
        // destructor.
        EXPECT_EQ(store.Calls, (std::vector<std::string>{"wait 2500"}));
    }
    EXPECT_EQ(store.Calls, (std::vector<std::string>{"wait 2500", "wait end"}));
    EXPECT_EQ(waited, 1);
}

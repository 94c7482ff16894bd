// The timer's look for another program's writes: once per commit elsewhere,
// never for the program's own, and never a wait on another program's lock.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "store/outside_writes.h"
#include "tests/support/lock_holder.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

// Each test changes the file behind the store's open connection with ExecElsewhere, then checks
// what OutsideWriteSinceLastLook answers. A look that answers true uses the news up, so the order
// of looks matters: a first look clears what a new connection reports by itself, and later answers
// are measured from there. A look that meets a lock or an open transaction answers false and
// leaves the news for a later one.
class OutsideLookTest : public StoreTest {};

TEST_F(OutsideLookTest, TellsEachCommitOfAnotherConnectionOnceAndNoneOfItsOwn) {
    struct Step {
        const char* what;
        std::function<bool()> act;
        bool seen;
    };
    // The steps capture this by reference and raise it as they run, so the two inserts get
    // different timestamps: 1010000, then 1020000.
    int64_t stamp = 1000000;
    std::vector<Step> steps = {
        {"a connection not looked at before", []  { return true; }, true},
        {"nothing since", []  { return true; }, false},
        {"the program's own insert",
         [&] { return Insert(MakeRecord(stamp += 10000, "me", 1, 2, "you", 2, 0)); }, false},
        {"another program's insert",
         [&] {
             return ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (" + std::to_string(stamp += 10000) +
                                               ", 'me', 1, 2, 'x', 3, 0)");
         },
         true},
        {"looked at again", []  { return true; }, false},
        {"two commits elsewhere between two looks",
         [&] {
             // Each statement commits by itself. The first removes the row inserted two steps
             // earlier, the second changes the program's own row, and one look covers both.
             return ExecElsewhere(path_, "DELETE FROM trackrecord WHERE p2name = 'x'") &&
                    ExecElsewhere(path_, "UPDATE trackrecord SET p1win = 0");
         },
         true},
        {"a statement elsewhere that changed nothing",
         [&] { return ExecElsewhere(path_, "SELECT count(*) FROM trackrecord"); }, false},
        {"another file made current", [&] { return Switch(dir_.File("other.db")); }, true},
        {"the same file opened again", [&] { return Switch(dir_.File("other.db")); }, true},
        {"nothing since the switch", [] { return true; }, false},
    };
    // The steps share one store and build on each other, so their order is part of the test.
    for (Step& step : steps) {
        ASSERT_TRUE(step.act()) << step.what;
        EXPECT_EQ(OutsideWriteSinceLastLook(TestStore()), step.seen) << step.what;
    }
}

TEST_F(OutsideLookTest, AFileLockedElsewhereIsLookedAtAgainWithoutWaiting) {
    OutsideWriteSinceLastLook(TestStore());
    // The wait must be longer than the lock's three seconds: with a shorter one, a look that did
    // wait would give up, answer false and pass unnoticed.
    DWORD configured = SetBusyWait(5000, TestStore());
    // This has to commit before the exclusive lock is taken, which would keep it out too.
    ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (5, 'me', 1, 2, 'x', 3, 0)"));
    {
        // A look that waited for the lock would see the write once the lock
        // goes, three seconds on, and tell it now.
        LockHolder holder;
        ASSERT_TRUE(holder.Take(path_, kHoldExclusive));
        holder.ReleaseAfter(3000);
        EXPECT_FALSE(OutsideWriteSinceLastLook(TestStore()));
        holder.Release();
    }
    // The connection's own wait is as it was set.
    EXPECT_EQ(SetBusyWait(configured, TestStore()), 5000u);
    EXPECT_TRUE(OutsideWriteSinceLastLook(TestStore()));
    EXPECT_FALSE(OutsideWriteSinceLastLook(TestStore()));
}

TEST_F(OutsideLookTest, NothingIsToldInsideATransactionOrWithoutAConnection) {
    OutsideWriteSinceLastLook(TestStore());
    ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (5, 'me', 1, 2, 'x', 3, 0)"));
    BeginTransaction(TestStore());
    EXPECT_FALSE(OutsideWriteSinceLastLook(TestStore()));
    EndTransaction(false, TestStore());
    // The insert held back during the transaction is told once it has ended.
    EXPECT_TRUE(OutsideWriteSinceLastLook(TestStore()));
    CloseTrackrecord(TestStore());
    EXPECT_FALSE(OutsideWriteSinceLastLook(TestStore()));
}

}  // namespace

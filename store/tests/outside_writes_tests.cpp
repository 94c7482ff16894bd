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

namespace {

class OutsideLookTest : public StoreTest {};

TEST_F(OutsideLookTest, TellsEachCommitOfAnotherConnectionOnceAndNoneOfItsOwn) {
    struct Step {
        const char* what;
        std::function<bool()> act;
        bool seen;
    };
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
    for (Step& step : steps) {
        ASSERT_TRUE(step.act()) << step.what;
        EXPECT_EQ(OutsideWriteSinceLastLook(), step.seen) << step.what;
    }
}

TEST_F(OutsideLookTest, AFileLockedElsewhereIsLookedAtAgainWithoutWaiting) {
    OutsideWriteSinceLastLook();
    DWORD configured = SetBusyWait(5000);
    ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (5, 'me', 1, 2, 'x', 3, 0)"));
    {
        // A look that waited for the lock would see the write once the lock
        // goes, three seconds on, and tell it now.
        LockHolder holder;
        ASSERT_TRUE(holder.Take(path_, kHoldExclusive));
        holder.ReleaseAfter(3000);
        EXPECT_FALSE(OutsideWriteSinceLastLook());
        holder.Release();
    }
    // The connection's own wait is as it was set.
    EXPECT_EQ(SetBusyWait(configured), 5000u);
    EXPECT_TRUE(OutsideWriteSinceLastLook());
    EXPECT_FALSE(OutsideWriteSinceLastLook());
}

TEST_F(OutsideLookTest, NothingIsToldInsideATransactionOrWithoutAConnection) {
    OutsideWriteSinceLastLook();
    ASSERT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES (5, 'me', 1, 2, 'x', 3, 0)"));
    BeginTransaction();
    EXPECT_FALSE(OutsideWriteSinceLastLook());
    EndTransaction(false);
    EXPECT_TRUE(OutsideWriteSinceLastLook());
    CloseTrackrecord();
    EXPECT_FALSE(OutsideWriteSinceLastLook());
}

}  // namespace

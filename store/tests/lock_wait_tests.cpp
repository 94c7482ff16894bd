// Another program holding a lock on the current database: writes wait a
// bounded time for it, a write that still cannot go in waits in the queue
// and goes in once after the lock is gone, and no transaction of this
// program is ever left open behind a failed COMMIT.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <string>
#include <vector>

#include "store/pending_matches.h"
#include "store/record_journal.h"
#include "tests/support/lock_holder.h"
#include "store/tests/store_fixture.h"
#include "store/trackrecord_db.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

struct LockCase {
    const char* name;
    const char* sql;
    // Held past the wait (released only after the write gave up) or let go during it.
    bool pastTheWait;
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockedWriteTest : public StoreTest, public ::testing::WithParamInterface<LockCase> {};

// A time in 2009: the queue takes no match stamped before 2000.
const int64_t kT = 128850000000000000LL;
const MatchRecord kMatch = MakeRecord(kT, "\x97\xEC\x96\xB2 me", 0, 2, "you", 3, 1);  // 霊夢

TEST_P(LockedWriteTest, IsStoredOnceAndLeavesNoTransactionOpen) {
    const LockCase& c = GetParam();
    LockHolder other;
    ASSERT_TRUE(other.Take(path_, c.sql));
    // The program's own wait is short; a longer one shows that a lock let go
    // within it is waited out, whatever the wait.
    DWORD wait = c.pastTheWait ? kDefaultBusyWaitMs : 3000;
    DWORD configured = SetBusyWait(wait, TestStore());
    if (!c.pastTheWait) other.ReleaseAfter(300);

    MatchSave saved = SaveMatch(kMatch, TestStore());
    SetBusyWait(configured, TestStore());
    if (c.pastTheWait) {
        EXPECT_EQ(saved, MatchQueued);
        EXPECT_EQ(PendingMatchCount(TestStore()), 1);
        EXPECT_NE(QueueWaitReason(), SQLITE_OK);
    } else {
        EXPECT_EQ(saved, MatchStored);
        EXPECT_EQ(PendingMatchCount(TestStore()), 0);
    }
    other.Release();

    // Another program can write at once: this one holds no lock any more.
    EXPECT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES(" + std::to_string(kT + 10000) +
                                         ", 'other', 1, 0, 'x', 2, 2)"));
    int written = -1;
    EXPECT_EQ(RetryPendingMatches(&written, TestStore()), c.pastTheWait ? RetrySaved : RetryNothingQueued);
    EXPECT_EQ(written, c.pastTheWait ? 1 : 0);
    EXPECT_EQ(RetryPendingMatches(&written, TestStore()), RetryNothingQueued);
    EXPECT_EQ(PendingMatchCount(TestStore()), 0);

    std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].timestamp, kT);
    EXPECT_EQ(rows[0].p1name, "\x97\xEC\x96\xB2 me");
    EXPECT_EQ(rows[0].p2win, 1);
    EXPECT_EQ(rows[1].p1name, "other");
}

INSTANTIATE_TEST_SUITE_P(Cases, LockedWriteTest,
                         ::testing::Values(LockCase{"SharedLetGo", kHoldShared, false},
                                           LockCase{"SharedHeld", kHoldShared, true},
                                           LockCase{"ReservedLetGo", kHoldReserved, false},
                                           LockCase{"ReservedHeld", kHoldReserved, true},
                                           LockCase{"ExclusiveLetGo", kHoldExclusive, false},
                                           LockCase{"ExclusiveHeld", kHoldExclusive, true}),
                         [](const ::testing::TestParamInfo<LockCase>& info) { return std::string(info.param.name); });

// A reader's SHARED lock lets the insert through and stops only the COMMIT:
// the failed COMMIT is rolled back and reported.
TEST_F(StoreTest, AFailedCommitIsRolledBackAndReported) {
    LockHolder reader;
    ASSERT_TRUE(reader.Take(path_, kHoldShared));
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(kMatch, TestStore()));
    EXPECT_EQ(EndTransaction(false, TestStore()), SQLITE_BUSY);
    EXPECT_NE(sqlite3_get_autocommit(TestStore().db), 0) << "a transaction is still open";
    BeginTransaction(TestStore());
    ASSERT_TRUE(InsertRecord(kMatch, TestStore()));
    EXPECT_FALSE(EndWrite(true, TestStore()));
    reader.Release();
    EXPECT_TRUE(StoredTimestamps(path_).empty());
    EXPECT_TRUE(ExecElsewhere(path_, "INSERT INTO trackrecord VALUES(20000, '', 1, 0, '', 2, 2)"));
}

// Undo and redo move a correction between the stacks only when its change
// was committed; a COMMIT stopped by a reader leaves both stacks as they were.
TEST_F(StoreTest, UndoAndRedoStoppedAtTheCommitLeaveTheJournalAsItWas) {
    MatchRecord correction = MakeRecord(10000, "", 4, 2, "", 5, 0);
    ASSERT_TRUE(Insert(correction));
    PushCorrection(correction);
    {
        LockHolder reader;
        ASSERT_TRUE(reader.Take(path_, kHoldShared));
        EXPECT_FALSE(UndoCorrection(TestStore()));
        EXPECT_TRUE(CanUndo());
        EXPECT_FALSE(CanRedo());
    }
    EXPECT_EQ(StoredTimestamps(path_), std::vector<int64_t>{10000});
    ASSERT_TRUE(UndoCorrection(TestStore()));
    EXPECT_TRUE(StoredTimestamps(path_).empty());
    {
        LockHolder reader;
        ASSERT_TRUE(reader.Take(path_, kHoldShared));
        EXPECT_FALSE(RedoCorrection(TestStore()));
        EXPECT_FALSE(CanUndo());
        EXPECT_TRUE(CanRedo());
    }
    EXPECT_TRUE(StoredTimestamps(path_).empty());
    ASSERT_TRUE(RedoCorrection(TestStore()));
    EXPECT_EQ(StoredTimestamps(path_), std::vector<int64_t>{10000});
}

// The open reads the schema; a lock that keeps it from reading is reported
// as such, never as a file of the wrong kind, and one let go in time is waited for.
TEST_F(StoreTest, OpenWaitsForALockAndReportsOneThatStaysAsBusy) {
    std::string other = dir_.File("other.db");
    ASSERT_TRUE(Switch(other));
    ASSERT_TRUE(Insert(kMatch));
    ASSERT_TRUE(Switch(path_));
    {
        LockHolder writer;
        ASSERT_TRUE(writer.Take(other, kHoldExclusive));
        EXPECT_EQ(Switch(other).failure, OpenBusy);
        // The previous database stays current.
        SetDatabasePath(path_.c_str(), TestStore());
        EXPECT_TRUE(Insert(MakeRecord(30000, "", 0, 2, "", 1, 0)));
        EXPECT_EQ(StoredTimestamps(path_), std::vector<int64_t>{30000});

        DWORD configured = SetBusyWait(3000, TestStore());
        writer.ReleaseAfter(300);
        EXPECT_EQ(Switch(other).failure, OpenSucceeded);
        SetBusyWait(configured, TestStore());
    }
    EXPECT_EQ(StoredTimestamps(other), std::vector<int64_t>{kT});
    // A file that is no database is still refused as one.
    std::string junk = dir_.File("junk.db");
    ASSERT_TRUE(testing_support::WriteFileBytes(junk, std::string(3000, 'x')));
    EXPECT_EQ(Switch(junk).failure, OpenRefused);
}

}  // namespace

/*
 * Drives the journal of corrections through undo, redo and refusal against a real database, and
 * checks each step in up to three places: the answer it gives, the rows stored, and the undo and
 * redo stacks held in memory. Steps run on the connection of TestStore(), while stored rows are
 * read back by path. A correction enters the journal only after its row is stored; undo then
 * removes the row and moves the record to the redo stack, and redo does the reverse. The
 * parameterized cases set up one obstacle each and expect both stacks to stay put.
 */
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <vector>

#include "store/local_time.h"
#include "store/store.h"
#include "store/record_journal.h"
#include "store/tests/store_fixture.h"
#include "tests/support/lock_holder.h"
#include "tests/support/test_store.h"

using testing_support::TestStore;

namespace {

typedef std::vector<int64_t> Stamps;

// Keeps the array's order, so the last stamp is the one the next step moves: with an undo stack of
// {A, B}, Undo takes B.
Stamps StackStamps(const RecordArray& stack) {
    Stamps stamps;
    for (uint32_t i = 0; i < stack.count; ++i) stamps.push_back(stack.data[i].timestamp);
    return stamps;
}

// Empty names mark a correction and filled ones a captured match, which is how the tests tell
// whose row survived at a shared timestamp.
MatchRecord Correction(int64_t timestamp) { return MakeRecord(timestamp, "", 4, -2, "", 7, 0); }
MatchRecord Capture(int64_t timestamp) { return MakeRecord(timestamp, "me", 4, 2, "rival", 7, 1); }

}  // namespace

class JournalTest : public StoreTest {
protected:
    // As the count cells and the detail window make a correction.
    bool Correct(int64_t timestamp) {
        // The row goes in first, so a failed insert leaves the journal without a record that has
        // no row. Unlike InsertCorrection, this lets the test choose the timestamp.
        MatchRecord record = Correction(timestamp);
        if (!Insert(record)) return false;
        PushCorrection(record);
        return true;
    }
    // Both lists run from the bottom of the stack to its top.
    void ExpectStacks(const Stamps& undo, const Stamps& redo) {
        EXPECT_EQ(StackStamps(UndoRecords()), undo);
        EXPECT_EQ(StackStamps(RedoRecords()), redo);
        EXPECT_EQ(CanUndo(), !undo.empty());
        EXPECT_EQ(CanRedo(), !redo.empty());
    }
};

enum StepKind { MakeCorrection, CaptureMatch, Undo, Redo, Clear };

struct JournalStep {
    StepKind kind;
    int64_t timestamp;  // for MakeCorrection and CaptureMatch
    // Clear gives no answer to compare, so its steps expect the initial true.
    bool result;
    Stamps rows;
    Stamps undo;
    Stamps redo;
};

TEST_F(JournalTest, UndoAndRedoMoveCorrectionsOneAtATimeAndNeverTouchCapturedMatches) {
    const int64_t A = 100000, M = 150000, B = 200000, C = 300000;
    // Two undos leave redo as {B, A}: B was undone first and lies at the bottom, so Redo brings
    // back A. Making C then drops the waiting B, and the next Redo has nothing to move. M stays in
    // the rows throughout, though it is newer than A.
    const JournalStep script[] = {
        {MakeCorrection, A, true, {A}, {A}, {}},
        {CaptureMatch, M, true, {A, M}, {A}, {}},
        {MakeCorrection, B, true, {A, M, B}, {A, B}, {}},
        {Undo, 0, true, {A, M}, {A}, {B}},
        {Undo, 0, true, {M}, {}, {B, A}},
        {Undo, 0, false, {M}, {}, {B, A}},
        {Redo, 0, true, {A, M}, {A}, {B}},
        {MakeCorrection, C, true, {A, M, C}, {A, C}, {}},
        {Redo, 0, false, {A, M, C}, {A, C}, {}},
        {Undo, 0, true, {A, M}, {A}, {C}},
        {Clear, 0, true, {A, M}, {}, {}},
        {Undo, 0, false, {A, M}, {}, {}},
        {Redo, 0, false, {A, M}, {}, {}},
    };
    int n = 0;
    for (const JournalStep& step : script) {
        SCOPED_TRACE(testing::Message() << "step " << ++n);
        bool result = true;
        switch (step.kind) {
            case MakeCorrection: result = Correct(step.timestamp); break;
            case CaptureMatch: result = Insert(Capture(step.timestamp)); break;
            case Undo: result = UndoCorrection(TestStore()); break;
            case Redo: result = RedoCorrection(TestStore()); break;
            case Clear: ClearJournal(); break;
        }
        EXPECT_EQ(result, step.result);
        EXPECT_EQ(StoredTimestamps(path_), step.rows);
        ExpectStacks(step.undo, step.redo);
        // Every step ends its own transaction.
        EXPECT_NE(sqlite3_get_autocommit(TestStore().db), 0);
    }
    // The redone correction came back as it was made.
    std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
    // A was undone and redone along the way, so rows[0] has been through the journal; rows[1] is
    // the captured M.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].p1win, -2);
    EXPECT_EQ(rows[0].p1id, 4);
    EXPECT_EQ(rows[0].p2id, 7);
    EXPECT_EQ(rows[0].p1name, "");
    EXPECT_EQ(rows[1].p1name, "me");
}

namespace {

enum Refusal { HeldLock, TakenTimestamp, EmptyJournal, NoConnection };

struct RefusedCase {
    const char* name;
    StepKind step;  // MakeCorrection, Undo or Redo
    Refusal refusal;
    int code;  // SQLite's primary result the step answers
};

// GoogleTest finds this by argument-dependent lookup, so it has to share a namespace with
// RefusedCase.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

}  // namespace

class RefusedStepTest : public JournalTest, public ::testing::WithParamInterface<RefusedCase> {};

// A refused step answers what the database met, so the window that asked
// can tell the user (another program's lock is not a damaged file), and
// leaves both stacks as they were.
TEST_P(RefusedStepTest, AnswersWhatTheDatabaseMetAndKeepsBothStacks) {
    const RefusedCase& c = GetParam();
    // EmptyJournal skips the setup, as its steps need both stacks empty. For Redo the correction
    // has to be undone first to reach the redo stack.
    if (c.refusal != EmptyJournal) {
        ASSERT_TRUE(Correct(100000));
        if (c.step == Redo) ASSERT_TRUE(UndoCorrection(TestStore()));
    }
    // The undo above removed the row at 100000, which frees that timestamp for the match; the redo
    // then collides with it.
    if (c.refusal == TakenTimestamp) ASSERT_TRUE(Insert(Capture(100000)));
    // Copied before the obstacle is set up, so the final check compares against the state the step
    // started from.
    const Stamps undo = StackStamps(UndoRecords()), redo = StackStamps(RedoRecords());
    LockHolder other;
    // Taken only now, because the setup above has to write to the same file.
    if (c.refusal == HeldLock) ASSERT_TRUE(other.Take(path_, kHoldExclusive));
    if (c.refusal == NoConnection) CloseTrackrecord(TestStore());
    WriteResult result = kWriteDone;
    switch (c.step) {
        case MakeCorrection: result = InsertCorrection(4, 7, 2, 0, TestStore()); break;
        case Undo: result = UndoCorrection(TestStore()); break;
        case Redo: result = RedoCorrection(TestStore()); break;
        default: FAIL() << "not a write of the journal";
    }
    other.Release();
    EXPECT_FALSE(result);
    // SQLite keeps the primary code in the low byte of an extended one:
    // SQLITE_CONSTRAINT_PRIMARYKEY is 1555, and 1555 & 0xFF is 19, SQLITE_CONSTRAINT.
    EXPECT_EQ(result.code & 0xFF, c.code);
    ExpectStacks(undo, redo);
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedStepTest,
    ::testing::Values(RefusedCase{"CorrectionUnderALock", MakeCorrection, HeldLock, SQLITE_BUSY},
                      RefusedCase{"UndoUnderALock", Undo, HeldLock, SQLITE_BUSY},
                      RefusedCase{"RedoUnderALock", Redo, HeldLock, SQLITE_BUSY},
                      RefusedCase{"RedoOntoATakenTimestamp", Redo, TakenTimestamp, SQLITE_CONSTRAINT},
                      RefusedCase{"UndoOfNothing", Undo, EmptyJournal, kNothingToMove.code},
                      RefusedCase{"RedoOfNothing", Redo, EmptyJournal, kNothingToMove.code},
                      RefusedCase{"CorrectionWithoutAConnection", MakeCorrection, NoConnection, SQLITE_MISUSE},
                      RefusedCase{"UndoWithoutAConnection", Undo, NoConnection, SQLITE_MISUSE}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(JournalTest, RedoOntoATakenTimestampFailsAndKeepsTheCorrectionForLater) {
    ASSERT_TRUE(Correct(100000));
    ASSERT_TRUE(UndoCorrection(TestStore()));
    // The clock was set back and a match got the very same tick.
    ASSERT_TRUE(Insert(Capture(100000)));
    EXPECT_FALSE(RedoCorrection(TestStore()));
    ExpectStacks({}, {100000});
    EXPECT_NE(sqlite3_get_autocommit(TestStore().db), 0);
    std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
    ASSERT_EQ(rows.size(), 1u);
    // The match's name shows that the redo did not overwrite its row.
    EXPECT_EQ(rows[0].p1name, "me");
}

TEST_F(JournalTest, UndoOfACorrectionWhoseRowIsGoneStillMovesIt) {
    ASSERT_TRUE(Correct(100000));
    // A DELETE that matches no row is no error in SQLite, so the undo still succeeds and the
    // record moves to redo.
    ASSERT_TRUE(ExecElsewhere(path_, "DELETE FROM trackrecord"));
    EXPECT_TRUE(UndoCorrection(TestStore()));
    ExpectStacks({}, {100000});
}

TEST_F(JournalTest, WithoutAConnectionUndoAndRedoFailAndKeepBothStacks) {
    ASSERT_TRUE(Correct(100000));
    ASSERT_TRUE(Correct(200000));
    // One record on each stack, so neither refusal below can come from having nothing to move.
    ASSERT_TRUE(UndoCorrection(TestStore()));
    CloseTrackrecord(TestStore());
    EXPECT_FALSE(UndoCorrection(TestStore()));
    EXPECT_FALSE(RedoCorrection(TestStore()));
    ExpectStacks({100000}, {200000});
}

TEST_F(JournalTest, InsertCorrectionStoresANamelessRowOfNowAndEndsEveryRedo) {
    ASSERT_TRUE(Correct(100000));
    // Leaves 100000 waiting on the redo stack for the first InsertCorrection to drop, and no row
    // in the table.
    ASSERT_TRUE(UndoCorrection(TestStore()));
    const struct {
        int own, opponent, ownRounds, opponentRounds;
    } cases[] = {{3, 5, 2, 0}, {14, 0, 0, -2}};
    Stamps undo;
    for (const auto& c : cases) {
        // The stamp is taken inside InsertCorrection, so it can only be bounded by readings on
        // either side.
        int64_t before = CurrentLocalTicks();
        ASSERT_TRUE(InsertCorrection(c.own, c.opponent, c.ownRounds, c.opponentRounds, TestStore()));
        int64_t after = CurrentLocalTicks();
        EXPECT_NE(sqlite3_get_autocommit(TestStore().db), 0);
        std::vector<StoredRow> rows = ReadRowsElsewhere(path_);
        // Only rows from this loop count, since the first correction was undone: one row in the
        // first pass, two in the second.
        ASSERT_EQ(rows.size(), undo.size() + 1);
        const StoredRow& row = rows.back();
        EXPECT_GE(row.timestamp, before);
        EXPECT_LE(row.timestamp, after);
        EXPECT_EQ(row.p1name, "");
        EXPECT_EQ(row.p2name, "");
        EXPECT_EQ(row.p1id, c.own);
        EXPECT_EQ(row.p2id, c.opponent);
        EXPECT_EQ(row.p1win, c.ownRounds);
        EXPECT_EQ(row.p2win, c.opponentRounds);
        undo.push_back(row.timestamp);
        ExpectStacks(undo, {});
        // The next correction needs a tick of its own.
        while (CurrentLocalTicks() == after) Sleep(1);
    }
}

TEST_F(JournalTest, RefusedInsertCorrectionStoresNothingAndKeepsBothStacks) {
    ASSERT_TRUE(Correct(100000));
    ASSERT_TRUE(Correct(200000));
    ASSERT_TRUE(UndoCorrection(TestStore()));
    CloseTrackrecord(TestStore());
    EXPECT_FALSE(InsertCorrection(1, 2, 2, 0, TestStore()));
    ExpectStacks({100000}, {200000});
    // The row of 200000 went with its undo, so only the first correction's row remains and the
    // refused one added none.
    EXPECT_EQ(StoredTimestamps(path_), Stamps{100000});
}

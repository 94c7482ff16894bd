#include "store/record_journal.h"

#include "store/local_time.h"

namespace {

// Arrays need no code to exist: they start empty, pointing at the allocator.
RecordArray UndoStack = {&DefaultAllocator, nullptr, 0, 0};
RecordArray RedoStack = {&DefaultAllocator, nullptr, 0, 0};

void DestroyUndoStack() { UndoStack.Clear(); }
void DestroyRedoStack() { RedoStack.Clear(); }

void DropLast(RecordArray& stack) {
    if (stack.count <= 1) {
        stack.Clear();
        return;
    }
    stack.count -= 1;
}

bool DeleteRow(const MatchRecord& record) { return DeleteRecord(record.timestamp); }

// Applies the newest record of one stack to the database in a transaction
// of its own and moves it to the other stack only when that was committed.
// A redo inserts the record with the timestamp it was first made with, so a
// later undo finds the row again.
bool MoveNewest(RecordArray& from, RecordArray& to, bool (*apply)(const MatchRecord& record)) {
    if (from.count == 0) return false;
    BeginTransaction();
    MatchRecord record = from.At(from.count - 1);
    if (!EndWrite(apply(record))) return false;
    to.Push(record);
    DropLast(from);
    return true;
}

}  // namespace

void ConstructCorrectionJournal() {
    RegisterExit(DestroyUndoStack);
    RegisterExit(DestroyRedoStack);
}

bool InsertCorrection(int32_t own, int32_t opponent, int32_t ownRounds, int32_t opponentRounds) {
    MatchRecord record;
    ZeroFill(&record, sizeof record);
    record.timestamp = CurrentLocalTicks();
    record.p1id = own;
    record.p1win = ownRounds;
    record.p2id = opponent;
    record.p2win = opponentRounds;
    BeginTransaction();
    if (!EndWrite(InsertRecord(record))) return false;
    PushCorrection(record);
    return true;
}

void PushCorrection(const MatchRecord& record) {
    RedoStack.Clear();
    UndoStack.Push(record);
}

bool UndoCorrection() { return MoveNewest(UndoStack, RedoStack, DeleteRow); }
bool RedoCorrection() { return MoveNewest(RedoStack, UndoStack, InsertRecord); }

void ClearJournal() {
    UndoStack.Clear();
    RedoStack.Clear();
}

bool CanUndo() { return UndoStack.count != 0; }
bool CanRedo() { return RedoStack.count != 0; }

const RecordArray& UndoRecords() { return UndoStack; }
const RecordArray& RedoRecords() { return RedoStack; }

#include "store/record_journal.h"

namespace {

void DropLast(RecordArray& stack) {
    if (stack.count <= 1) {
        stack.Clear();
        return;
    }
    stack.count -= 1;
}

}  // namespace

void PushCorrection(const MatchRecord& record) {
    RedoStack.Clear();
    UndoStack.Push(record);
}

bool UndoCorrection() {
    if (UndoStack.count == 0) return false;
    BeginTransaction();
    MatchRecord record = UndoStack.At(UndoStack.count - 1);
    if (!DeleteRecord(record.timestamp)) {
        EndTransaction(true);
        return false;
    }
    RedoStack.Push(record);
    DropLast(UndoStack);
    EndTransaction(false);
    return true;
}

bool RedoCorrection() {
    if (RedoStack.count == 0) return false;
    BeginTransaction();
    // The row comes back with the timestamp it was first made with, so a
    // later undo finds it again.
    MatchRecord record = RedoStack.At(RedoStack.count - 1);
    if (!InsertRecord(record)) {
        EndTransaction(true);
        return false;
    }
    UndoStack.Push(record);
    DropLast(RedoStack);
    EndTransaction(false);
    return true;
}

void ClearJournal() {
    UndoStack.Clear();
    RedoStack.Clear();
}

bool CanUndo() { return UndoStack.count != 0; }
bool CanRedo() { return RedoStack.count != 0; }

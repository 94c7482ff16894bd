/*
 * Keeps steps already committed to the database on an undo and a redo stack, and moves the newest
 * step between them by deleting its rows or inserting them again. Each stack is a pair of arrays
 * that must keep equal counts, since the last entries of both describe the same step. A new step
 * is pushed for undo after its commit and empties the redo pair; undo and redo share one routine
 * that changes the stacks only once the database has accepted the write. The row buffer of an
 * import belongs to whichever stack holds its pointer.
 */
#include "store/record_journal.h"

#include "store/local_time.h"

namespace {

// Arrays need no code to exist: they start empty, pointing at the allocator.
RecordArray UndoStack = {&DefaultAllocator, nullptr, 0, 0};
RecordArray RedoStack = {&DefaultAllocator, nullptr, 0, 0};
// Beside each stack, one entry per step: the rows of an import, or null for
// a correction.
FixedArray<ImportedRows*> UndoImports = {&DefaultAllocator, nullptr, 0, 0};
FixedArray<ImportedRows*> RedoImports = {&DefaultAllocator, nullptr, 0, 0};

// Frees the row buffer before the struct that points to it, and skips the null entries that stand
// for corrections.
void ReleaseImports(FixedArray<ImportedRows*>& imports) {
    for (uint32_t i = 0; i < imports.count; ++i) {
        if (!imports.data[i]) continue;
        ReleaseImportedRows(*imports.data[i]);
        HeapDelete(imports.data[i]);
    }
    imports.Clear();
}

void ClearUndo() {
    UndoStack.Clear();
    ReleaseImports(UndoImports);
}
void ClearRedo() {
    RedoStack.Clear();
    ReleaseImports(RedoImports);
}

// Takes off the top entry without freeing what it points to: for an import, the same pointer has
// by then been pushed on the other stack.
template <typename T>
void DropLast(FixedArray<T>& stack) {
    if (stack.count <= 1) {
        stack.Clear();
        return;
    }
    stack.count -= 1;
}

// Only the timestamp picks the row to delete; the other fields matter when a redo inserts the
// record again.
WriteResult DeleteRow(const MatchRecord& record, Store& store) { return DeleteRecord(record.timestamp, store); }
WriteResult InsertRow(const MatchRecord& record, Store& store) { return InsertRecord(record, store); }

const uint32_t kProgressEvery = 4096;

// A cancel is answered as SQLite answers an interrupted statement.
WriteResult GoOn(const ImportProgress* progress, uint32_t done, uint32_t total) {
    // Asks at row 0 and then every 4096 rows: for 10000 rows the calls come at 0, 4096 and 8192,
    // with none at the end. Without a progress object the work cannot be cancelled here.
    bool on = !progress || done % kProgressEvery != 0 || progress->report(progress->context, done, total);
    return on ? kWriteDone : WriteResult{SQLITE_INTERRUPT};
}

WriteResult DeleteRows(const ImportedRows& rows, const ImportProgress* progress, Store& store) {
    PreparedDelete statement;
    WriteResult result = statement.Open(store);
    if (!result) return result;
    for (uint32_t i = 0; result && i < rows.count; ++i) {
        result = GoOn(progress, i, rows.count);
        if (result) result = statement.Delete(rows.data[i].timestamp);
    }
    // Reached after a failed or cancelled row too, so the statement is closed before MoveNewest
    // ends the transaction.
    statement.Close();
    return result;
}

// A redo fails as a whole when any row's timestamp has been taken meanwhile.
WriteResult InsertRows(const ImportedRows& rows, const ImportProgress* progress, Store& store) {
    PreparedInsert statement;
    WriteResult result = statement.Open(store);
    if (!result) return result;
    for (uint32_t i = 0; result && i < rows.count; ++i) {
        result = GoOn(progress, i, rows.count);
        if (result) result = statement.Insert(rows.data[i]);
    }
    statement.Close();
    return result;
}

// Applies the newest record of one stack to the database in a transaction
// of its own and moves it to the other stack only when that was committed.
// A redo inserts the record with the timestamp it was first made with, so a
// later undo finds the row again.
WriteResult MoveNewest(RecordArray& from, FixedArray<ImportedRows*>& fromImports, RecordArray& to,
                       FixedArray<ImportedRows*>& toImports,
                       WriteResult (*apply)(const MatchRecord& record, Store& store),
                       WriteResult (*applyRows)(const ImportedRows& rows, const ImportProgress* progress, Store& store),
                       const ImportProgress* progress, Store& store) {
    if (from.count == 0) return kNothingToMove;
    BeginTransaction(store);
    MatchRecord record = from.At(from.count - 1);
    ImportedRows* rows = fromImports.At(fromImports.count - 1);
    // The rows are written while the argument is evaluated, between BeginTransaction and the end
    // of the transaction. A null rows pointer selects the single-record function.
    WriteResult written = EndWrite(rows ? applyRows(*rows, progress, store) : apply(record, store), store);
    if (!written) return written;
    // Both pushes come before both drops, so the two arrays of each stack stay in step and the
    // import's rows pass to the other stack.
    to.Push(record);
    toImports.Push(rows);
    DropLast(from);
    DropLast(fromImports);
    return written;
}

}  // namespace

void ConstructCorrectionJournal() {
    RegisterExit(ClearUndo);
    RegisterExit(ClearRedo);
}

WriteResult InsertCorrection(int32_t own, int32_t opponent, int32_t ownRounds, int32_t opponentRounds,
                             Store& store) {
    MatchRecord record;
    ZeroFill(&record, sizeof record);
    record.timestamp = CurrentLocalTicks();
    record.p1id = own;
    record.p1win = ownRounds;
    record.p2id = opponent;
    record.p2win = opponentRounds;
    BeginTransaction(store);
    WriteResult written = EndWrite(InsertRecord(record, store), store);
    // Pushed only after the commit, because a refused row on the stack would give undo something
    // to delete that was never stored.
    if (written) PushCorrection(record);
    return written;
}

void PushCorrection(const MatchRecord& record) {
    ClearRedo();
    UndoStack.Push(record);
    UndoImports.Push(nullptr);
}

// Expects a struct that starts zeroed: count and capacity are then equal at 0, so the first row
// allocates 256 places and the 257th grows them to 512.
void AddImportedRow(ImportedRows& rows, const MatchRecord& record) {
    if (rows.count == rows.capacity) {
        // Doubling, so a million rows are copied a few times, not a million.
        uint32_t capacity = rows.capacity ? rows.capacity * 2 : 256;
        uint32_t bytes = capacity * static_cast<uint32_t>(sizeof(MatchRecord));
        rows.data = static_cast<MatchRecord*>(rows.data ? DefaultAllocator.Reallocate(rows.data, bytes)
                                                        : DefaultAllocator.Allocate(bytes));
        rows.capacity = capacity;
    }
    rows.data[rows.count++] = record;
}

void ReleaseImportedRows(ImportedRows& rows) {
    if (rows.data) DefaultAllocator.Free(rows.data);
    // Resetting the fields makes a second release harmless and lets the struct be filled again.
    rows.data = nullptr;
    rows.count = 0;
    rows.capacity = 0;
}

void PushImport(ImportedRows& rows) {
    ClearRedo();
    MatchRecord step;
    ZeroFill(&step, sizeof step);
    // An import without rows is still pushed as a step, with timestamp 0.
    if (rows.count) step.timestamp = rows.data[0].timestamp;
    ImportedRows* kept = static_cast<ImportedRows*>(HeapNew(sizeof(ImportedRows)));
    *kept = rows;
    // The struct copy shares the buffer, so the caller's pointer is cleared; otherwise a later
    // release by the caller would free rows the journal still needs.
    rows.data = nullptr;
    rows.count = 0;
    rows.capacity = 0;
    UndoStack.Push(step);
    UndoImports.Push(kept);
}

// The count is tested first, as an empty stack has no last entry to read.
bool UndoIsImport() { return UndoImports.count != 0 && UndoImports.data[UndoImports.count - 1] != nullptr; }
bool RedoIsImport() { return RedoImports.count != 0 && RedoImports.data[RedoImports.count - 1] != nullptr; }

WriteResult UndoCorrection(Store& store) { return UndoCorrection(nullptr, store); }
WriteResult RedoCorrection(Store& store) { return RedoCorrection(nullptr, store); }

WriteResult UndoCorrection(const ImportProgress* progress, Store& store) {
    return MoveNewest(UndoStack, UndoImports, RedoStack, RedoImports, DeleteRow, DeleteRows, progress, store);
}

WriteResult RedoCorrection(const ImportProgress* progress, Store& store) {
    return MoveNewest(RedoStack, RedoImports, UndoStack, UndoImports, InsertRow, InsertRows, progress, store);
}

void ClearJournal() {
    ClearUndo();
    ClearRedo();
}

bool CanUndo() { return UndoStack.count != 0; }
bool CanRedo() { return RedoStack.count != 0; }

// Returns the live stack, not a copy, so its contents change with the next push, undo, redo or
// clear.
const RecordArray& UndoRecords() { return UndoStack; }
const RecordArray& RedoRecords() { return RedoStack; }

// The undo/redo journal of manual count corrections and of imports. Captured
// matches never go on it, so undo can only ever take back a correction or
// the rows an import added.
#pragma once

#include "base/match_record.h"
#include "store/trackrecord_db.h"

// Static construction: registers the exit functions that free both stacks.
void ConstructCorrectionJournal();

// A correction of one matchup's count: a row stamped with the local time now,
// +2 or -2 rounds on one side and 0 on the other, no names. Inserted in a
// transaction of its own and then recorded on the journal; refused, with
// nothing stored and the journal unchanged, when the database does not take it.
WriteResult InsertCorrection(int32_t own, int32_t opponent, int32_t ownRounds, int32_t opponentRounds,
                             Store& store);

// Records a correction that was just inserted; a new correction ends every redo.
void PushCorrection(const MatchRecord& record);
// Called now and then while an import's rows are read, written, taken back
// or put back; false cancels (what was done so far is rolled back).
struct ImportProgress {
    bool (*report)(void* context, uint32_t done, uint32_t total);
    void* context;
};

// The rows one import stored, in the order they went in.
struct ImportedRows {
    MatchRecord* data;
    uint32_t count;
    uint32_t capacity;
};
void AddImportedRow(ImportedRows& rows, const MatchRecord& record);
void ReleaseImportedRows(ImportedRows& rows);
// Records an import that was just committed as one step of the journal and
// takes its rows (rows is left empty); like a correction, it ends every redo.
// Its undo deletes exactly those rows, its redo stores them again.
void PushImport(ImportedRows& rows);
// Whether the next undo / redo takes back / puts back an import.
bool UndoIsImport();
bool RedoIsImport();

// Each runs its own transaction; refused (and both stacks unchanged) when
// there is nothing to move (kNothingToMove) or the database did not take the
// delete or insert (SQLite's result).
const WriteResult kNothingToMove = {SQLITE_EMPTY};
WriteResult UndoCorrection(Store& store);
WriteResult RedoCorrection(Store& store);
// The same, reporting the rows of an import step as they go; a cancel rolls
// the step back and leaves it where it was (SQLITE_INTERRUPT).
WriteResult UndoCorrection(const ImportProgress* progress, Store& store);
WriteResult RedoCorrection(const ImportProgress* progress, Store& store);
// Empties both stacks; they belong to the file that was current.
void ClearJournal();
bool CanUndo();
bool CanRedo();
// The steps that undo and redo would take, the next one last; an import's
// step shows here as a record of no names holding its first row's timestamp.
const RecordArray& UndoRecords();
const RecordArray& RedoRecords();

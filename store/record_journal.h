// The undo/redo journal of manual count corrections. Captured matches never
// go on it, so undo can only ever take back a correction.
#pragma once

#include "app/base/match_record.h"
#include "store/journal_stacks.h"
#include "store/trackrecord_db.h"

// Records a correction that was just inserted; a new correction ends every redo.
void PushCorrection(const MatchRecord& record);
// Each runs its own transaction; false (and both stacks unchanged) when
// there is nothing to move or the database refused the delete or insert.
bool UndoCorrection();
bool RedoCorrection();
// Empties both stacks; they belong to the file that was current.
void ClearJournal();
bool CanUndo();
bool CanRedo();

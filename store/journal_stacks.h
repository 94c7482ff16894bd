// The undo and redo stacks of corrections.
#pragma once

#include "app/base/match_record.h"

extern RecordArray UndoStack;
extern RecordArray RedoStack;

// Static construction: registers the exit functions that free both stacks.
void ConstructCorrectionJournal();

// The undo and redo stacks of corrections.
#pragma once

#include "app/match_record.h"

extern RecordArray UndoStack;
extern RecordArray RedoStack;

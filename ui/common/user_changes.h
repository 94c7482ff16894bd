// The user's own changes of the counts, shared by every window that offers
// them: a correction of one matchup's count, undo and redo. Each is written
// at once or not at all; one the database does not take (another program's
// lock, a read-only file, a full disk) is refused with a message saying so,
// and nothing is kept to be written later behind the user's back, so a
// change is never lost silently and never written twice.
#pragma once

#include <windows.h>

#include <stdint.h>

#include "store/trackrecord_db.h"

// A correction row of ownRounds/opponentRounds (+2 or -2 on one side, 0 on
// the other); true when it was stored (and every window told).
bool CorrectCount(HWND owner, int32_t own, int32_t opponent, int32_t ownRounds, int32_t opponentRounds,
                  Store& store);
// Every window is told afterwards, unless the step was refused.
void UndoLastChange(HWND owner, Store& store);
void RedoLastChange(HWND owner, Store& store);
// The message for a change the database did not take, by what it met.
void ShowChangeRefused(HWND owner, WriteResult refused, const Store& store);

/*
 * Hands a correction, an undo or a redo to the store and, once it is taken, announces rewritten
 * rows so that the windows read the counts again. A refused write skips the announcement and ends
 * in a message box picked from its SQLite result code.
 */
#include "ui/common/user_changes.h"

#include <sqlite3.h>

#include "base/data_change.h"
#include "store/record_journal.h"
#include "store/trackrecord_db.h"
#include "ui/common/shown_text.h"

void ShowChangeRefused(HWND owner, WriteResult refused, const Store& store) {
    TextId text = kTextChangeFailed;
    // The low byte of an extended SQLite code is its primary code: 517 (SQLITE_BUSY_SNAPSHOT) &
    // 0xFF gives 5, SQLITE_BUSY.
    int why = refused.code & 0xFF;
    // Tested before the lock codes, so an unwritable store is reported as read-only even when the
    // code says busy.
    if (!TrackrecordWritable(store) || why == SQLITE_READONLY) text = kTextChangeReadOnly;
    else if (why == SQLITE_BUSY || why == SQLITE_LOCKED) text = kTextChangeLocked;
    ShowMessage(owner, text, MB_ICONWARNING);
}

bool CorrectCount(HWND owner, int32_t own, int32_t opponent, int32_t ownRounds, int32_t opponentRounds,
                  Store& store) {
    if (!store.db) return false;
    WriteResult written = InsertCorrection(own, opponent, ownRounds, opponentRounds, store);
    if (!written) {
        ShowChangeRefused(owner, written, store);
        return false;
    }
    AnnounceDataChange(kRowsRewritten);
    return true;
}

// A refused step changed nothing, so the windows are not sent to read a
// file that is locked still; otherwise every window reads the counts again.
void UndoLastChange(HWND owner, Store& store) {
    // With nothing to undo or no open database the step is skipped, yet the announcement below
    // still goes out.
    if (CanUndo() && store.db) {
        WriteResult undone = UndoCorrection(store);
        if (!undone) {
            ShowChangeRefused(owner, undone, store);
            return;
        }
    }
    AnnounceDataChange(kRowsRewritten);
}

void RedoLastChange(HWND owner, Store& store) {
    if (CanRedo() && store.db) {
        WriteResult redone = RedoCorrection(store);
        if (!redone) {
            ShowChangeRefused(owner, redone, store);
            return;
        }
    }
    AnnounceDataChange(kRowsRewritten);
}

// The capture of a finished match: Swr_OnKO turns the result the watcher
// read at the end into a row, applies the consecutive-match limiter, stores
// the row and tells the display window to refresh. Main thread only.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "base/settings.h"
#include "game/game_watcher.h"
#include "store/store.h"

const uint32_t kConsecutiveMatchLimit = 3;

// Menu item "連戦リミッタ": after three consecutive matches against the same
// opponent, further ones are not recorded until the opponent changes. Sets
// the switch and restarts its count, as a toggle of the menu does; the
// opponent of the last counted match (peer address in mode 4, target address
// in mode 5) is kept.
void SetLimiterOn(bool on);
bool LimiterIsOn();

// [Gxxxxo] Shacho: append every match to the daily CSV log.
void SetCsvLogOn(bool on);

// What recording a match came to, for the shell to tell the user.
struct CaptureOutcome {
    bool stored;       // the row is in the database, not waiting in its queue
    bool csvLineLost;  // the CSV log is on and the match's line could not be written
};

// Records the match of this end, stamped with the time the watcher saw it;
// all false when the match is not recorded at all (mode 6, the limiter,
// values out of range). The CSV log goes below the program's folder.
CaptureOutcome Swr_OnKO(const MatchEnd& end, const ProgramSettings& settings, Store& store);

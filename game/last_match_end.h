// The last match end the program took, kept in lmv.ini so that it outlives
// the program: started again (after a quit or a crash) while the game still
// shows that result, the program finds the same screen and takes nothing.
#pragma once

#include "base/settings.h"
#include "game/game_watcher.h"

// True when the end is the one last taken: the same run of the game (its
// process id and creation time) showing the same result.
bool IsRememberedMatchEnd(const ProgramSettings& settings, const MatchEnd& end);
void RememberMatchEnd(const ProgramSettings& settings, const MatchEnd& end);

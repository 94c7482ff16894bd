// The game watcher: a background thread that finds the game's main window,
// opens the game process for reading, and polls GameValue selectors 0 to 8
// every 100 ms. It reports only by posting WMU_GAMEEVENT to the target
// window; it never touches a window, the database or a file.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "game/address_profile.h"
#include "game/match_snapshot.h"

// wParam of WMU_GAMEEVENT: low word the kind, high word its detail.
enum GameEventKind : WORD {
    LinkChanged = 0,   // high word 1 attached, 0 detached; lParam 0
    ValueChanged = 1,  // high word the selector; lParam the new value
};

// The rights the watcher opens the game with: reading its memory and
// waiting for its end, nothing more.
const DWORD kGameProcessAccess = PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;

// Main thread: starts the thread with the events going to target; it finds
// and reads the game by its own copy of the profile. True when the thread
// was created.
bool StartGameWatcher(HWND target, const SwrAddressProfile& profile);
// Main thread: ends the thread (WM_QUIT to its queue, an empty APC to cut
// its sleep short) and waits for it. Does nothing when none was started.
// The game process handle stays as it is.
void StopGameWatcher();

// One end of a match as the watcher saw it: the result read in the poll
// that saw the battle mode become 4, the local time of that poll, and which
// run of the game showed it.
struct MatchEnd {
    MatchSnapshot result;
    int64_t seenAt;
    // GetTickCount of the same moment, for ordering against the program's own switches.
    DWORD seenTick;
    DWORD processId;
    // The game process's creation time (FILETIME), so that a later process
    // given the same id is not taken for this one.
    uint64_t processStart;
    // Battle mode 4 was the first value the watcher read after it found the
    // game: the program started (or found the game) on a result screen.
    bool seenAtAttach;
};

// Main thread: the oldest end the watcher saw and nobody took yet; false
// when none waits. Each end is given out once.
bool TakeMatchEnd(MatchEnd* out);

// The game watcher: a background thread that finds the game's main window,
// opens the game process for reading, and polls GameValue selectors 0 to 8
// every 100 ms. It reports only by posting WMU_GAMEEVENT to the target
// window; it never touches a window, the database or a file.
#pragma once

#include <windows.h>
#include <stdint.h>

// wParam of WMU_GAMEEVENT: low word the kind, high word its detail.
enum GameEventKind : WORD {
    LinkChanged = 0,   // high word 1 attached, 0 detached; lParam 0
    ValueChanged = 1,  // high word the selector; lParam the new value
};

// The rights the watcher opens the game with: reading its memory and
// waiting for its end, nothing more.
const DWORD kGameProcessAccess = PROCESS_VM_READ | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;

// Main thread: loads SwrAddr.ini, then starts the thread with the events
// going to target. True when the thread was created.
bool StartGameWatcher(HWND target);
// Main thread: ends the thread (WM_QUIT to its queue, an empty APC to cut
// its sleep short) and waits for it. Does nothing when none was started.
// The game process handle stays as it is.
void StopGameWatcher();

// How often the watcher has seen the battle mode become 4 (the end of a
// match) since the program started. A match end announced by a message
// that came with no new count was not seen by the watcher.
uint32_t CountMatchEndsSeen();

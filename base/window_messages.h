// The program's private window messages.
#pragma once

#include <windows.h>

// The shell -> main window; lParam is the mouse message at the icon.
const UINT WMU_TRAYICON = 0x8001;
// Re-query and redraw. From the data-window registry to every open window
// that shows data, wParam the kinds of change (base/data_change.h); from a
// window's own period dialog, wParam 0: the window's view changed.
const UINT WMU_REFRESH = 0x8002;
// Any writer -> the main window, through AnnounceDataChange: the stored
// matches changed; the kinds wait in TakeDataChanges.
const UINT WMU_DATACHANGE = 0x8003;
// Watcher thread -> main window. wParam low word 0: link change (high word 1
// attached, 0 detached); 1: value change (high word the GameValue selector,
// lParam the new value).
const UINT WMU_GAMEEVENT = 0x800A;
// Main window -> itself, posted at the end of its creation: the start's
// notices (first-start balloon, where the files go); wParam 1 at the first start.
const UINT WMU_STARTNOTICES = 0x800B;
// The store's commit worker -> main window, through the notice the main
// window gives the store: a chunk of the queue is committed (or its commit
// failed) and waits to be settled on the main thread.
const UINT WMU_QUEUECOMMITDONE = 0x800D;
// The language switch -> every window of the program it remakes: make a
// window of your kind again, in the current language, with the state you
// hold now (what you show, your opening conditions, your choices), and write
// it to *reinterpret_cast<HWND*>(lParam); leave it null when you cannot. The
// sender then moves the new window to your place, size and show state, hands
// it the windows you own and destroys you. A kind that exists only once may
// destroy itself before it makes the new one. wParam is 0.
const UINT WMU_REMAKE = 0x800C;

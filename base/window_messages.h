// The program's private window messages.
#pragma once

#include <windows.h>

// The shell -> main window; lParam is the mouse message at the icon.
const UINT WMU_TRAYICON = 0x8001;
// Swr_OnKO -> DisplayWindow, a detail window -> its QIBDlg: re-query and redraw.
const UINT WMU_REFRESH = 0x8002;
// Watcher thread -> main window. wParam low word 0: link change (high word 1
// attached, 0 detached); 1: value change (high word the GameValue selector,
// lParam the new value).
const UINT WMU_GAMEEVENT = 0x800A;

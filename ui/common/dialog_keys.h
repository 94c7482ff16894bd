// The keyboard of the program's windows, which are modeless dialogs: every
// key message is offered first to the window that holds the focus's control
// (its own keys: Ctrl+Tab between pages), then to the dialog manager of that
// window (Tab, Shift+Tab, Esc, Enter, access keys).
#pragma once

#include <windows.h>

// True when the message was used up and must not be dispatched.
bool TranslateDialogKeys(MSG* message);

// The window's own keys, sent to the top-level window before the dialog
// manager sees them; lParam points at the MSG. A window that takes the key
// answers 1 through DialogReply.
const UINT WMU_KEYPREVIEW = 0x8010;

// Esc going down. A window kept hidden (the statistics and Q-IB windows)
// takes Esc here rather than as IDCANCEL: the dialog manager also posts an
// IDCANCEL after every close, which would hide the window again should it
// be shown before that message arrives.
bool IsEscapeKey(const MSG* message);

// A popup menu for the keyboard at the focused control (Shift+F10, the menu
// key): below its focused item, or its top left when it has none. Returns
// the chosen command, 0 when none.
UINT TrackMenuAtControl(HMENU menu, HWND control, const RECT* item);

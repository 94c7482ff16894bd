// "Windows起動時に開始": a shortcut to the program in the user's Startup
// folder, made with the shell's own link object, so that no registry entry
// is written and the user can see and remove it like any other shortcut.
// Whether it is on is read from the folder each time, never stored.
#pragma once

#include <windows.h>

// Where the shortcut lives: <Startup>\Lumbreval.lnk; false when the system
// names no Startup folder. out holds MAX_PATH characters.
bool StartupShortcutFile(wchar_t* out);

// The target and working folder a shortcut file names; false when it cannot
// be read. Both hold MAX_PATH characters.
bool ReadShortcut(const wchar_t* link, wchar_t* target, wchar_t* workingFolder);
// On only when the shortcut starts this very program file: a shortcut to a
// copy elsewhere (an older folder) counts as off.
bool ShortcutStartsProgram(const wchar_t* link, const wchar_t* program);
// Writes (or replaces) the shortcut to program, started in its own folder.
bool WriteShortcut(const wchar_t* link, const wchar_t* program);

// The tray menu's check and command, for this program file.
bool StartsWithWindows();
// Turns it on (writing the shortcut afresh, so that one to another copy is
// replaced) or off (removing it); false when that failed.
bool SetStartWithWindows(bool on);

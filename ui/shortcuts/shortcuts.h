// Profile shortcuts: the list, its accelerator table (commands 50000 + i,
// translated for the display window) and the shortcut editor.
#pragma once

#include <windows.h>

#include "base/settings.h"
#include "store/store.h"
#include "res/resource.h"
#include "ui/shortcuts/shortcut_entry.h"

const WORD kFirstShortcutCommand = IDM_FIRST_SHORTCUT;

// Makes the given entries the shortcut list and builds its accelerator table.
bool RebuildShortcuts(const ShortcutEntry* entries, int count);
// The table for the message loop, or null when the list is empty.
HACCEL ShortcutAcceleratorTable();
int ShortcutCount();
// The entries in order, ShortcutCount of them; valid until the next rebuild.
const ShortcutEntry* ShortcutEntries();
// Copies entry index out; false when index is not below the count.
bool ShortcutAt(int index, ShortcutEntry* out);
void DestroyShortcutTable();

// [Shortcut] in lmv.ini: reads the entries (stopping at the first zero key
// or empty path, at most 32) and rebuilds; writes every entry and deletes the
// key pair after the last.
void LoadShortcutSettings(const ProgramSettings& settings);
void SaveShortcutSettings(const ProgramSettings& settings);

// A statistics window's shortcut command (50000 + entry): SwitchDatabase to
// the entry's file; false for any other command or an entry that no longer exists.
bool SwitchToShortcutDatabase(HWND window, WORD command, Store& store);

// Tray command 40017: the shortcut editor (dialog 112), one instance at a time.
void OpenShortcutEditor(HWND mainWindow);

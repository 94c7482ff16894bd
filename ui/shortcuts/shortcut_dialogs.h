// The shortcut editor (dialog 112) and the entry dialog for one shortcut
// (dialog 113), and the values the two hand each other.
#pragma once

#include <windows.h>

#include "base/settings_keys.h"
#include "ui/shortcuts/shortcut_entry.h"

// What the editor hands the entry dialog and gets back from it.
struct ShortcutEntryValues {
    uint16_t currentKey;  // 0: the entry dialog starts empty
    char editPath[kPathBufferSize + 1];
    bool editMode;  // an existing row is being edited
};

INT_PTR CALLBACK ShortcutEditorDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Runs the entry dialog owned by the editor on the values. True when the
// user confirmed it: the values then hold the key and the path. A refused
// answer may already have taken the new key.
bool AskShortcutEntry(HWND editor, ShortcutEntryValues* values);

// Whether a row of the given editor already holds the key. The entry dialog
// asks its owner this by a plain call, never by a window message: a message
// can come from any program on the desktop.
bool ShortcutEditorHasKey(HWND editor, uint16_t key);

// The open editor, or null.
HWND ShortcutEditorWindow();

// The shortcut editor (dialog 112) and the entry dialog for one shortcut
// (dialog 113), and the values the two hand each other.
#pragma once

#include <windows.h>

#include "app/base/settings_keys.h"
#include "ui/shortcuts/shortcut_entry.h"

// The editor sets these before it shows the entry dialog and reads them
// after the dialog ended with OK.
struct ShortcutEntryValues {
    uint16_t currentKey;  // 0: the entry dialog starts empty
    char editPath[kPathBufferSize + 1];
    bool editMode;  // an existing row is being edited
};

extern ShortcutEntryValues EntryValues;

INT_PTR CALLBACK ShortcutEditorDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ShortcutEntryDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Whether a row of the given editor already holds the key. The entry dialog
// asks its owner this by a plain call, never by a window message: a message
// can come from any program on the desktop.
bool ShortcutEditorHasKey(HWND editor, uint16_t key);

// The open editor, or null.
HWND ShortcutEditorWindow();

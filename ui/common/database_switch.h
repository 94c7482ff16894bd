// Switching the database file from a statistics window: by the open dialog
// or to a given path (a shortcut key's, ui/shortcuts/shortcuts.h).
#pragma once

#include <windows.h>

#include "store/store.h"

// Makes the file current and empties the correction journal, which belongs to
// the file that was current. When it cannot be opened the previous file and
// connection stay current and the user is told. True when switched; every
// open window is then told of the change.
bool SwitchDatabase(HWND window, const char* path, Store& store);
// The open dialog for "*.db" files, then SwitchDatabase; false when cancelled.
bool ChooseAndSwitchDatabase(HWND window, Store& store);

// A shortcut command of a statistics window: the switch to its entry's
// database. It lives with the shortcuts, not with the database switch that
// every window shares, so that what the windows share needs no window's part.
#include "ui/common/database_switch.h"
#include "ui/shortcuts/shortcuts.h"

bool SwitchToShortcutDatabase(HWND window, WORD command, Store& store) {
    if (command < kFirstShortcutCommand || command >= kFirstShortcutCommand + kMaxShortcuts) return false;
    ShortcutEntry entry;
    return ShortcutAt(command - kFirstShortcutCommand, &entry) && SwitchDatabase(window, entry.path, store);
}

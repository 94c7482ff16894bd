// One profile shortcut: a key with modifiers bound to a database file.
#pragma once

#include "base/base.h"

struct ShortcutEntry {
    char path[1026];
    // Low byte: virtual-key code; high byte: FSHIFT 0x04, FCONTROL 0x08, FALT 0x10, 0x20 extended.
    uint16_t key;
};

const int kMaxShortcuts = 32;

typedef FixedArray<ShortcutEntry> ShortcutList;

// Static construction: registers the exit function that frees the list.
void ConstructShortcutList();

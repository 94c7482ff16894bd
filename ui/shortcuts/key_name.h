// The text that names a shortcut key in the editor's rows.
#pragma once

#include <stdint.h>

// Enough for three modifier names, their separators and the key's own name.
const int kKeyNameTextSize = 160;

// Writes "Ctrl + Alt + Shift + key" (only the modifiers that are set, always
// in that order) with the keyboard layout's names, in UTF-16: the layout
// names its keys in its own language, whatever the system's code page.
// False when a name cannot be found; the text then holds what was found
// before it.
bool ShortcutKeyName(uint16_t key, wchar_t* text);

#include "ui/shortcuts/key_name.h"

#include <windows.h>
#include <string.h>

namespace {

// Without the extended-key bit, so that the arrows and their kin read as the
// numeric keypad's keys.
bool AppendKeyName(char* text, BYTE virtualKey, const char* separator) {
    char name[32];
    LONG scanCode = static_cast<LONG>(MapVirtualKeyA(virtualKey, MAPVK_VK_TO_VSC));
    if (GetKeyNameTextA(scanCode << 16, name, sizeof name) <= 0) return false;
    strcat(text, name);
    strcat(text, separator);
    return true;
}

struct Modifier {
    BYTE flag;
    BYTE virtualKey;
};

const Modifier kModifiers[] = {
    {FCONTROL, VK_CONTROL},
    {FALT, VK_MENU},
    {FSHIFT, VK_SHIFT},
};

}  // namespace

bool ShortcutKeyName(uint16_t key, char* text) {
    text[0] = '\0';
    BYTE flags = static_cast<BYTE>(key >> 8);
    for (const Modifier& m : kModifiers) {
        if ((flags & m.flag) && !AppendKeyName(text, m.virtualKey, " + ")) return false;
    }
    return AppendKeyName(text, static_cast<BYTE>(key & 0xFF), "");
}

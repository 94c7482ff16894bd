#include "ui/shortcuts/key_name.h"

#include <windows.h>

namespace {

// Without the extended-key bit, so that the arrows and their kin read as the
// numeric keypad's keys.
bool AppendKeyName(wchar_t* text, BYTE virtualKey, const wchar_t* separator) {
    wchar_t name[32];
    LONG scanCode = static_cast<LONG>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    if (GetKeyNameTextW(scanCode << 16, name, 32) <= 0) return false;
    lstrcatW(text, name);
    lstrcatW(text, separator);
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

bool ShortcutKeyName(uint16_t key, wchar_t* text) {
    text[0] = L'\0';
    BYTE flags = static_cast<BYTE>(key >> 8);
    for (const Modifier& m : kModifiers) {
        if ((flags & m.flag) && !AppendKeyName(text, m.virtualKey, L" + ")) return false;
    }
    return AppendKeyName(text, static_cast<BYTE>(key & 0xFF), L"");
}

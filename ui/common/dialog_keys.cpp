#include "ui/common/dialog_keys.h"

namespace {

// The menu key and Shift+F10 ask the focused control for its context menu.
// Windows turns the first into WM_CONTEXTMENU only when the key goes up,
// Wine not at all, so both become one WM_CONTEXTMENU here, when they go down.
bool IsContextMenuKey(const MSG& message, bool* down) {
    UINT kind = message.message;
    *down = kind == WM_KEYDOWN || kind == WM_SYSKEYDOWN;
    if (message.wParam == VK_APPS) return kind == WM_KEYDOWN || kind == WM_KEYUP;
    if (message.wParam == VK_F10 && GetKeyState(VK_SHIFT) < 0) return kind == WM_SYSKEYDOWN || kind == WM_SYSKEYUP;
    return false;
}

}  // namespace

bool TranslateDialogKeys(MSG* message) {
    if (!message->hwnd) return false;
    bool down;
    if (IsContextMenuKey(*message, &down)) {
        if (down) SendMessageA(message->hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(message->hwnd), -1);
        return true;
    }
    // The dialog manager must be given the window that holds the controls:
    // given the focused control itself, it finds no siblings and Tab stays put.
    HWND root = GetAncestor(message->hwnd, GA_ROOT);
    if (!root) return false;
    if (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN) {
        if (SendMessageA(root, WMU_KEYPREVIEW, 0, reinterpret_cast<LPARAM>(message))) return true;
    }
    return IsDialogMessageW(root, message) != FALSE;
}

bool IsEscapeKey(const MSG* message) { return message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE; }

UINT TrackMenuAtControl(HMENU menu, HWND control, const RECT* item) {
    RECT area;
    if (item) {
        area = *item;
    } else {
        GetClientRect(control, &area);
        area.bottom = area.top;
    }
    POINT at = {area.left, area.bottom};
    ClientToScreen(control, &at);
    return static_cast<UINT>(
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_NONOTIFY, at.x, at.y, 0, control, nullptr));
}

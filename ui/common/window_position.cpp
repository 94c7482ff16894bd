#include "ui/common/window_position.h"

#include "app/base/settings.h"
#include "app/base/settings_keys.h"

void MoveToSavedPosition(HWND window, const char* section) {
    int x = static_cast<int>(IniReadInt(SettingsPath, section, INI_X, kNoPosition));
    int y = static_cast<int>(IniReadInt(SettingsPath, section, INI_Y, kNoPosition));
    if (x == kNoPosition || y == kNoPosition) return;
    // The window is still hidden while it is created; it must not take the
    // activation from whatever window the user is in.
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SavePosition(HWND window, const char* section) {
    RECT frame;
    GetWindowRect(window, &frame);
    SettingsWriteInt(section, INI_X, frame.left);
    SettingsWriteInt(section, INI_Y, frame.top);
}

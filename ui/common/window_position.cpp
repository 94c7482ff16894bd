#include "ui/common/window_position.h"

#include <limits.h>

#include "base/settings.h"
#include "base/settings_keys.h"
#include "ui/common/window_settings.h"

namespace {

// The strip along the window's top at the saved place: the user can take
// hold of the window only there, so it must lie on one of the screens.
bool TopStripOnAScreen(HWND window, int x, int y) {
    RECT frame;
    GetWindowRect(window, &frame);
    int width = frame.right - frame.left;
    int strip = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    if (width <= 0 || x > INT_MAX - width || y > INT_MAX - strip) return false;
    RECT top = {x, y, x + width, y + strip};
    return MonitorFromRect(&top, MONITOR_DEFAULTTONULL) != nullptr;
}

}  // namespace

void MoveToSavedPosition(HWND window, const char* section, const ProgramSettings* settings) {
    int x = static_cast<int>(WindowSettingInt(settings, section, INI_X, kNoPosition));
    int y = static_cast<int>(WindowSettingInt(settings, section, INI_Y, kNoPosition));
    if (x == kNoPosition || y == kNoPosition) return;
    // A place outside every screen (another monitor since removed, a hand-made
    // value) would restore a window nobody can see: the window then stays
    // where it was made.
    if (!TopStripOnAScreen(window, x, y)) return;
    // The window is still hidden while it is created; it must not take the
    // activation from whatever window the user is in.
    SetWindowPos(window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void SavePosition(HWND window, const char* section, const ProgramSettings* settings) {
    RECT frame;
    GetWindowRect(window, &frame);
    WriteWindowSettingInt(settings, section, INI_X, frame.left);
    WriteWindowSettingInt(settings, section, INI_Y, frame.top);
}

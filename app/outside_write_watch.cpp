#include "app/outside_write_watch.h"

#include "base/window_messages.h"
#include "store/outside_writes.h"

namespace {

// The one place that tells the windows of a write by another program: the
// display window refreshes (and with it the trend windows), and its kept
// sums notice the new data version and take the change in.
void AnnounceOutsideWrite(HWND displayWindow) {
    if (displayWindow) PostMessageA(displayWindow, WMU_REFRESH, 0, 0);
}

}  // namespace

void StartOutsideWriteWatch(HWND mainWindow) { SetTimer(mainWindow, kOutsideWriteTimer, kOutsideWriteLookMs, nullptr); }

void StopOutsideWriteWatch(HWND mainWindow) { KillTimer(mainWindow, kOutsideWriteTimer); }

bool LookForOutsideWrite(HWND displayWindow) {
    if (!OutsideWriteSinceLastLook()) return false;
    AnnounceOutsideWrite(displayWindow);
    return true;
}

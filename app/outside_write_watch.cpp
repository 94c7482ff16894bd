#include "app/outside_write_watch.h"

#include "base/data_change.h"
#include "store/outside_writes.h"

void StartOutsideWriteWatch(HWND mainWindow) { SetTimer(mainWindow, kOutsideWriteTimer, kOutsideWriteLookMs, nullptr); }

void StopOutsideWriteWatch(HWND mainWindow) { KillTimer(mainWindow, kOutsideWriteTimer); }

// The data version says that someone else committed, not what: rows may have
// been removed or changed as well as added, so every window reads again.
bool LookForOutsideWrite() {
    if (!OutsideWriteSinceLastLook()) return false;
    AnnounceDataChange(kRowsRewritten);
    return true;
}

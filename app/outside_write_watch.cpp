#include "app/outside_write_watch.h"

#include "base/data_change.h"
#include "store/change_feed.h"
#include "store/outside_writes.h"

namespace {

HWND WatchWindow;
UINT TickMs;

void SetTick(UINT ms) {
    if (!WatchWindow || TickMs == ms) return;
    TickMs = ms;
    SetTimer(WatchWindow, kOutsideWriteTimer, ms, nullptr);
}

double MillisecondsSince(const LARGE_INTEGER& start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

// Stretches until the budget is spent; the windows read again when another
// program turns out to have changed old rows.
void CheckSomeOldRows() {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    while (OldRowCheckWaiting() && MillisecondsSince(start) < kOldRowCheckBudgetMs) {
        OldRowCheckStep step = CheckOldRowStretch();
        if (step == OldRowsChanged) AnnounceDataChange(kRowsRewritten);
        if (step == OldRowCheckLater) break;
    }
}

}  // namespace

void StartOutsideWriteWatch(HWND mainWindow) {
    WatchWindow = mainWindow;
    TickMs = 0;
    SetTick(kOutsideWriteLookMs);
}

void StopOutsideWriteWatch(HWND mainWindow) {
    KillTimer(mainWindow, kOutsideWriteTimer);
    WatchWindow = nullptr;
}

// The data version says that someone else committed, not what: rows may have
// been removed or changed as well as added, so every window reads again.
bool LookForOutsideWrite() {
    bool found = OutsideWriteSinceLastLook();
    if (found) AnnounceDataChange(kRowsRewritten);
    CheckSomeOldRows();
    SetTick(OldRowCheckWaiting() ? kOldRowCheckTickMs : kOutsideWriteLookMs);
    return found;
}

#include "app/outside_write_watch.h"

#include "app/left_out_notice.h"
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
// Input or a paint waiting for the thread ends the tick once the short
// budget is spent; a posted or sent message (another program asking the
// window for a text) after the middle one; with nothing waiting it may go
// on to the longest. Timers are left out: this one's own next tick is
// always due by then.
bool BudgetSpent(const LARGE_INTEGER& start) {
    double spent = MillisecondsSince(start);
    if (spent >= kOldRowCheckIdleBudgetMs) return true;
    if (spent < kOldRowCheckBudgetMs) return false;
    if (HIWORD(GetQueueStatus(QS_INPUT | QS_PAINT | QS_HOTKEY)) != 0) return true;
    return spent >= kOldRowCheckMessageBudgetMs && HIWORD(GetQueueStatus(QS_POSTMESSAGE | QS_SENDMESSAGE)) != 0;
}

// A build first (what the windows wait for), then the check.
void CheckSomeOldRows(const Store& store) {
    LARGE_INTEGER start;
    QueryPerformanceCounter(&start);
    bool answersWaited = DerivedAnswersWaiting();
    bool wasBuilding = DerivedBuildWaiting();
    while (DerivedBuildWaiting() && !BudgetSpent(start)) {
        if (BuildDerivedSlice() == DerivedBuildLater) break;
        // The windows kept their counts with the mark: they read again as
        // soon as the sums are there, before the baseline is done.
        if (answersWaited && !DerivedAnswersWaiting()) {
            AnnounceDataChange(kRowsAdded);
            answersWaited = false;
        }
    }
    // Rows no count includes are known once the baseline is.
    if (wasBuilding && !DerivedBuildWaiting()) UpdateLeftOutNotice(store);
    while (OldRowCheckWaiting() && !DerivedBuildWaiting() && !BudgetSpent(start)) {
        OldRowCheckStep step = CheckOldRowStretch();
        if (step == OldRowsChanged) AnnounceDataChange(kRowsRewritten);
        if (step == OldRowCheckLater) break;
    }
}

}  // namespace

void StartOutsideWriteWatch(HWND mainWindow) {
    WatchWindow = mainWindow;
    TickMs = 0;
    // A large file's sums are still being built from the open on.
    SetTick(DerivedBuildWaiting() ? kOldRowCheckTickMs : kOutsideWriteLookMs);
}

void StopOutsideWriteWatch(HWND mainWindow) {
    KillTimer(mainWindow, kOutsideWriteTimer);
    WatchWindow = nullptr;
}

// The data version says that someone else committed, not what. The change
// feed tells rows appended after the newest (windows that keep rows add them)
// from anything else (every window reads again); a change among the old rows
// of a large table is found by the check of them, which says so then.
bool LookForOutsideWrite(Store& store) {
    bool found = OutsideWriteSinceLastLook(store);
    if (found) AnnounceDataChange(TakeOutsideAppends() ? kRowsAdded : kRowsRewritten);
    CheckSomeOldRows(store);
    SetTick(OldRowCheckWaiting() || DerivedBuildWaiting() ? kOldRowCheckTickMs : kOutsideWriteLookMs);
    return found;
}

#include "app/trend_rows_warmup.h"

#include "store/change_feed.h"
#include "store/trend_rows_kept.h"
#include "ui/common/slice_budget.h"

namespace {

// While reading: a slice every tick, short while messages wait, so the
// windows answer between them. Once complete: a look every second whether
// the rows went (the look takes in what changed, a few microseconds when
// nothing did).
const UINT kReadingTickMs = 10;
const UINT kKeptTickMs = 1000;

UINT TickMs;

void SetTick(HWND mainWindow, UINT ms) {
    if (TickMs == ms) return;
    TickMs = ms;
    SetTimer(mainWindow, kTrendRowsTimer, ms, nullptr);
}

}  // namespace

void StartTrendRowsWarmup(HWND mainWindow) {
    TickMs = 0;
    SetTick(mainWindow, kReadingTickMs);
}

void StopTrendRowsWarmup(HWND mainWindow) {
    KillTimer(mainWindow, kTrendRowsTimer);
    TickMs = 0;
}

void OnTrendRowsTimer(HWND mainWindow, const Store& store) {
    // The counts come first: while they are built again from the table (at
    // the open, after another program's rewrite), the windows wait for them,
    // and this read would only slow that build down.
    if (ChangeFeedBuildsAgain(store) || DerivedBuildWaiting()) return;
    KeptTrendStep step = KeepTrendRows(SliceBudgetMs(), store);
    SetTick(mainWindow, step == KeptTrendRowsReading ? kReadingTickMs : kKeptTickMs);
}

#include "ui/common/counting_mark.h"

#include "base/texts.h"
#include "store/change_feed.h"
#include "store/matchup_cache.h"
#include "ui/common/window_title.h"

namespace {

bool HasMark(const wchar_t* caption, int length) {
    const wchar_t* mark = WideText(kTextCounting);
    int markLength = lstrlenW(mark);
    return length >= markLength && lstrcmpW(caption + length - markLength, mark) == 0;
}

// The mark after the caption, once: a window refreshed again while the
// build goes on keeps the one it has.
void AddMark(HWND window) {
    wchar_t caption[600];
    int length = GetWindowTextW(window, caption, 400);
    if (HasMark(caption, length)) return;
    const wchar_t* mark = WideText(kTextCounting);
    int i = length;
    caption[i++] = L' ';
    for (int k = 0; mark[k] && i < static_cast<int>(sizeof caption / sizeof caption[0]) - 1; ++k) caption[i++] = mark[k];
    caption[i] = 0;
    SetWindowTextW(window, caption);
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
}

}  // namespace

bool ShowCountingMarkIfBuilding(HWND window) {
    if (!ChangeFeedBuildsAgain(ProgramStore())) return false;
    // The read that follows may build for a while: the caption is painted first.
    AddMark(window);
    return true;
}

bool KeepCountsWhileBuilding(HWND window) {
    if (!CountsStillBuilding()) return false;
    // A window made while the counts build has no title yet.
    wchar_t caption[600];
    if (!HasMark(caption, GetWindowTextW(window, caption, 400))) ShowProgramTitle(window);
    AddMark(window);
    return true;
}

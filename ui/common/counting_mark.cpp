#include "ui/common/counting_mark.h"

#include "base/texts.h"
#include "store/change_feed.h"

bool ShowCountingMarkIfBuilding(HWND window) {
    if (!ChangeFeedBuildsAgain()) return false;
    wchar_t caption[600];
    int length = GetWindowTextW(window, caption, 400);
    const wchar_t* mark = WideText(kTextCounting);
    int i = length;
    caption[i++] = L' ';
    for (int k = 0; mark[k] && i < static_cast<int>(sizeof caption / sizeof caption[0]) - 1; ++k) caption[i++] = mark[k];
    caption[i] = 0;
    SetWindowTextW(window, caption);
    // The build that follows holds the message loop: paint the caption now.
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    return true;
}

/*
 * Subclasses a window and finds the log again through a window property that holds its address.
 * The previous procedure handles each message first, so the caption read after WM_SETTEXT is the
 * one that took effect.
 */
#include "tests/support/caption_log.h"

namespace testing_support {

namespace {
const wchar_t kCaptionLogProperty[] = L"lmbvTestCaptionLog";
}

CaptionLog::CaptionLog(HWND window) : window_(window) {
    // The property goes in before the procedure and comes out after it, because Procedure
    // dereferences it on every message.
    SetPropW(window, kCaptionLogProperty, reinterpret_cast<HANDLE>(this));
    previous_ = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CaptionLog::Procedure)));
}

CaptionLog::~CaptionLog() {
    SetWindowLongPtrW(window_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous_));
    RemovePropW(window_, kCaptionLogProperty);
}

LRESULT CALLBACK CaptionLog::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    CaptionLog* log = reinterpret_cast<CaptionLog*>(GetPropW(window, kCaptionLogProperty));
    LRESULT result = CallWindowProcW(log->previous_, window, message, wParam, lParam);
    if (message == WM_SETTEXT) {
        wchar_t text[600];
        GetWindowTextW(window, text, 600);
        log->captions_.push_back(text);
    }
    return result;
}

}  // namespace testing_support

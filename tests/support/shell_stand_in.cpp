/*
 * Stands in for the window that receives data change announcements: the constructor registers a
 * message-only window as the listener, and its procedure passes each notice on through
 * DeliverDataChanges. Deliver pumps just those notices for the window held in Current, and must
 * run on the thread that created it, as PeekMessageA sees only the calling thread's messages.
 */
#include "tests/support/shell_stand_in.h"

#include "base/data_change.h"
#include "base/window_messages.h"
#include "ui/common/data_windows.h"

namespace testing_support {

namespace {

HWND Current;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WMU_DATACHANGE) {
        DeliverDataChanges();
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

const char* StandInClass() {
    static bool registered = false;
    if (!registered) {
        WNDCLASSA windowClass = {};
        windowClass.lpfnWndProc = StandInProc;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.lpszClassName = "LumbrevalShellStandIn";
        RegisterClassA(&windowClass);
        registered = true;
    }
    return "LumbrevalShellStandIn";
}

}  // namespace

ShellStandIn::ShellStandIn() {
    window_ = CreateWindowExA(0, StandInClass(), "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, GetModuleHandleA(nullptr),
                              nullptr);
    SetDataChangeListener(window_);
    Current = window_;
}

ShellStandIn::~ShellStandIn() {
    // The listener is cleared before the window is destroyed, so that no announcement is directed
    // at a dead handle.
    SetDataChangeListener(nullptr);
    if (Current == window_) Current = nullptr;
    DestroyWindow(window_);
}

void ShellStandIn::Deliver() {
    if (!Current) return;
    MSG msg;
    while (PeekMessageA(&msg, Current, WMU_DATACHANGE, WMU_DATACHANGE, PM_REMOVE)) DispatchMessageA(&msg);
}

}  // namespace testing_support

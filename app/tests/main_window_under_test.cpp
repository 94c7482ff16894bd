/*
 * Creates the real main window over one settings object and the shared test store, which the
 * accessors also hand out. The folder must go into the settings before the window is created. A
 * retry tick is sent directly, then the commit notice is pumped until no commit is in flight.
 */
#include "app/tests/main_window_under_test.h"

#include "base/program_instance.h"
#include "base/settings.h"
#include "app/main_window.h"
#include "app/pending_notice.h"
#include "app/tray_icon.h"
#include "base/window_messages.h"
#include "store/background_commit.h"
#include "store/store.h"
#include "tests/support/test_store.h"

namespace {

ProgramSettings& TestSettings() {
    // As the program's own, it outlives every main window made from it.
    static ProgramSettings settings;
    return settings;
}

}  // namespace

const ProgramSettings& MainWindowSettings() { return TestSettings(); }

ProgramParts MainWindowParts() { return {&testing_support::TestStore(), &TestSettings()}; }

HWND MakeMainWindowIn(const std::string& folder) {
    ProgramSettings& settings = TestSettings();
    SetProgramFolder(&settings, folder.c_str());
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = ProgramInstance();
    windowClass.lpszClassName = "BrennartUnderTest";
    RegisterClassA(&windowClass);
    // Lives on the stack, so the pointer passed as the creation parameter is valid only until this
    // function returns.
    MainWindowOpening opening = {&settings, &testing_support::TestStore()};
    return CreateWindowExA(0, "BrennartUnderTest", nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, nullptr, nullptr, ProgramInstance(), &opening);
}

std::string TipText() {
    const wchar_t* tip = TrayTip();
    // The size counts the terminating null: "Lumbreval" alone gives 10, hence 9 characters of
    // text.
    int size = WideCharToMultiByte(932, 0, tip, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1) WideCharToMultiByte(932, 0, tip, -1, &text[0], size, nullptr, nullptr);
    return text;
}

bool SendRetryTick(HWND window) {
    SendMessageA(window, WM_TIMER, kPendingRetryTimer, 0);
    DWORD start = GetTickCount();
    while (CommitInFlight(testing_support::TestStore())) {
        MSG message;
        if (PeekMessageA(&message, window, WMU_QUEUECOMMITDONE, WMU_QUEUECOMMITDONE, PM_REMOVE)) {
            DispatchMessageA(&message);
            continue;
        }
        // Unsigned subtraction keeps the elapsed time right when the tick count wraps to zero.
        if (GetTickCount() - start > 30000) return false;
        // Wakes early for a posted message; the 10 ms cap makes the loop recheck the commit and
        // the deadline regardless.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
    }
    return true;
}

#include "tests/support/message_box_guard.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"
#include "tests/support/wide_text.h"

namespace testing_support {

namespace {

// How often the guard looks: often enough that a test waiting in a box
// resumes at once, seldom enough to cost nothing.
const DWORD kLookEveryMs = 50;

LONG answering = 0;
HANDLE stopEvent = nullptr;
HANDLE guardThread = nullptr;

BOOL CALLBACK ListOwnBoxes(HWND window, LPARAM context) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char className[16] = {};
    GetClassNameA(window, className, sizeof className);
    // The text control every message box has tells a box from other dialogs.
    if (pid == GetCurrentProcessId() && lstrcmpA(className, "#32770") == 0 && IsWindowVisible(window) &&
        GetDlgItem(window, 0xFFFF)) {
        reinterpret_cast<std::vector<HWND>*>(context)->push_back(window);
    }
    return TRUE;
}

// In UTF-8, so the failure message is readable on any code page.
std::string Caption(HWND window) { return Utf8Of(WideWindowText(window)); }

// Every button a box may offer, the most harmless first; the box takes the
// first it has.
void Close(HWND box) {
    const int answers[] = {IDCANCEL, IDNO, IDOK, IDABORT, IDIGNORE, IDCONTINUE};
    for (int answer : answers) {
        if (GetDlgItem(box, answer) || answer == IDCANCEL) PostMessageA(box, WM_COMMAND, answer, 0);
        if (WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, 2000)) return;
    }
}

DWORD WINAPI Guard(void*) {
    while (WaitForSingleObject(stopEvent, kLookEveryMs) == WAIT_TIMEOUT) {
        if (InterlockedCompareExchange(&answering, 0, 0) != 0) continue;
        std::vector<HWND> boxes;
        EnumWindows(ListOwnBoxes, reinterpret_cast<LPARAM>(&boxes));
        for (HWND box : boxes) {
            // A test may have begun answering boxes since the look.
            if (InterlockedCompareExchange(&answering, 0, 0) != 0) break;
            std::string text = Utf8Of(WideItemText(box, 0xFFFF));
            std::string caption = Caption(box);
            // Told before the box closes, so it counts against the test that showed it.
            ADD_FAILURE() << "an unexpected message box was shown and closed: caption \"" << caption
                          << "\", text \"" << text << "\"";
            Close(box);
        }
    }
    return 0;
}

}  // namespace

AnsweringMessageBoxes::AnsweringMessageBoxes() { InterlockedIncrement(&answering); }

AnsweringMessageBoxes::~AnsweringMessageBoxes() { InterlockedDecrement(&answering); }

void StartMessageBoxGuard() {
    if (guardThread) return;
    stopEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    guardThread = CreateThread(nullptr, 0, Guard, nullptr, 0, nullptr);
}

void StopMessageBoxGuard() {
    if (!guardThread) return;
    SetEvent(stopEvent);
    WaitForSingleObject(guardThread, INFINITE);
    CloseHandle(guardThread);
    CloseHandle(stopEvent);
    guardThread = stopEvent = nullptr;
}

}  // namespace testing_support

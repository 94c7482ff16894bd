/*
 * Finds and answers modal dialogs from a helper thread while the thread that owns them sits in
 * their modal loop. RunModal starts the script on the helper, runs the trigger on the calling
 * thread and joins once both are done. Windows are found by thread and owner, so a message box is
 * recognised as a dialog owned by the dialog that raised it. Button presses are posted, not sent,
 * so the helper does not block in a loop they open.
 */
#include "ui/shortcuts/tests/dialog_driver.h"

#include "tests/support/test_support.h"

namespace dialog_driver {

const char* const kClosed = "<closed>";
const char* const kTimeout = "<timeout>";

namespace {

struct Search {
    HWND owner;
    const char* caption;
    HWND found;
};

// TRUE goes on to the next window; FALSE ends the enumeration at the first match.
BOOL CALLBACK MatchDialog(HWND window, LPARAM param) {
    Search* s = reinterpret_cast<Search*>(param);
    char cls[32] = "";
    GetClassNameA(window, cls, sizeof cls);
    // #32770 is the system's class for dialogs and message boxes alike.
    if (lstrcmpA(cls, "#32770") != 0 || !IsWindowVisible(window)) return TRUE;
    if (GetWindow(window, GW_OWNER) != s->owner) return TRUE;
    if (s->caption) {
        char text[256] = "";
        GetWindowTextA(window, text, sizeof text);
        if (lstrcmpA(text, s->caption) != 0) return TRUE;
    }
    s->found = window;
    return FALSE;
}

}  // namespace

HWND FindOwnedDialog(DWORD thread, HWND owner, const char* caption) {
    Search s = {owner, caption, nullptr};
    EnumThreadWindows(thread, MatchDialog, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

HWND WaitForOwnedDialog(DWORD thread, HWND owner, const char* caption, DWORD timeoutMs) {
    HWND found = nullptr;
    testing_support::WaitFor([&] { return (found = FindOwnedDialog(thread, owner, caption)) != nullptr; },
                             timeoutMs);
    return found;
}

std::string MessageBoxText(HWND box) {
    char text[512] = "";
    // 0xFFFF is the id (-1 as a word) of the static control that holds a message box's text.
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

std::string PressOk(DWORD thread, HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    HWND box = nullptr;
    // The box is looked for only while the dialog is still visible, so a null box after settling
    // means the dialog ended.
    bool settled = testing_support::WaitFor(
        [&] { return !IsWindow(dialog) || !IsWindowVisible(dialog) ||
                     (box = FindOwnedDialog(thread, dialog, nullptr)) != nullptr; },
        10000);
    if (!settled) return kTimeout;
    if (!box) return kClosed;
    std::string text = MessageBoxText(box);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    testing_support::WaitFor([&] { return !IsWindow(box); }, 10000);
    return text;
}

void RunModal(DWORD thread, HWND owner, const std::function<void()>& trigger,
              const std::function<void()>& script) {
    std::thread helper([&] {
        script();
        // Close whatever is left, innermost first (a message box over a
        // dialog over the owner), so that the trigger always returns.
        for (int i = 0; i < 8; ++i) {
            HWND innermost = FindOwnedDialog(thread, owner, nullptr);
            if (!innermost) break;
            while (HWND inner = FindOwnedDialog(thread, innermost, nullptr)) innermost = inner;
            PostMessageA(innermost, WM_CLOSE, 0, 0);
            testing_support::WaitFor([&] { return !IsWindow(innermost) || !IsWindowVisible(innermost); }, 5000);
        }
    });
    trigger();
    // The helper uses this call's arguments by reference, so it must end before they go.
    helper.join();
}

}  // namespace dialog_driver

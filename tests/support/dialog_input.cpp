#include "tests/support/dialog_input.h"

#include <commctrl.h>
#include <dlgs.h>

#include "tests/support/test_support.h"

namespace testing_support {

void Click(HWND dialog, int id) { SendDlgItemMessageA(dialog, id, BM_CLICK, 0, 0); }

void PostOk(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDOK)));
}

void PostCancel(HWND dialog) {
    PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
}

bool WaitUntilClosed(HWND window, DWORD timeoutMs) {
    return WaitFor([&] { return !IsWindow(window) || !IsWindowVisible(window); }, timeoutMs);
}

void SetDate(HWND dialog, int pickerId, WORD year, WORD month, WORD day) {
    SYSTEMTIME time = {};
    time.wYear = year;
    time.wMonth = month;
    time.wDay = day;
    time.wHour = 12;
    SendDlgItemMessageA(dialog, pickerId, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&time));
}

void SetText(HWND dialog, int id, const std::string& text) { SetDlgItemTextA(dialog, id, text.c_str()); }

void Type(HWND dialog, int id, const std::string& text) {
    SetDlgItemTextA(dialog, id, "");
    SendDlgItemMessageA(dialog, id, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text.c_str()));
}

std::string WindowText(HWND window) {
    char text[1100] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// WM_GETTEXT, also for a control of another process (GetWindowText would not ask it).
std::string ItemText(HWND dialog, int id) {
    char text[1100] = {};
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

void AnswerFileDialog(HWND dialog, const std::string& path) {
    if (path.empty()) {
        PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // The path is Shift_JIS as the program's are; the box takes its characters.
    AnswerFileDialog(dialog, WidePath(path));
}

void AnswerFileDialog(HWND dialog, const std::wstring& path) {
    // The name box is the combo cmb13 in the explorer layout, the edit edt1 in the classic one.
    SetDlgItemTextW(dialog, cmb13, path.c_str());
    SetDlgItemTextW(dialog, edt1, path.c_str());
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

}  // namespace testing_support

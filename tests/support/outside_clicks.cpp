/*
 * Asks a list view in another process for the rectangles of its rows and header items, then posts
 * mouse clicks to their middles. AskRect does the cross-process part by placing a RECT in the
 * target's memory, and the other functions supply the message and the point. Clicks are posted, so
 * a true result means they were queued, not that they were handled.
 */
#include "tests/support/outside_clicks.h"

#include <commctrl.h>

namespace testing_support {

namespace {

// Sends message with a RECT in the window's process (first filled with
// 'in'), and reads the RECT back.
bool AskRect(HWND window, UINT message, WPARAM wParam, const RECT& in, RECT* out) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return false;
    // The control reads and writes the RECT through a pointer in lParam, which must be valid in
    // its own address space; the address of a local variable here would not be.
    void* remote = VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT, PAGE_READWRITE);
    DWORD_PTR answer = 0;
    // Each step runs only if the one before succeeded, and a zero answer, as for a row that does
    // not exist, also counts as failure.
    bool ok = remote && WriteProcessMemory(process, remote, &in, sizeof in, nullptr) &&
              SendMessageTimeoutA(window, message, wParam, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 60000,
                                  &answer) &&
              answer && ReadProcessMemory(process, remote, out, sizeof *out, nullptr);
    if (remote) VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    CloseHandle(process);
    return ok;
}

LPARAM Middle(const RECT& rect) { return MAKELPARAM((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2); }

}  // namespace

bool OutsideRowRect(HWND list, int row, RECT* rect) {
    // LVM_GETITEMRECT reads the wanted part from left before it overwrites the RECT, so the input
    // has to be copied across first.
    RECT in = {LVIR_BOUNDS, 0, 0, 0};
    return AskRect(list, LVM_GETITEMRECT, row, in, rect);
}

bool ClickOutsideHeader(HWND list, int column) {
    DWORD_PTR header = 0;
    SendMessageTimeoutA(list, LVM_GETHEADER, 0, 0, SMTO_NORMAL, 60000, &header);
    HWND headerWindow = reinterpret_cast<HWND>(header);
    RECT rect = {};
    if (!headerWindow || !AskRect(headerWindow, HDM_GETITEMRECT, column, RECT{}, &rect)) return false;
    PostMessageA(headerWindow, WM_LBUTTONDOWN, MK_LBUTTON, Middle(rect));
    PostMessageA(headerWindow, WM_LBUTTONUP, 0, Middle(rect));
    return true;
}

bool RightClickOutsideRow(HWND list, int row) {
    RECT rect = {};
    RECT first = {0, LVIR_BOUNDS, 0, 0};
    // The first cell: column 0's own rectangle (LVM_GETSUBITEMRECT takes the
    // column in top and the part in left).
    if (!AskRect(list, LVM_GETSUBITEMRECT, row, first, &rect) && !OutsideRowRect(list, row, &rect)) return false;
    // Keeps the click near the left edge even when the rectangle is the whole row: left 0 and
    // right 400 become 0 and 60, so the click lands at x 30.
    if (rect.right > rect.left + 60) rect.right = rect.left + 60;
    PostMessageA(list, WM_RBUTTONDOWN, MK_RBUTTON, Middle(rect));
    PostMessageA(list, WM_RBUTTONUP, 0, Middle(rect));
    return true;
}

}  // namespace testing_support

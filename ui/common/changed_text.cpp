#include "ui/common/changed_text.h"

#include <commctrl.h>

#include "base/base.h"

namespace {

// Longer texts than any cell, caption or title holds are always written.
const int kCompareLength = 1024;

bool SameText(const char* shown, int shownLength, const char* text) {
    return shownLength < kCompareLength - 1 && lstrcmpA(shown, text) == 0;
}

}  // namespace

bool SetTextIfChanged(HWND control, const char* text) {
    char shown[kCompareLength];
    int length = GetWindowTextA(control, shown, sizeof shown);
    if (SameText(shown, length, text)) return false;
    SetWindowTextA(control, text);
    return true;
}

void TextBatch::Set(int id, const char* text) { SetWindow(GetDlgItem(window_, id), text); }

void TextBatch::SetWindow(HWND control, const char* text) {
    if (!control) return;
    char shown[kCompareLength];
    int length = GetWindowTextA(control, shown, sizeof shown);
    if (SameText(shown, length, text)) return;
    // Held on the control alone: holding the whole window would throw away
    // whatever else was waiting to be painted in it.
    bool visible = IsWindowVisible(control) != FALSE;
    if (visible) SendMessageA(control, WM_SETREDRAW, FALSE, 0);
    SetWindowTextA(control, text);
    if (visible) {
        SendMessageA(control, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(control, nullptr, TRUE);
    }
    changed_ = true;
}

TextBatch::~TextBatch() {
    if (changed_) RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool SetCellTextIfChanged(HWND list, int row, int column, const char* text) {
    char shown[kCompareLength];
    LVITEMA item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = shown;
    item.cchTextMax = sizeof shown;
    int length = static_cast<int>(SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item)));
    if (length >= 0 && length < kCompareLength - 1 && lstrcmpA(shown, text) == 0) return false;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return true;
}

#include "ui/common/changed_text.h"

#include <commctrl.h>
#include <wchar.h>

#include "base/base.h"
#include "base/sjis_text.h"
#include "ui/common/list_view.h"
#include "ui/common/text_cell.h"

namespace {

// Longer texts than any cell, caption or title holds are always written.
const int kCompareLength = 1024;

bool SameText(const wchar_t* shown, int shownLength, const wchar_t* text) {
    return shownLength < kCompareLength - 1 && wcscmp(shown, text) == 0;
}

// The control shows the text already: compared as characters, so that a
// Shift_JIS text reads the same on every code page.
bool Shows(HWND control, const wchar_t* text) {
    wchar_t shown[kCompareLength];
    int length = GetWindowTextW(control, shown, kCompareLength);
    return SameText(shown, length, text);
}

}  // namespace

bool SetTextIfChanged(HWND control, const wchar_t* text) {
    if (Shows(control, text)) return false;
    SetWindowTextW(control, text);
    return true;
}

bool SetTextIfChanged(HWND control, const char* text) {
    Utf16Text wide(text);
    return SetTextIfChanged(control, wide.Get());
}

void TextBatch::Set(int id, const char* text) { SetWindow(GetDlgItem(window_, id), text); }

void TextBatch::Set(int id, TextId text) { SetWindow(GetDlgItem(window_, id), WideText(text)); }

void TextBatch::SetWindow(HWND control, const char* text) {
    Utf16Text wide(text);
    SetWindow(control, wide.Get());
}

void TextBatch::SetWindow(HWND control, const wchar_t* text) {
    if (!control || Shows(control, text)) return;
    // A text cell is held whether shown or not: it only keeps the text, and
    // the batch draws the cells together when it ends.
    bool cell = IsTextCell(control) && cellCount_ < kHeldCells;
    // Held on the control alone: holding the whole window would throw away
    // whatever else was waiting to be painted in it.
    bool held = cell || IsWindowVisible(control);
    if (held) SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    SetWindowTextW(control, text);
    if (held) SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    if (cell) {
        cells_[cellCount_++] = control;
        return;
    }
    if (held) InvalidateRect(control, nullptr, TRUE);
    changed_ = true;
}

TextBatch::~TextBatch() {
    PaintTextCells(window_, cells_, cellCount_);
    if (changed_) RedrawWindow(window_, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
}

bool SetCellTextIfChanged(HWND list, int row, int column, const char* text) {
    Utf16Text wide(text);
    wchar_t shown[kCompareLength];
    int length = ReadCellText(list, row, column, shown, kCompareLength);
    if (length >= 0 && SameText(shown, length, wide.Get())) return false;
    LVITEMW item;
    ZeroFill(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = const_cast<wchar_t*>(wide.Get());
    SendMessageW(list, LVM_SETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return true;
}

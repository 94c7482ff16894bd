/*
 * Reads single texts out of list views, tab controls, menus and the clipboard in their wide forms.
 * Each reader fills a zeroed buffer and copies it into the returned string; a refused column, tab
 * or menu item gives "(none)" instead. List and tab requests carry local addresses, so those
 * controls must be in the calling process.
 */
#include "tests/support/wide_texts.h"

#include <commctrl.h>

namespace testing_support {

std::wstring WideCellText(HWND list, int row, int column) {
    wchar_t text[1024] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    // The reply is not looked at: a row that does not exist and an empty cell both read as an
    // empty text.
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

std::wstring WideColumnTitle(HWND list, int column) {
    wchar_t text[256] = {};
    LVCOLUMNW info = {};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 256;
    if (!SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info))) return L"(none)";
    return text;
}

std::wstring WideTabText(HWND tabs, int position) {
    wchar_t text[256] = {};
    TCITEMW item = {};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 256;
    if (!SendMessageW(tabs, TCM_GETITEMW, position, reinterpret_cast<LPARAM>(&item))) return L"(none)";
    return text;
}

std::wstring WideMenuText(HMENU menu, int position) {
    wchar_t text[256] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 256;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return L"(none)";
    // A separator has no string, so the zeroed buffer gives the empty text.
    return text;
}

std::wstring ClipboardUnicode() {
    std::wstring text = L"(none)";
    if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    if (const wchar_t* held = block ? static_cast<const wchar_t*>(GlobalLock(block)) : nullptr) {
        // Copied while the block is locked; the pointer must not be used after GlobalUnlock.
        text = held;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return text;
}

std::string ClipboardBytes() {
    std::string bytes = "(none)";
    if (!OpenClipboard(nullptr)) return "(clipboard busy)";
    HANDLE block = GetClipboardData(CF_TEXT);
    if (const char* held = block ? static_cast<const char*>(GlobalLock(block)) : nullptr) {
        bytes = held;
        GlobalUnlock(block);
    }
    CloseClipboard();
    return bytes;
}

}  // namespace testing_support

/*
 * Reads lists, combo boxes, menus and message boxes back through the wide Windows calls, and sets
 * or types text the same way. The enumeration callbacks get a pointer to the caller's result in
 * their LPARAM and fill it while EnumChildWindows runs, so that result is complete once the call
 * returns. The list reader passes the address of a local buffer in its message, so the list has to
 * live in the test's own process.
 */
#include "tests/support/wide_reads.h"

#include <commctrl.h>

#include "base/sjis_text.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"

namespace testing_support {

namespace {

const int kMessageBoxTextId = 0xFFFF;
// IDI_WARNING, which the headers give in the ANSI form only.
const LPCWSTR kWarningIcon = MAKEINTRESOURCEW(32515);

BOOL CALLBACK CollectNonAscii(HWND child, LPARAM context) {
    std::wstring text = WideWindowText(child);
    for (wchar_t c : text) {
        if (c > 0x7F) {
            // One entry per child, however many such characters it holds: a child with id 12 and
            // the text "終了" is added once as "12: 終了".
            reinterpret_cast<std::vector<std::wstring>*>(context)->push_back(std::to_wstring(GetDlgCtrlID(child)) +
                                                                            L": " + text);
            break;
        }
    }
    return TRUE;
}

BOOL CALLBACK FindWarningIcon(HWND child, LPARAM context) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    if (lstrcmpiW(className, L"Static") == 0 && (GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) {
        HICON icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        *reinterpret_cast<bool*>(context) = icon && icon == LoadIconW(nullptr, kWarningIcon);
        // The first icon control decides and ends the enumeration; a box without one leaves the
        // caller's flag as it was, false.
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::vector<std::wstring> WideColumnTitles(HWND list) {
    std::vector<std::wstring> titles;
    // No column count is asked for: the loop ends at the first index the list refuses, so a list
    // without columns gives an empty vector.
    for (int i = 0;; ++i) {
        wchar_t title[128] = {};
        LVCOLUMNW column = {};
        column.mask = LVCF_TEXT;
        column.pszText = title;
        column.cchTextMax = 128;
        if (!SendMessageW(list, LVM_GETCOLUMNW, i, reinterpret_cast<LPARAM>(&column))) break;
        titles.push_back(title);
    }
    return titles;
}

std::vector<std::wstring> WideComboItems(HWND combo) {
    std::vector<std::wstring> items;
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int length = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
        // CB_GETLBTEXTLEN leaves out the terminator: 5 characters need 6 units, and the resize
        // below brings the text back to 5. An empty item, or CB_ERR (-1), gets a single unit.
        std::wstring text(length > 0 ? length + 1 : 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        text.resize(lstrlenW(text.c_str()));
        items.push_back(text);
    }
    return items;
}

std::vector<std::wstring> WideMenuTexts(HMENU menu) {
    std::vector<std::wstring> texts;
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 256;
        if (!GetMenuItemInfoW(menu, i, TRUE, &info)) break;
        // A separator still takes its place in the result, so an index into the vector equals the
        // position in the menu.
        texts.push_back((info.fType & MFT_SEPARATOR) ? L"" : text);
    }
    return texts;
}

std::wstring TableText(Language language, TextId id) { return Utf16Text(TextIn(language, id)).Get(); }

void SetWideText(HWND dialog, int id, const std::wstring& text) {
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TypeWide(HWND dialog, int id, const std::wstring& text) {
    HWND box = GetDlgItem(dialog, id);
    for (wchar_t c : text) SendMessageW(box, WM_CHAR, c, 1);
}

SeenWideBox TakeWideMessageBox(HWND dialog, DWORD timeoutMs) {
    SeenWideBox seen;
    HWND box = WaitForOwnedBy(dialog, nullptr, timeoutMs);
    if (!box) return seen;
    seen.shown = true;
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, kMessageBoxTextId, text, 1024);
    seen.text = text;
    EnumChildWindows(box, FindWarningIcon, reinterpret_cast<LPARAM>(&seen.warning));
    // Posted, not sent, so the box closes in its own message loop while this thread goes on to the
    // wait below.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, timeoutMs);
    return seen;
}

std::vector<std::wstring> ChildrenWithNonAsciiText(HWND dialog) {
    std::vector<std::wstring> found;
    EnumChildWindows(dialog, CollectNonAscii, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace testing_support

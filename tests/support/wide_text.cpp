/*
 * Fetches texts from windows, common controls, menus and the clipboard as UTF-16, and converts
 * between that form, code page 932 and UTF-8. The plain list and tab readers pass the address of a
 * local buffer, which works for a control of the same process; AskOutside places request and
 * buffer in the other process for lists that live elsewhere. The readers that return one title or
 * item share their helper with those that return a whole row of them, so both treat separators and
 * missing entries alike. The enumeration callbacks write through a pointer passed in LPARAM.
 */
#include "tests/support/wide_text.h"

#include <commctrl.h>

#include "base/sjis_text.h"
#include "tests/support/modal_dialog.h"
#include "tests/support/test_support.h"

namespace testing_support {

std::wstring WideWindowText(HWND window) {
    wchar_t text[1100] = {};
    // Windows carries the WM_GETTEXT buffer across processes itself, which GetWindowTextW does not
    // do for another process's controls. A window that does not answer within 10 seconds leaves
    // the zeroed buffer as it was, so the result is empty. The size counts the terminator: at most
    // 1099 characters come back.
    SendMessageTimeoutW(window, WM_GETTEXT, 1100, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, nullptr);
    return text;
}

std::wstring WideItemText(HWND dialog, int id) { return WideWindowText(GetDlgItem(dialog, id)); }

namespace {

BOOL CALLBACK CollectStatic(HWND child, LPARAM out) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
    // Texts are joined in enumeration order with nothing between them.
    if (lstrcmpiW(name, L"Static") == 0) *reinterpret_cast<std::wstring*>(out) += WideWindowText(child);
    return TRUE;
}

}  // namespace

std::wstring WideStaticTexts(HWND box) {
    std::wstring texts;
    EnumChildWindows(box, CollectStatic, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

namespace {

// Sends message with a structure T (filled by prepare with the remote text
// buffer's address) and a text buffer, both in the window's process; the
// text that comes back.
template <typename T, typename Prepare>
std::wstring AskOutside(HWND window, UINT message, WPARAM wParam, Prepare prepare) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    HANDLE process = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    if (!process) return L"<no process>";
    const int chars = 256;
    // List view messages lie above WM_USER, so Windows does not translate the pointers in them:
    // the structure and the text buffer must both have addresses valid in the list's process. One
    // block holds the T first and the 256 characters right behind it.
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(T) + chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    std::wstring text = L"<unreadable>";
    if (remote) {
        T request = {};
        // The pointer handed to prepare is an address in the other process; it may be stored in
        // the request but not dereferenced here.
        prepare(request, reinterpret_cast<wchar_t*>(remote + sizeof(T)), chars);
        wchar_t buffer[chars] = {};
        if (WriteProcessMemory(process, remote, &request, sizeof request, nullptr) &&
            WriteProcessMemory(process, remote + sizeof(T), buffer, sizeof buffer, nullptr)) {
            SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(remote));
            // Reads one character less than the buffer holds, so the last of the 256 stays zero
            // and the text ends even if the other side filled its buffer without a terminator.
            if (ReadProcessMemory(process, remote + sizeof(T), buffer, sizeof buffer - sizeof(wchar_t), nullptr)) {
                text = buffer;
            }
        }
        VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    }
    CloseHandle(process);
    return text;
}

}  // namespace

std::wstring OutsideCellText(HWND list, int row, int column) {
    return AskOutside<LVITEMW>(list, LVM_GETITEMTEXTW, row, [&](LVITEMW& item, wchar_t* text, int chars) {
        item.iSubItem = column;
        item.pszText = text;
        item.cchTextMax = chars;
    });
}

std::wstring OutsideColumnTitle(HWND list, int column) {
    return AskOutside<LVCOLUMNW>(list, LVM_GETCOLUMNW, column, [&](LVCOLUMNW& request, wchar_t* text, int chars) {
        request.mask = LVCF_TEXT;
        request.pszText = text;
        request.cchTextMax = chars;
    });
}

// The first call only measures, the second converts. With an explicit length no terminator is
// counted: the 10 bytes of "東方緋想天" give a size of 5. Empty input gives size 0 and skips the second
// call.
std::wstring WideOf(const std::string& sjis) {
    int size = MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), nullptr, 0);
    std::wstring text(size, L'\0');
    if (size > 0) MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), &text[0], size);
    return text;
}

std::string SjisOf(const std::wstring& text) {
    // Null for the last two arguments means that a character code page 932 lacks becomes the
    // default character, with no sign of it to the caller.
    int size = WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    if (size > 0) WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

std::string Utf8Of(const std::wstring& text) {
    // For CP_UTF8 the last two arguments have to be null, or the call fails.
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    }
    return bytes;
}

std::wstring WideCellText(HWND list, int row, int column) {
    wchar_t text[1024] = {};
    LVITEMW item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 1024;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

namespace {

// One column's title; false when the list has no such column.
bool ReadColumnTitle(HWND list, int column, std::wstring* title) {
    wchar_t text[256] = {};
    LVCOLUMNW info = {};
    info.mask = LVCF_TEXT;
    info.pszText = text;
    info.cchTextMax = 256;
    // On failure *title keeps its old value, so callers go by the result; WideColumnTitles uses it
    // as the end of its loop.
    if (!SendMessageW(list, LVM_GETCOLUMNW, column, reinterpret_cast<LPARAM>(&info))) return false;
    *title = text;
    return true;
}

// One item's text, empty for a separator; false when there is no such item.
bool ReadMenuText(HMENU menu, int position, std::wstring* out) {
    wchar_t text[256] = {};
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    // MIIM_FTYPE is asked for along with the string because the separator flag is read from fType
    // below.
    info.fMask = MIIM_FTYPE | MIIM_STRING;
    info.dwTypeData = text;
    info.cch = 256;
    if (!GetMenuItemInfoW(menu, position, TRUE, &info)) return false;
    *out = (info.fType & MFT_SEPARATOR) ? L"" : text;
    return true;
}

}  // namespace

std::wstring WideColumnTitle(HWND list, int column) {
    std::wstring title;
    return ReadColumnTitle(list, column, &title) ? title : L"(none)";
}

std::vector<std::wstring> WideColumnTitles(HWND list) {
    std::vector<std::wstring> titles;
    std::wstring title;
    for (int i = 0; ReadColumnTitle(list, i, &title); ++i) titles.push_back(title);
    return titles;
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
    std::wstring text;
    return ReadMenuText(menu, position, &text) ? text : L"(none)";
}

std::vector<std::wstring> WideMenuTexts(HMENU menu) {
    std::vector<std::wstring> texts;
    int count = GetMenuItemCount(menu);
    std::wstring text;
    // GetMenuItemCount gives -1 for a handle that is no menu; the loop then does not run and the
    // result is empty.
    for (int i = 0; i < count && ReadMenuText(menu, i, &text); ++i) texts.push_back(text);
    return texts;
}

std::wstring ClipboardUnicode() {
    std::wstring text = L"(none)";
    if (!OpenClipboard(nullptr)) return L"(clipboard busy)";
    HANDLE block = GetClipboardData(CF_UNICODETEXT);
    // The block belongs to the clipboard: it is unlocked but not freed, and its text is copied
    // before the clipboard closes. Without such a block, or if the lock fails, "(none)" stays.
    if (const wchar_t* held = block ? static_cast<const wchar_t*>(GlobalLock(block)) : nullptr) {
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

namespace {

const int kMessageBoxTextId = 0xFFFF;
// IDI_WARNING, which the headers give in the ANSI form only.
const LPCWSTR kWarningIcon = MAKEINTRESOURCEW(32515);

BOOL CALLBACK CollectNonAscii(HWND child, LPARAM context) {
    std::wstring text = WideWindowText(child);
    // Stops at the first character above 0x7F, so a child is listed once; accented Latin letters
    // count as well as Japanese ones.
    for (wchar_t c : text) {
        if (c > 0x7F) {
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
        // Handles can be compared because LoadIconW with a null instance gives the system's shared
        // icon, not a new copy for each call.
        HICON icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
        *reinterpret_cast<bool*>(context) = icon && icon == LoadIconW(nullptr, kWarningIcon);
        return FALSE;
    }
    return TRUE;
}

}  // namespace

std::vector<std::wstring> WideComboItems(HWND combo) {
    std::vector<std::wstring> items;
    int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        int length = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
        std::wstring text(length > 0 ? length + 1 : 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(&text[0]));
        // The reported length may exceed the real one, so the text is cut at its terminator.
        text.resize(lstrlenW(text.c_str()));
        items.push_back(text);
    }
    return items;
}

// The Utf16Text temporary lives until the end of the full expression, so the returned string is
// built before it goes.
std::wstring TableText(Language language, TextId id) { return Utf16Text(TextIn(language, id)).Get(); }

void SetWideText(HWND dialog, int id, const std::wstring& text) {
    // An edit control's length limit does not hold for WM_SETTEXT, so this can put in a longer
    // text than TypeWide can.
    SendMessageW(GetDlgItem(dialog, id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void TypeWide(HWND dialog, int id, const std::wstring& text) {
    HWND box = GetDlgItem(dialog, id);
    // The 1 is the repeat count in lParam. The loop goes by UTF-16 unit, so a character beyond
    // U+FFFF is sent as two messages.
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
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits until the box is gone or hidden, so that the next step of a test does not meet it
    // again. This wait gets the full timeoutMs anew, after the one for its appearance.
    WaitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }, timeoutMs);
    return seen;
}

std::vector<std::wstring> ChildrenWithNonAsciiText(HWND dialog) {
    std::vector<std::wstring> found;
    EnumChildWindows(dialog, CollectNonAscii, reinterpret_cast<LPARAM>(&found));
    return found;
}

}  // namespace testing_support

#include "tests/support/wide_text.h"

#include <commctrl.h>

namespace testing_support {

std::wstring WideWindowText(HWND window) {
    wchar_t text[1100] = {};
    SendMessageTimeoutW(window, WM_GETTEXT, 1100, reinterpret_cast<LPARAM>(text), SMTO_NORMAL, 10000, nullptr);
    return text;
}

std::wstring WideItemText(HWND dialog, int id) { return WideWindowText(GetDlgItem(dialog, id)); }

namespace {

BOOL CALLBACK CollectStatic(HWND child, LPARAM out) {
    wchar_t name[16] = L"";
    GetClassNameW(child, name, 16);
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
    char* remote = static_cast<char*>(
        VirtualAllocEx(process, nullptr, sizeof(T) + chars * sizeof(wchar_t), MEM_COMMIT, PAGE_READWRITE));
    std::wstring text = L"<unreadable>";
    if (remote) {
        T request = {};
        prepare(request, reinterpret_cast<wchar_t*>(remote + sizeof(T)), chars);
        wchar_t buffer[chars] = {};
        if (WriteProcessMemory(process, remote, &request, sizeof request, nullptr) &&
            WriteProcessMemory(process, remote + sizeof(T), buffer, sizeof buffer, nullptr)) {
            SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(remote));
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

std::wstring WideOf(const std::string& sjis) {
    int size = MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), nullptr, 0);
    std::wstring text(size, L'\0');
    if (size > 0) MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), &text[0], size);
    return text;
}

std::string SjisOf(const std::wstring& text) {
    int size = WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    if (size > 0) WideCharToMultiByte(932, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

std::string Utf8Of(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    if (size > 0) {
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    }
    return bytes;
}

}  // namespace testing_support

#include "tests/support/wide_text.h"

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

std::wstring WideOf(const std::string& sjis) {
    int size = MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), nullptr, 0);
    std::wstring text(size, L'\0');
    if (size > 0) MultiByteToWideChar(932, 0, sjis.data(), static_cast<int>(sjis.size()), &text[0], size);
    return text;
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

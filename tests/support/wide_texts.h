// What windows show, read as UTF-16 as another program (or a screen reader)
// reads it, whatever the code page the test runs with; and the UTF-16 form
// of a Shift_JIS text to compare it with.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

std::wstring WideWindowText(HWND window);
std::wstring WideItemText(HWND dialog, int item);
std::wstring WideCellText(HWND list, int row, int column);
std::wstring WideColumnTitle(HWND list, int column);
std::wstring WideTabText(HWND tabs, int position);
// The text of the menu item at the position; empty for a separator.
std::wstring WideMenuText(HMENU menu, int position);
// The clipboard's CF_UNICODETEXT and CF_TEXT ("(none)" when it holds none).
std::wstring ClipboardUnicode();
std::string ClipboardBytes();

// Shift_JIS bytes (code page 932 whatever the system's) as UTF-16.
std::wstring FromSjis(const std::string& sjis);

}  // namespace testing_support

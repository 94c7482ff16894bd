// What lists, tabs, menus and the clipboard hold, read as UTF-16 as another
// program (or a screen reader) reads it, whatever the code page the test
// runs with. Window texts and the UTF-16 form of a Shift_JIS text: wide_text.h.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/wide_text.h"

namespace testing_support {

std::wstring WideCellText(HWND list, int row, int column);
std::wstring WideColumnTitle(HWND list, int column);
std::wstring WideTabText(HWND tabs, int position);
// The text of the menu item at the position; empty for a separator.
std::wstring WideMenuText(HMENU menu, int position);
// The clipboard's CF_UNICODETEXT and CF_TEXT ("(none)" when it holds none).
std::wstring ClipboardUnicode();
std::string ClipboardBytes();

}  // namespace testing_support

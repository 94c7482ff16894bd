// What a window shows, read back as UTF-16 (the form the user sees on any
// code page), and the table's Shift_JIS texts in the same form, so that a
// test compares characters, not bytes of one code page.
#pragma once

#include <windows.h>

#include <string>

namespace testing_support {

// WM_GETTEXT in its wide form, also for a window of another process.
std::wstring WideWindowText(HWND window);
std::wstring WideItemText(HWND dialog, int id);
// The texts of every static control of a box (a message box's message), joined.
std::wstring WideStaticTexts(HWND box);
// A list view's cell and column title in another process, read as another
// program reads them: the request and its buffer in the list's own memory.
std::wstring OutsideCellText(HWND list, int row, int column);
std::wstring OutsideColumnTitle(HWND list, int column);
// Shift_JIS bytes (code page 932 whatever the system's) as UTF-16.
std::wstring WideOf(const std::string& sjis);
// And back as code page 932, the form the program's tables and the game's
// names have, so a text read wide compares with them on any code page.
std::string SjisOf(const std::wstring& text);
// And back, for a readable failure message.
std::string Utf8Of(const std::wstring& text);

}  // namespace testing_support

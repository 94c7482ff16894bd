// What another program reads from this program's windows, beyond the
// readers of tests/support/wide_texts.h: a box's static texts joined, a list
// view's cell read through a buffer in the list's own process, and UTF-8
// for readable failure messages.
#pragma once

#include <windows.h>

#include <string>

#include "tests/support/wide_texts.h"

namespace testing_support {

// The texts of every static control of a box (a message box's message), joined.
std::wstring WideStaticTexts(HWND box);
// A list view's cell in another process, read as another program reads it:
// the request and its buffer in the list's own memory.
std::wstring OutsideCellText(HWND list, int row, int column);
std::string Utf8Of(const std::wstring& text);

}  // namespace testing_support

// Clicks on a list view of another process where a user would click: the
// rectangles are read through buffers in the list's own memory (a list or
// header message's pointer is not carried across processes), and the mouse
// messages are posted to the control as the mouse would send them.
#pragma once

#include <windows.h>

namespace testing_support {

// The whole row's rectangle in the list's client area.
bool OutsideRowRect(HWND list, int row, RECT* rect);
// A left click on the middle of a column's header.
bool ClickOutsideHeader(HWND list, int column);
// A right click on the middle of a row's first cell.
bool RightClickOutsideRow(HWND list, int row);

}  // namespace testing_support

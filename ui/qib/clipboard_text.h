// Copying a statistics list to the clipboard as text that lines up in a
// fixed-pitch font: every field padded with spaces to its column's width.
#pragma once

#include <windows.h>
#include <stdint.h>

#include "ui/common/list_view.h"

// Reads list 5003 of the window: a header line of the titles, then one line
// per row; fields padded to width / 7 bytes, lines ending in CR LF. Whether
// the clipboard took the text is not reported.
void CopyListAsText(HWND window, const ListColumn* columns, int columnCount);

// Puts the zero-terminated Shift_JIS text (length bytes without the
// terminator) on the clipboard as CF_TEXT and, converted from code page 932,
// as CF_UNICODETEXT. False when the clipboard could not be opened or no
// memory block could be made for the text (the clipboard then keeps what it
// held), or when the clipboard refused a block.
bool SetClipboardText(const char* text, uint32_t length);

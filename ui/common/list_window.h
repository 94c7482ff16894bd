// What every list window does as a Windows list does: Ctrl+C copies the
// selected rows, Ctrl+A selects every row, and the window's size and its
// columns' widths are kept in lmv.ini beside the place the window keeps.
#pragma once

#include <windows.h>

#include "base/settings.h"
#include <commctrl.h>
#include <stdint.h>

// LVN_KEYDOWN of a list: Ctrl+C and Ctrl+A; true when the key was one of them.
bool OnListKeyDown(HWND list, WORD key);
// The selected rows, top to bottom, every cell as the list shows it: cells
// separated by a tab, rows ending in CR LF, as spreadsheets paste them. Put
// on the clipboard as CF_TEXT and CF_UNICODETEXT; false when the clipboard
// refused (it then keeps what it held) or nothing was selected.
bool CopySelectedRows(HWND list);
void SelectAllRows(HWND list);

// Place, size (Width, Height) and column widths (Column0, Column1…) of the
// section of the settings; the size only when both values are kept, never
// below the minimum.
void RestoreListFrame(HWND window, HWND list, const char* section, SIZE minimum, const ProgramSettings* settings);
void SaveListFrame(HWND window, HWND list, const char* section, const ProgramSettings* settings);

// For a window whose one list fills it: WM_SIZE makes the list the client
// area's size, WM_GETMINMAXINFO keeps a few rows and columns.
void FillWithList(HWND window, HWND list);
void LimitListFrame(HWND window, MINMAXINFO* limits);

// Puts the zero-terminated Shift_JIS text (length bytes) on the clipboard as
// CF_TEXT and, converted from code page 932, as CF_UNICODETEXT; false when
// the clipboard could not be opened or refused either form.
bool PutClipboardText(const char* text, uint32_t length);
// The same with both forms given: the Shift_JIS bytes as CF_TEXT, the UTF-16
// text as CF_UNICODETEXT (lengths without the terminators).
bool PutClipboardTexts(const char* sjis, uint32_t sjisLength, const wchar_t* wide, uint32_t wideLength);

// Pixel sizes at the DPI a window is shown at. The program declares
// per-monitor awareness, so nothing stretches its windows: every length that
// is not in dialog units is given for 96 DPI and scaled here.
#pragma once

#include <windows.h>

// WM_DPICHANGED, which the Vista headers the program builds with lack.
const UINT kDpiChangedMessage = 0x02E0;
// Posted by a window to itself on WM_DPICHANGED, to size what the system
// does not once the system has scaled the window, its controls and fonts.
const UINT WMU_AFTERDPICHANGE = 0x8011;

// The window's monitor DPI where the system knows one (Windows 10 1607 and
// later), else the system DPI of the screen.
UINT WindowDpi(HWND window);
// A length given for 96 DPI, at that DPI.
int ScaleToDpi(int length96, UINT dpi);
int ScaleToWindow(HWND window, int length96);
// The width of a text in the window's font (WM_GETFONT), in pixels; the
// Shift_JIS form is measured as the characters it holds.
int TextWidthIn(HWND window, const wchar_t* text);
int TextWidthIn(HWND window, const char* sjis);
// The height of a line of the window's font, in pixels.
int TextHeightIn(HWND window);

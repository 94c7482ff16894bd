// Pictures the program draws itself (the trend plot, a window's table): on
// the clipboard as a device-independent bitmap (CF_DIB), and as a PNG file
// written through GDI+, which every Windows (and Wine) has. The picture is
// drawn afresh into memory, never copied from the screen, so windows lying
// over the one it shows never get into it.
#pragma once

#include <windows.h>

// Draws the picture into dc, width x height pixels, with context as given.
typedef void (*DrawPicture)(HDC dc, int width, int height, const void* context);

// Puts a width x height picture on the clipboard as CF_DIB (24-bit, bottom-up).
bool CopyPicture(HWND owner, int width, int height, DrawPicture draw, const void* context);
// Writes the picture as a PNG file; path in the system code page.
bool SavePicturePng(const char* path, int width, int height, DrawPicture draw, const void* context);

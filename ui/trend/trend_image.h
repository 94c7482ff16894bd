// The plot as an image (the shared picture module): on the clipboard as
// CF_DIB, and as a PNG file.
#pragma once

#include <windows.h>

#include "ui/trend/trend_plot.h"

// Puts a width x height picture of the plot on the clipboard as CF_DIB.
bool CopyTrendImage(HWND owner, int width, int height, const TrendPicture& picture);
// Writes the picture as a PNG file; path in the system code page.
bool SaveTrendPng(const char* path, int width, int height, const TrendPicture& picture);

// What a plot window keeps between paints: its pens, brushes and font, the
// backdrop drawn once per size and N, and the off-screen bitmap each paint
// is put together in, so a new point redraws only the data over a copy of
// the backdrop.
#pragma once

#include <windows.h>

#include "ui/trend/trend_plot.h"

struct TrendPlotBuffers {
    bool toolsMade = false;
    TrendTools tools;
    HDC backdropDc = nullptr;
    HBITMAP backdropBitmap = nullptr;
    HGDIOBJ backdropOld = nullptr;
    HDC frameDc = nullptr;
    HBITMAP frameBitmap = nullptr;
    HGDIOBJ frameOld = nullptr;
    int width = 0;
    int height = 0;
    int rollingWidth = 0;  // N the backdrop's legend names

    TrendPlotBuffers() = default;
    ~TrendPlotBuffers();
    TrendPlotBuffers(const TrendPlotBuffers&) = delete;
    TrendPlotBuffers& operator=(const TrendPlotBuffers&) = delete;
};

// Paints the plot into 'target' (width x height) through the buffers,
// making or remaking them when the size or N changed. False when GDI
// refuses the bitmaps; nothing is painted then.
bool PaintTrendBuffered(TrendPlotBuffers& buffers, HDC target, int width, int height, const TrendPicture& picture,
                        UINT dpi = 96);

// Drawing the trend with GDI into any device context: the plot window, the
// clipboard image and the PNG all come from DrawTrendPlot.
#pragma once

#include <windows.h>

#include "ui/trend/trend_columns.h"

// Colours of the plot, also what the tests look for in a captured image.
const COLORREF kTrendBackground = RGB(255, 255, 255);
const COLORREF kTrendRollingColour = RGB(0, 84, 196);
const COLORREF kTrendCumulativeColour = RGB(232, 112, 0);
const COLORREF kTrendBandColour = RGB(204, 222, 246);
const COLORREF kTrendHalfLineColour = RGB(120, 120, 120);
const COLORREF kTrendGridColour = RGB(228, 228, 228);

// The data area inside a plot of the given size: margins for the axis labels
// on the left and below, and for the legend above.
// Margins and every other length of the plot are given for 96 DPI and
// scaled to the DPI the plot is shown at.
RECT TrendDataArea(int width, int height, UINT dpi = 96);
// Column of point 'index' of 'count' points, and the row of a rate 0..1.
int TrendPointX(const RECT& area, uint32_t index, uint32_t count);
int TrendRateY(const RECT& area, float rate);
// The point nearest to a column of the data area, or -1 without points.
int TrendPointAt(const RECT& area, int x, uint32_t count);

struct TrendPicture {
    const TrendSeries* series;
    const TrendColumns* columns;  // their buckets carry the dates
    const char* emptyText;  // shown when there is no point
};

// Paints the whole plot, background included, into width x height pixels.
void DrawTrendPlot(HDC dc, int width, int height, const TrendPicture& picture, UINT dpi = 96);

// The pens, brushes and font of the plot, made once for a window's life.
struct TrendTools {
    HPEN grid, half, band, rolling, cumulative, frame;
    HBRUSH bandBrush, background;
    HFONT font;
    UINT dpi;  // the sizes of the font, the lines and the labels' places
};
void CreateTrendTools(TrendTools& tools, UINT dpi = 96);
void DeleteTrendTools(TrendTools& tools);

// The plot in two layers, together what DrawTrendPlot paints. The backdrop
// (background, grid, rate axis, frame, legend) changes only with the size and
// N; the data (band, lines, 50 % line, dates and match numbers) is drawn over it.
void DrawTrendBackdrop(HDC dc, int width, int height, int rollingWidth, const TrendTools& tools);
void DrawTrendData(HDC dc, int width, int height, const TrendPicture& picture, const TrendTools& tools);
// The two lines alone, as DrawTrendData draws them inside the data area.
void DrawTrendLines(HDC dc, const RECT& area, const TrendColumns& columns, const TrendTools& tools);

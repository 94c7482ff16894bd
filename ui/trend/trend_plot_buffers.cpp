/*
 * Paints the trend through two memory bitmaps kept from one paint to the next. A paint copies the
 * backdrop into the frame, draws the data over it and sends the finished frame to the target. The
 * stored size, DPI and N decide what must be remade first.
 */
#include "ui/trend/trend_plot_buffers.h"

namespace {

void ReleaseBitmap(HDC& dc, HBITMAP& bitmap, HGDIOBJ& old) {
    if (dc) {
        // GDI does not delete a bitmap that is still selected into a DC, so the old one goes back
        // first.
        SelectObject(dc, old);
        DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
    dc = nullptr;
    bitmap = nullptr;
    old = nullptr;
}

bool MakeBitmap(HDC target, int width, int height, HDC& dc, HBITMAP& bitmap, HGDIOBJ& old) {
    dc = CreateCompatibleDC(target);
    // Made from the target, since a new memory DC holds a monochrome bitmap and would yield
    // another.
    bitmap = dc ? CreateCompatibleBitmap(target, width, height) : nullptr;
    if (!bitmap) {
        ReleaseBitmap(dc, bitmap, old);
        return false;
    }
    old = SelectObject(dc, bitmap);
    return true;
}

void ReleaseBitmaps(TrendPlotBuffers& b) {
    ReleaseBitmap(b.backdropDc, b.backdropBitmap, b.backdropOld);
    ReleaseBitmap(b.frameDc, b.frameBitmap, b.frameOld);
    b.width = 0;
    b.height = 0;
    // ResetSeries keeps N at 1 or more, so 0 forces the next backdrop to be drawn.
    b.rollingWidth = 0;
}

}  // namespace

TrendPlotBuffers::~TrendPlotBuffers() {
    ReleaseBitmaps(*this);
    if (toolsMade) DeleteTrendTools(tools);
}

bool PaintTrendBuffered(TrendPlotBuffers& b, HDC target, int width, int height, const TrendPicture& picture,
                        UINT dpi) {
    // An empty area counts as painted, so PaintPlot does not fall back to drawing directly.
    if (width <= 0 || height <= 0) return true;
    // A move to a screen of another scale makes the tools and the backdrop anew.
    if (b.toolsMade && b.tools.dpi != dpi) {
        DeleteTrendTools(b.tools);
        b.toolsMade = false;
        ReleaseBitmaps(b);
    }
    if (!b.toolsMade) {
        CreateTrendTools(b.tools, dpi);
        b.toolsMade = true;
    }
    if (b.width != width || b.height != height || !b.frameDc) {
        ReleaseBitmaps(b);
        if (!MakeBitmap(target, width, height, b.backdropDc, b.backdropBitmap, b.backdropOld) ||
            !MakeBitmap(target, width, height, b.frameDc, b.frameBitmap, b.frameOld)) {
            ReleaseBitmaps(b);
            return false;
        }
        b.width = width;
        b.height = height;
    }
    if (b.rollingWidth != picture.series->width) {
        DrawTrendBackdrop(b.backdropDc, width, height, picture.series->width, b.tools);
        b.rollingWidth = picture.series->width;
    }
    // Covers the whole frame, which also wipes the previous paint's data.
    BitBlt(b.frameDc, 0, 0, width, height, b.backdropDc, 0, 0, SRCCOPY);
    DrawTrendData(b.frameDc, width, height, picture, b.tools);
    BitBlt(target, 0, 0, width, height, b.frameDc, 0, 0, SRCCOPY);
    return true;
}

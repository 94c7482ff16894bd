/*
 * Copies the plot to the clipboard or saves it as PNG, both through one drawing callback handed to
 * the shared picture functions.
 */
#include "ui/trend/trend_image.h"

#include "ui/common/picture.h"

namespace {

void DrawPlot(HDC dc, int width, int height, const void* context) {
    // The cast is unchecked, so callers must pass a TrendPicture's address as context.
    DrawTrendPlot(dc, width, height, *static_cast<const TrendPicture*>(context));
}

}  // namespace

bool CopyTrendImage(HWND owner, int width, int height, const TrendPicture& picture) {
    return CopyPicture(owner, width, height, DrawPlot, &picture);
}

bool SaveTrendPng(const char* path, int width, int height, const TrendPicture& picture) {
    return SavePicturePng(path, width, height, DrawPlot, &picture);
}

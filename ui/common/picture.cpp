/*
 * Draws a picture into an off-screen 24-bit bitmap and delivers it to the clipboard or to a PNG
 * file. Both routes go through Render, which runs the caller's draw callback and hands back a
 * bitmap the route must delete. CopyPicture then packs a header and the raw pixels into one memory
 * block, while SavePicturePng passes the bitmap to GDI+. HeaderFor describes both the bitmap and
 * the clipboard block, so the pixels can be copied without conversion.
 */
#include "ui/common/picture.h"

#include "base/base.h"
#include "base/owned_handles.h"

// The few functions of GDI+'s flat interface the PNG needs (gdiplus.dll).
extern "C" {
// Passed straight to gdiplus.dll, so field order and types must match its binary layout. The int
// results below are GDI+ status codes, where 0 means success.
struct GdiplusStartupInputFlat {
    UINT32 GdiplusVersion;
    void* DebugEventCallback;
    BOOL SuppressBackgroundThread;
    BOOL SuppressExternalCodecs;
};
int WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInputFlat* input, void* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);
int WINAPI GdipCreateBitmapFromHBITMAP(HBITMAP bitmap, HPALETTE palette, void** image);
int WINAPI GdipSaveImageToFile(void* image, const WCHAR* file, const CLSID* encoder, const void* parameters);
int WINAPI GdipDisposeImage(void* image);
}

namespace {

// GDI+'s built-in PNG encoder.
const CLSID kPngEncoder = {0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

BITMAPINFOHEADER HeaderFor(int width, int height) {
    BITMAPINFOHEADER header;
    ZeroFill(&header, sizeof header);
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;  // bottom-up, as CF_DIB readers expect
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    return header;
}

// DIB rows are padded to a multiple of 4 bytes: width 5 needs 15 bytes and takes 16, width 4 needs
// 12 and stays at 12.
DWORD Stride(int width) { return (static_cast<DWORD>(width) * 3 + 3) & ~3u; }

// A DIB section holding the drawn picture; null when GDI refuses.
HBITMAP Render(int width, int height, DrawPicture draw, const void* context, void** bits) {
    BITMAPINFO info;
    ZeroFill(&info, sizeof info);
    info.bmiHeader = HeaderFor(width, height);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, bits, nullptr, 0);
    if (bitmap) {
        HDC memory = CreateCompatibleDC(screen);
        {
            // The inner block ends this object's lifetime before DeleteDC, so its destructor still
            // has a valid DC.
            SelectedObject drawnInto(memory, bitmap);
            draw(memory, width, height, context);
            // GDI may batch drawing calls; flushing completes them before CopyPicture reads the
            // bits directly.
            GdiFlush();
        }
        DeleteDC(memory);
    }
    ReleaseDC(nullptr, screen);
    return bitmap;
}

}  // namespace

bool CopyPicture(HWND owner, int width, int height, DrawPicture draw, const void* context) {
    if (width < 1 || height < 1) return false;
    void* bits = nullptr;
    HBITMAP bitmap = Render(width, height, draw, context, &bits);
    if (!bitmap) return false;
    BITMAPINFOHEADER header = HeaderFor(width, height);
    DWORD imageBytes = Stride(width) * static_cast<DWORD>(height);
    header.biSizeImage = imageBytes;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof header + imageBytes);
    bool ok = false;
    if (block) {
        BYTE* target = static_cast<BYTE*>(GlobalLock(block));
        memcpy(target, &header, sizeof header);
        // The pixels follow the header at once, since a 24-bit DIB has no colour table.
        memcpy(target + sizeof header, bits, imageBytes);
        GlobalUnlock(block);
        if (OpenClipboard(owner)) {
            EmptyClipboard();
            ok = SetClipboardData(CF_DIB, block) != nullptr;
            CloseClipboard();
        }
        // The clipboard owns the block only once it has taken it.
        if (!ok) GlobalFree(block);
    }
    DeleteObject(bitmap);
    return ok;
}

bool SavePicturePng(const char* path, int width, int height, DrawPicture draw, const void* context) {
    if (width < 1 || height < 1) return false;
    // The path is Shift_JIS on any system; made full and long-path capable.
    FilePath file;
    if (!file.Assign(path)) return false;
    const WCHAR* widePath = file.Get();
    void* bits = nullptr;
    HBITMAP bitmap = Render(width, height, draw, context, &bits);
    if (!bitmap) return false;
    GdiplusStartupInputFlat input = {1, nullptr, FALSE, FALSE};
    ULONG_PTR token = 0;
    bool ok = false;
    if (GdiplusStartup(&token, &input, nullptr) == 0) {
        void* image = nullptr;
        if (GdipCreateBitmapFromHBITMAP(bitmap, nullptr, &image) == 0) {
            ok = GdipSaveImageToFile(image, widePath, &kPngEncoder, nullptr) == 0;
            // GDI+ objects must be released before GdiplusShutdown, hence this nesting.
            GdipDisposeImage(image);
        }
        GdiplusShutdown(token);
    }
    DeleteObject(bitmap);
    return ok;
}

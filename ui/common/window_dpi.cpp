#include "ui/common/window_dpi.h"

#include "base/sjis_text.h"

namespace {

typedef UINT(WINAPI* DpiForWindowFunction)(HWND);

// Loaded by name: the program runs on Vista, whose user32 has no such export.
// Looked up each time rather than kept in a local static, whose guarded
// initialisation would link a thread library into the program.
DpiForWindowFunction DpiForWindow() {
    HMODULE user32 = GetModuleHandleA("user32.dll");
    if (!user32) return nullptr;
    return reinterpret_cast<DpiForWindowFunction>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen) ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

// The font the window draws its text in, selected into a screen DC.
struct FontDc {
    explicit FontDc(HWND window) : window_(window), dc_(GetDC(window)) {
        HFONT font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
        kept_ = dc_ && font ? SelectObject(dc_, font) : nullptr;
    }
    ~FontDc() {
        if (kept_) SelectObject(dc_, kept_);
        if (dc_) ReleaseDC(window_, dc_);
    }
    FontDc(const FontDc&) = delete;
    FontDc& operator=(const FontDc&) = delete;
    HDC dc() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
    HGDIOBJ kept_;
};

}  // namespace

UINT WindowDpi(HWND window) {
    DpiForWindowFunction function = DpiForWindow();
    UINT dpi = function && window ? function(window) : 0;
    return dpi ? dpi : SystemDpi();
}

int ScaleToDpi(int length96, UINT dpi) { return MulDiv(length96, static_cast<int>(dpi), 96); }

int ScaleToWindow(HWND window, int length96) { return ScaleToDpi(length96, WindowDpi(window)); }

int TextWidthIn(HWND window, const wchar_t* text) {
    FontDc font(window);
    SIZE size = {0, 0};
    if (font.dc()) GetTextExtentPoint32W(font.dc(), text, lstrlenW(text), &size);
    return size.cx;
}

int TextWidthIn(HWND window, const char* sjis) {
    Utf16Text wide(sjis);
    return TextWidthIn(window, wide.Get());
}

int TextHeightIn(HWND window) {
    FontDc font(window);
    TEXTMETRICW metrics;
    if (!font.dc() || !GetTextMetricsW(font.dc(), &metrics)) return 0;
    return metrics.tmHeight;
}

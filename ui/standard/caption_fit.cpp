// The row captions of the standard window hold the full character names;
// "with アリス・マーガトロイド" is wider than its caption at any scale. Such
// a caption gets the largest of a few smaller sizes of the dialog's font
// that holds it (the smallest when none does), so the name stays whole
// without moving the template's controls.
#include "res/resource.h"
#include "ui/common/window_dpi.h"
#include "ui/standard/standard_window.h"

namespace {

const int kSmallerFontCount = 3;
// Tenths of the dialog font's height.
const int kSmallerFontTenths[kSmallerFontCount] = {9, 8, 7};

struct CaptionFonts {
    HFONT dialogFont;
    HFONT smaller[kSmallerFontCount];
};
CaptionFonts Fonts;

int ClientWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.right;
}

}  // namespace

void MakeCaptionFonts(HWND dialog) {
    RemoveCaptionFonts();
    Fonts.dialogFont = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    LOGFONTA face;
    if (!Fonts.dialogFont || !GetObjectA(Fonts.dialogFont, sizeof face, &face)) return;
    LONG height = face.lfHeight;
    for (int i = 0; i < kSmallerFontCount; ++i) {
        face.lfHeight = height * kSmallerFontTenths[i] / 10;
        face.lfWidth = 0;
        Fonts.smaller[i] = CreateFontIndirectA(&face);
    }
}

void RemoveCaptionFonts() {
    for (HFONT& font : Fonts.smaller) {
        if (font) DeleteObject(font);
        font = nullptr;
    }
    Fonts.dialogFont = nullptr;
}

void FitRowCaption(HWND caption) {
    if (!Fonts.dialogFont) return;
    char text[128];
    GetWindowTextA(caption, text, sizeof text);
    int room = ClientWidth(caption);
    HFONT chosen = Fonts.dialogFont;
    SendMessageA(caption, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    for (int i = 0; i < kSmallerFontCount && TextWidthIn(caption, text) > room; ++i) {
        if (!Fonts.smaller[i]) break;
        chosen = Fonts.smaller[i];
        SendMessageA(caption, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    }
    InvalidateRect(caption, nullptr, TRUE);
}

// The row captions of the standard window hold the full character names;
// "with アリス・マーガトロイド" is wider than its caption at any scale, and
// so is "vs Reisen Udongein Inaba". The widths are those of the characters
// the caption shows (measured from the UTF-16 text, whatever the code page). Such
// a caption gets the largest of a few smaller sizes of the dialog's font
// that holds it (the smallest when none does), so the name stays whole
// without moving the template's controls. The choice is made once per label
// and window, so a refresh only sets a font where it changes.
#include "res/resource.h"
#include "ui/common/window_dpi.h"
#include "ui/standard/row_labels.h"
#include "ui/standard/standard_window.h"

namespace {

// Tenths of the dialog font's height.
const int kSmallerFontTenths[CaptionFonts::kSmallerCount] = {9, 8, 7};

int ClientWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.right;
}

HFONT FontFor(CaptionFonts& fonts, HWND caption, const char* text) {
    for (int i = 0; i < fonts.fittedCount; ++i) {
        if (fonts.fitted[i].text == text) return fonts.fitted[i].font;
    }
    int room = ClientWidth(caption);
    HFONT kept = reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0));
    HFONT chosen = fonts.dialogFont;
    SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    for (int i = 0; i < CaptionFonts::kSmallerCount && TextWidthIn(caption, text) > room && fonts.smaller[i]; ++i) {
        chosen = fonts.smaller[i];
        SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    }
    SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(kept), FALSE);
    if (fonts.fittedCount < CaptionFonts::kLabelCount) fonts.fitted[fonts.fittedCount++] = {text, chosen};
    return chosen;
}

}  // namespace

void MakeCaptionFonts(HWND dialog, CaptionFonts& fonts) {
    RemoveCaptionFonts(fonts);
    fonts.dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW face;
    if (!fonts.dialogFont || !GetObjectW(fonts.dialogFont, sizeof face, &face)) return;
    LONG height = face.lfHeight;
    for (int i = 0; i < CaptionFonts::kSmallerCount; ++i) {
        face.lfHeight = height * kSmallerFontTenths[i] / 10;
        face.lfWidth = 0;
        fonts.smaller[i] = CreateFontIndirectW(&face);
    }
}

void RemoveCaptionFonts(CaptionFonts& fonts) {
    for (HFONT& font : fonts.smaller) {
        if (font) DeleteObject(font);
        font = nullptr;
    }
    fonts.dialogFont = nullptr;
    fonts.fittedCount = 0;
}

void FitRowCaption(CaptionFonts& fonts, HWND caption, const char* text) {
    if (!fonts.dialogFont || !caption) return;
    HFONT font = FontFor(fonts, caption, text);
    if (reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0)) == font) return;
    SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

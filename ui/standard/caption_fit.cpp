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

const int kSmallerFontCount = 3;
// Tenths of the dialog font's height.
const int kSmallerFontTenths[kSmallerFontCount] = {9, 8, 7};
// Both label sets.
const int kLabelCount = 2 * kRowLabelCount;

struct FittedLabel {
    const char* text;
    HFONT font;
};

struct CaptionFonts {
    HFONT dialogFont;
    HFONT smaller[kSmallerFontCount];
    FittedLabel fitted[kLabelCount];
    int fittedCount;
};
CaptionFonts Fonts;

int ClientWidth(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    return client.right;
}

HFONT FontFor(HWND caption, const char* text) {
    for (int i = 0; i < Fonts.fittedCount; ++i) {
        if (Fonts.fitted[i].text == text) return Fonts.fitted[i].font;
    }
    int room = ClientWidth(caption);
    HFONT kept = reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0));
    HFONT chosen = Fonts.dialogFont;
    SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    for (int i = 0; i < kSmallerFontCount && TextWidthIn(caption, text) > room && Fonts.smaller[i]; ++i) {
        chosen = Fonts.smaller[i];
        SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(chosen), FALSE);
    }
    SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(kept), FALSE);
    if (Fonts.fittedCount < kLabelCount) Fonts.fitted[Fonts.fittedCount++] = FittedLabel{text, chosen};
    return chosen;
}

}  // namespace

void MakeCaptionFonts(HWND dialog) {
    RemoveCaptionFonts();
    Fonts.dialogFont = reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0));
    LOGFONTW face;
    if (!Fonts.dialogFont || !GetObjectW(Fonts.dialogFont, sizeof face, &face)) return;
    LONG height = face.lfHeight;
    for (int i = 0; i < kSmallerFontCount; ++i) {
        face.lfHeight = height * kSmallerFontTenths[i] / 10;
        face.lfWidth = 0;
        Fonts.smaller[i] = CreateFontIndirectW(&face);
    }
}

void RemoveCaptionFonts() {
    for (HFONT& font : Fonts.smaller) {
        if (font) DeleteObject(font);
        font = nullptr;
    }
    Fonts.dialogFont = nullptr;
    Fonts.fittedCount = 0;
}

void FitRowCaption(HWND caption, const char* text) {
    if (!Fonts.dialogFont || !caption) return;
    HFONT font = FontFor(caption, text);
    if (reinterpret_cast<HFONT>(SendMessageW(caption, WM_GETFONT, 0, 0)) == font) return;
    SendMessageW(caption, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

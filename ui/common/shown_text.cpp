/*
 * Passes texts between Shift_JIS bytes and the wide window functions in both directions. The item
 * versions look up the control and hand over to the window versions.
 */
#include "ui/common/shown_text.h"

#include "base/sjis_text.h"

void SetShownText(HWND window, const char* sjis) {
    // Held in a local because Get's pointer has to last until SetWindowTextW returns.
    Utf16Text wide(sjis);
    SetWindowTextW(window, wide.Get());
}

void SetShownText(HWND window, TextId id) { SetWindowTextW(window, WideText(id)); }

void SetItemShownText(HWND dialog, int item, const char* sjis) { SetShownText(GetDlgItem(dialog, item), sjis); }

void SetItemShownText(HWND dialog, int item, TextId id) { SetShownText(GetDlgItem(dialog, item), id); }

// Length and copy are asked separately: GetWindowTextLengthW may report more than the text holds,
// so the conversion takes the count that GetWindowTextW really copied. The extra wchar_t is for
// the closing zero. The buffer is freed whether or not the conversion succeeds.
bool ReadShownText(HWND window, OwnedString* out) {
    int length = GetWindowTextLengthW(window);
    wchar_t* text = static_cast<wchar_t*>(DefaultAllocator.Allocate((length + 1) * sizeof(wchar_t)));
    int got = GetWindowTextW(window, text, length + 1);
    bool ok = SjisFromUtf16(text, got, out);
    DefaultAllocator.Free(text);
    return ok;
}

bool ReadItemShownText(HWND dialog, int item, OwnedString* out) {
    return ReadShownText(GetDlgItem(dialog, item), out);
}

void ShowNoShiftJisForm(HWND owner) { ShowMessage(owner, kTextNoShiftJisForm, MB_ICONWARNING); }

int ShowMessage(HWND owner, const char* sjisText, const char* sjisCaption, UINT flags) {
    Utf16Text text(sjisText);
    Utf16Text caption(sjisCaption);
    return MessageBoxW(owner, text.Get(), sjisCaption ? caption.Get() : nullptr, flags);
}

int ShowMessage(HWND owner, TextId text, UINT flags) { return MessageBoxW(owner, WideText(text), nullptr, flags); }

void ApplyDialogTexts(HWND dialog, const DialogText* texts, int count) {
    for (int i = 0; i < count; ++i) {
        // An item id the dialog does not have gives null and is passed over.
        HWND target = texts[i].item == 0 ? dialog : GetDlgItem(dialog, texts[i].item);
        if (target) SetShownText(target, texts[i].text);
    }
}

// Showing text in windows through the wide functions. The program's texts
// (texts.h) and everything that comes from the game or the database are
// Shift_JIS bytes; drawn through the ANSI functions they would be read in the
// system's code page and come out as garbage on any Windows whose code page
// is not 932. Every window sets and reads its texts through these instead.
#pragma once

#include <windows.h>

#include "base/base.h"
#include "base/sjis_text.h"
#include "base/texts.h"

// A text a table of the program names: either an id of the texts table,
// shown in the language current when it is drawn (so a table stays right
// across a change of language), or Shift_JIS bytes made at run time (names,
// numbers). A null text is no text (a menu's separator).
struct TextRef {
    constexpr TextRef() : sjis(nullptr), id(kTextCount) {}
    constexpr TextRef(const char* text) : sjis(text), id(kTextCount) {}
    constexpr TextRef(TextId text) : sjis(nullptr), id(text) {}

    bool Empty() const { return !sjis && id == kTextCount; }
    // The Shift_JIS bytes in the current language; "" for no text.
    const char* Sjis() const { return sjis ? sjis : id != kTextCount ? Text(id) : ""; }

    const char* sjis;
    TextId id;
};

// A TextRef as UTF-16, for one call of a wide function.
class WideRef {
public:
    explicit WideRef(TextRef text)
        : converted_(text.sjis), table_(text.sjis ? nullptr : text.Empty() ? L"" : WideText(text.id)) {}
    WideRef(const WideRef&) = delete;
    WideRef& operator=(const WideRef&) = delete;
    const wchar_t* Get() const { return table_ ? table_ : converted_.Get(); }

private:
    Utf16Text converted_;
    const wchar_t* table_;
};

void SetShownText(HWND window, const char* sjis);
void SetShownText(HWND window, TextId id);
void SetItemShownText(HWND dialog, int item, const char* sjis);
void SetItemShownText(HWND dialog, int item, TextId id);

// A window's text as Shift_JIS bytes. False, and out empty, when some
// character has no Shift_JIS form (the caller says so with
// ShowNoShiftJisForm and keeps the old value).
bool ReadShownText(HWND window, OwnedString* out);
bool ReadItemShownText(HWND dialog, int item, OwnedString* out);
// kTextNoShiftJisForm in the current language.
void ShowNoShiftJisForm(HWND owner);

// MessageBoxW of a Shift_JIS text; a null caption gives the system's own.
int ShowMessage(HWND owner, const char* sjisText, const char* sjisCaption, UINT flags);
int ShowMessage(HWND owner, TextId text, UINT flags);

// A dialog's texts from the table, set when it is created; the template's
// own texts are the Japanese ones and stay as the layout's reference.
// Item 0 is the dialog's caption.
struct DialogText {
    int item;
    TextId text;
};
void ApplyDialogTexts(HWND dialog, const DialogText* texts, int count);
template <int N>
void ApplyDialogTexts(HWND dialog, const DialogText (&texts)[N]) {
    ApplyDialogTexts(dialog, texts, N);
}

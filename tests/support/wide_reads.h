// What a window shows read back as UTF-16, as a user on any Windows sees it:
// the ANSI reads give the system's code page and so cannot tell a right
// Japanese text from garbage on an English Windows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/texts.h"
#include "tests/support/wide_texts.h"

namespace testing_support {

// A list view's column titles (LVM_GETCOLUMNW), all of them.
std::vector<std::wstring> WideColumnTitles(HWND list);
// The items of a combo box (CB_GETLBTEXT in the wide form).
std::vector<std::wstring> WideComboItems(HWND combo);
// The texts of a menu's items (separators as empty texts).
std::vector<std::wstring> WideMenuTexts(HMENU menu);
// The table's text of the language, whichever is current.
std::wstring TableText(Language language, TextId id);

// Sets the box's text as a paste does (WM_SETTEXT in the wide form).
void SetWideText(HWND dialog, int id, const std::wstring& text);
// Types the characters one by one (WM_CHAR in the wide form), as a keyboard
// of any language does; the box's length limit applies.
void TypeWide(HWND dialog, int id, const std::wstring& text);

// What a message box owned by the dialog showed, in UTF-16.
struct SeenWideBox {
    bool shown = false;
    std::wstring text;
    bool warning = false;
};
// Waits for a message box owned by the dialog, reads it and answers it with OK.
SeenWideBox TakeWideMessageBox(HWND dialog, DWORD timeoutMs = 10000);

// Every child window of the dialog whose text is not plain ASCII (a text
// left from the Japanese template when English is chosen), as "id: text".
std::vector<std::wstring> ChildrenWithNonAsciiText(HWND dialog);

// Sets the language for a test and puts Japanese back at its end.
class LanguageScope {
public:
    explicit LanguageScope(Language language) { SetLanguage(language); }
    ~LanguageScope() { SetLanguage(Language::Japanese); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

}  // namespace testing_support

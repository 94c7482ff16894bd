// What a window, a list, a tab, a menu, a combo box, a message box or the
// clipboard shows, read back as UTF-16 (the form the user sees on any code
// page, and the one another program or a screen reader reads), and the
// table's Shift_JIS texts in the same form, so that a test compares
// characters, not bytes of one code page. Also typing and pasting in the
// wide forms.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "base/texts.h"

namespace testing_support {

// --- windows -------------------------------------------------------------

// WM_GETTEXT in its wide form, also for a window of another process.
std::wstring WideWindowText(HWND window);
std::wstring WideItemText(HWND dialog, int id);
// The texts of every static control of a box (a message box's message), joined.
std::wstring WideStaticTexts(HWND box);
// Every child window of the dialog whose text is not plain ASCII (a text
// left from the Japanese template when English is chosen), as "id: text".
std::vector<std::wstring> ChildrenWithNonAsciiText(HWND dialog);

// --- lists, tabs, menus, combo boxes ------------------------------------

std::wstring WideCellText(HWND list, int row, int column);
// "(none)" when the list has no such column.
std::wstring WideColumnTitle(HWND list, int column);
// A list view's column titles (LVM_GETCOLUMNW), all of them.
std::vector<std::wstring> WideColumnTitles(HWND list);
// A list view's cell and column title in another process, read as another
// program reads them: the request and its buffer in the list's own memory.
std::wstring OutsideCellText(HWND list, int row, int column);
std::wstring OutsideColumnTitle(HWND list, int column);
std::wstring WideTabText(HWND tabs, int position);
// The text of the menu item at the position; empty for a separator,
// "(none)" when there is no such item.
std::wstring WideMenuText(HMENU menu, int position);
// The texts of a menu's items (separators as empty texts).
std::vector<std::wstring> WideMenuTexts(HMENU menu);
// The items of a combo box (CB_GETLBTEXT in the wide form).
std::vector<std::wstring> WideComboItems(HWND combo);

// --- the clipboard -------------------------------------------------------

// The clipboard's CF_UNICODETEXT and CF_TEXT ("(none)" when it holds none).
std::wstring ClipboardUnicode();
std::string ClipboardBytes();

// --- message boxes -------------------------------------------------------

// What a message box owned by the dialog showed, in UTF-16.
struct SeenWideBox {
    bool shown = false;
    std::wstring text;
    bool warning = false;
};
// Waits for a message box owned by the dialog, reads it and answers it with OK.
SeenWideBox TakeWideMessageBox(HWND dialog, DWORD timeoutMs = 10000);

// --- typing --------------------------------------------------------------

// Sets the box's text as a paste does (WM_SETTEXT in the wide form).
void SetWideText(HWND dialog, int id, const std::wstring& text);
// Types the characters one by one (WM_CHAR in the wide form), as a keyboard
// of any language does; the box's length limit applies.
void TypeWide(HWND dialog, int id, const std::wstring& text);

// --- texts and languages -------------------------------------------------

// Shift_JIS bytes (code page 932 whatever the system's) as UTF-16.
std::wstring WideOf(const std::string& sjis);
// And back as code page 932, the form the program's tables and the game's
// names have, so a text read wide compares with them on any code page.
std::string SjisOf(const std::wstring& text);
// And back, for a readable failure message.
std::string Utf8Of(const std::wstring& text);
// The table's text of the language, whichever is current.
std::wstring TableText(Language language, TextId id);

// Sets the language for a test and puts Japanese back at its end.
class LanguageScope {
public:
    explicit LanguageScope(Language language) { SetLanguage(language); }
    ~LanguageScope() { SetLanguage(Language::Japanese); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;
};

}  // namespace testing_support

// The standard window's cells copy as the read-only edits they replaced:
// Tab into a cell selects its text and Ctrl+C puts it on the clipboard, a
// click drops the selection, and the totals' context menu (a right click or
// the menu key) offers Copy and Select All.
#include <windows.h>

#include <string>
#include <vector>

#include "base/program_instance.h"
#include "base/texts.h"
#include "res/resource.h"
#include "tests/support/client_pixels.h"
#include "tests/support/keyboard.h"
#include "tests/support/wide_text.h"
#include "ui/common/text_cell.h"
#include "ui/standard/tests/standard_fixture.h"

using namespace testing_support;

namespace {

const int kReimu = 0, kSakuya = 2;
const wchar_t kBefore[] = L"before";

// The clipboard's text in each form; "<none>" for a form it does not hold.
struct Clipboard {
    std::wstring unicode;
    std::string narrow;
};

Clipboard ReadClipboard() {
    Clipboard read = {L"<none>", "<none>"};
    if (!OpenClipboard(nullptr)) return read;
    if (HANDLE unicode = GetClipboardData(CF_UNICODETEXT)) {
        read.unicode = static_cast<const wchar_t*>(GlobalLock(unicode));
        GlobalUnlock(unicode);
    }
    if (HANDLE narrow = GetClipboardData(CF_TEXT)) {
        read.narrow = static_cast<const char*>(GlobalLock(narrow));
        GlobalUnlock(narrow);
    }
    CloseClipboard();
    return read;
}

// Something else on the clipboard, so that a copy that did not happen shows.
void PutBefore() {
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, sizeof kBefore);
    memcpy(GlobalLock(block), kBefore, sizeof kBefore);
    GlobalUnlock(block);
    SetClipboardData(CF_UNICODETEXT, block);
    CloseClipboard();
}

std::wstring CellText(HWND cell) {
    wchar_t text[64] = L"";
    GetWindowTextW(cell, text, 64);
    return text;
}

bool WholeTextSelected(HWND cell) {
    DWORD from = 1, to = 0;
    SendMessageW(cell, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    return from == 0 && to == static_cast<DWORD>(GetWindowTextLengthW(cell)) && to > 0;
}

// The popup menu a cell opened, read while it is open, and the key then
// given to it.
struct ShownMenu {
    std::vector<std::wstring> texts;
    std::vector<bool> grayed;
    UINT key = VK_ESCAPE;
};
ShownMenu* Watched = nullptr;

VOID CALLBACK ReadShownMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    HWND popup = FindWindowW(L"#32768", nullptr);
    if (!popup || !IsWindowVisible(popup) || !Watched) return;
    KillTimer(nullptr, timer);
    HMENU menu = reinterpret_cast<HMENU>(SendMessageW(popup, MN_GETHMENU, 0, 0));
    Watched->texts = WideMenuTexts(menu);
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        Watched->grayed.push_back((GetMenuState(menu, i, MF_BYPOSITION) & MF_GRAYED) != 0);
    }
    HWND focus = GetFocus();
    PostMessageW(focus, WM_KEYDOWN, Watched->key, 1);
    PostMessageW(focus, WM_KEYUP, Watched->key, 0xC0000001);
}

class CellCopyTest : public StandardWindowTest {
protected:
    void SetUp() override {
        StandardWindowTest::SetUp();
        AddMatches(kReimu, kSakuya, 12, 3);
        ASSERT_TRUE(Open(101));
        ShowWindow(dialog_, SW_SHOW);
        SetForegroundWindow(dialog_);
        ClickTab(1);  // 霊夢: every cell of 咲夜's row holds a count
        PumpMessages();
    }
    HWND Cell(int id) const { return GetDlgItem(dialog_, id); }
    // The focus brought to the cell by Tab from the control before it.
    void TabInto(int id) {
        SetFocus(GetNextDlgTabItem(dialog_, Cell(id), TRUE));
        PressKey(VK_TAB);
        ASSERT_EQ(GetFocus(), Cell(id));
    }
    // The cell's context menu opened as given, read, then answered with key.
    ShownMenu OpenMenu(int id, bool byMouse, UINT key) {
        ShownMenu shown;
        shown.key = key;
        Watched = &shown;
        UINT_PTR timer = SetTimer(nullptr, 0, 20, ReadShownMenu);
        if (byMouse) {
            PostMessageW(Cell(id), WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(4, 4));
            PostMessageW(Cell(id), WM_RBUTTONUP, 0, MAKELPARAM(4, 4));
            PumpMessages();
        } else {
            PressKey(VK_APPS);
        }
        KillTimer(nullptr, timer);
        Watched = nullptr;
        return shown;
    }
};

}  // namespace

// Whatever cell Tab reaches, its whole text is selected and Ctrl+C (or
// Ctrl+Insert) copies it in both clipboard forms.
TEST_F(CellCopyTest, TabSelectsACellsTextAndCtrlCCopiesIt) {
    const struct {
        const char* name;
        int id;
        UINT key;
    } cases[] = {
        {"a won count, Ctrl+C", IDC_FIRST_CELL + 2 * SlotOf(kSakuya), 'C'},
        {"a lost count, Ctrl+Insert", IDC_FIRST_CELL + 2 * SlotOf(kSakuya) + 1, VK_INSERT},
        {"the read-only total of losses, Ctrl+C", IDC_TOTAL_LOST, 'C'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PutBefore();
        TabInto(c.id);
        EXPECT_TRUE(WholeTextSelected(Cell(c.id)));
        std::wstring shown = CellText(Cell(c.id));
        ASSERT_NE(shown, L"0") << "the fixture's counts are above zero";
        PressKey(c.key, kControl);
        Clipboard copied = ReadClipboard();
        EXPECT_EQ(copied.unicode, shown);
        EXPECT_EQ(copied.narrow, SjisOfWide(shown.c_str()));
    }
}

// A click puts the caret in the text as in an edit: nothing is selected, so
// Ctrl+C leaves the clipboard alone until Ctrl+A selects the text again.
TEST_F(CellCopyTest, AClickDropsTheSelectionAndCtrlASelectsAgain) {
    int id = IDC_FIRST_CELL + 2 * SlotOf(kSakuya);
    TabInto(id);
    PostMessageW(Cell(id), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    PostMessageW(Cell(id), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
    PumpMessages();
    EXPECT_FALSE(WholeTextSelected(Cell(id)));
    PutBefore();
    PressKey('C', kControl);
    EXPECT_EQ(ReadClipboard().unicode, kBefore);
    PressKey('A', kControl);
    EXPECT_TRUE(WholeTextSelected(Cell(id)));
    PressKey('C', kControl);
    EXPECT_EQ(ReadClipboard().unicode, CellText(Cell(id)));
}

// The totals take right clicks as edits do (the counts keep theirs for
// corrections): a menu of Copy and Select All, each offered when it can act.
TEST_F(CellCopyTest, TheTotalsMenuOffersCopyAndSelectAll) {
    const std::vector<std::wstring> items = {WideText(kTextCellCopy), WideText(kTextCellSelectAll)};
    const struct {
        const char* name;
        bool byMouse;
        bool tabbedIn;  // the text selected before the menu opens
        UINT key;       // given to the menu
        std::vector<bool> grayed;
        bool copied;
    } cases[] = {
        {"right click after Tab, Copy", true, true, 'C', {false, true}, true},
        {"right click after a click, Select All then Ctrl+C", true, false, 'A', {true, false}, true},
        {"menu key after Tab, Esc", false, true, VK_ESCAPE, {false, true}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetFocus(Cell(IDC_FIRST_CELL));
        if (c.tabbedIn) {
            TabInto(IDC_TOTAL_WON);
        } else {
            PostMessageW(Cell(IDC_TOTAL_WON), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
            PostMessageW(Cell(IDC_TOTAL_WON), WM_LBUTTONUP, 0, MAKELPARAM(3, 3));
            PumpMessages();
        }
        PutBefore();
        ShownMenu shown = OpenMenu(IDC_TOTAL_WON, c.byMouse, c.key);
        EXPECT_EQ(shown.texts, items);
        EXPECT_EQ(shown.grayed, c.grayed);
        EXPECT_EQ(GetFocus(), Cell(IDC_TOTAL_WON));
        // Select All leaves the copy to the keys.
        if (c.key == 'A') PressKey('C', kControl);
        EXPECT_EQ(ReadClipboard().unicode, c.copied ? CellText(Cell(IDC_TOTAL_WON)) : std::wstring(kBefore));
    }
}

namespace {

INT_PTR CALLBACK PlainDialog(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

size_t Differing(const std::vector<DWORD>& a, const std::vector<DWORD>& b) {
    if (a.size() != b.size()) return a.size() + b.size();
    size_t differing = 0;
    for (size_t i = 0; i < a.size(); ++i) differing += a[i] != b[i];
    return differing;
}

// The control focused and its whole text selected as Tab leaves it; its
// pixels then, and with the focus elsewhere.
struct FocusLook {
    std::vector<DWORD> focused;
    std::vector<DWORD> unfocused;
};

FocusLook LookWhenSelected(HWND dialog, HWND control) {
    FocusLook look;
    SetFocus(control);
    SendMessageW(control, EM_SETSEL, 0, -1);
    PumpMessages();
    look.focused = ClientPixels(control);
    SetFocus(GetDlgItem(dialog, IDC_TABS));
    PumpMessages();
    look.unfocused = ClientPixels(control);
    return look;
}

}  // namespace

// The focus look of a cell is a read-only edit's: the selected text in the
// highlight colours while it has the focus, none without it.
TEST(CellFocusLookTest, ASelectedCellLooksAsASelectedReadOnlyEdit) {
    const struct {
        const char* name;
        int id;
        const wchar_t* text;
    } cases[] = {
        {"a count", IDC_FIRST_CELL + 7, L"27"},
        {"the read-only total", IDC_TOTAL_WON, L"4321"},
    };
    HWND dialog = CreateDialogParamW(ProgramInstance(), MAKEINTRESOURCEW(IDD_STANDARD), nullptr, PlainDialog, 0);
    ASSERT_TRUE(dialog);
    ShowWindow(dialog, SW_SHOW);
    SetForegroundWindow(dialog);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HWND edit = GetDlgItem(dialog, c.id);
        SetWindowTextW(edit, c.text);
        SendMessageW(edit, EM_SETREADONLY, TRUE, 0);
        FocusLook before = LookWhenSelected(dialog, edit);
        ASSERT_NE(Differing(before.focused, before.unfocused), 0u) << "the edit shows its selection";
        ASSERT_TRUE(ReplaceWithTextCell(dialog, c.id));
        FocusLook after = LookWhenSelected(dialog, GetDlgItem(dialog, c.id));
        EXPECT_EQ(Differing(after.focused, before.focused), 0u) << "of " << before.focused.size() << " pixels";
        EXPECT_EQ(Differing(after.unfocused, before.unfocused), 0u);
    }
    DestroyWindow(dialog);
}
